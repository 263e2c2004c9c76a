#!/usr/bin/env bash
# Builds the release libraries and writes the archives into dist/:
#   orvo-ridevu-<version>-linux-x86_64.tar.gz   Orvo_Streak.so, stripped, and the
#       OBS Studio module in OBS's plugin layout:
#       obs-plugins/orvo-ridevu/bin/64bit/{orvo-ridevu.so,Orvo_Streak.so}
#   orvo-ridevu-<version>-windows-x64.zip       Orvo_Streak.dll
# each with the frei0r module (orvo_ridevu.so or .dll, stripped) and the
# Kdenlive effect description in frei0r-1/, and INSTALL.txt, LICENSE (MIT) and
# THIRD_PARTY_NOTICES (the Linux one
# without the Windows run-time notices). The version is the CMake project's.
# The libraries are stripped; their debugging symbols stay beside the
# archives (dist/Orvo_Streak.so.debug, dist/orvo-ridevu.so.debug,
# dist/Orvo_Streak.dll.debug).
#   --linux    only the Linux archive
#   --windows  only the Windows archive
#   --deb      only the Debian packages, one per install component, built by
#              CPack from the install rules (cmake/Install.cmake,
#              cmake/Packaging.cmake): orvo-ridevu-{plugin,host,frei0r,obs,
#              dev}_<version>-1_amd64.deb (and -gstreamer where the element
#              is built), each checked with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
case "$which" in
  all | --linux | --windows | --deb) ;;
  *)
    echo "usage: $0 [--linux | --windows | --deb]" >&2
    exit 2
    ;;
esac

version=$(sed -n 's/^project(OrvoRidevu VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package: no project version in CMakeLists.txt" >&2; exit 1; }
mkdir -p dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The install note with the version filled in, and the notices: everything, or
# everything before the Windows-only section.
install_note() { sed "s/@VERSION@/$version/" packaging/INSTALL.txt; }
linux_notices() { awk '/^Windows build only$/ { exit } { print }' THIRD_PARTY_NOTICES | sed '$d'; }

# strip_into BUILT STRIPPED DEBUG: a stripped copy that points at its symbols.
strip_into() {
  objcopy --only-keep-debug "$1" "$3"
  strip --strip-unneeded -o "$2" "$1"
  objcopy --add-gnu-debuglink="$3" "$2"
  chmod 0644 "$2"
}

package_linux() {
  scripts/install-deps.sh
  local build=${PACKAGE_BUILD_DIR:-build-package}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_WARNINGS_AS_ERRORS=ON \
    -DORVO_BUILD_TESTS=OFF -DORVO_BUILD_TOOLS=OFF -DORVO_BUILD_BENCH=OFF >/dev/null
  # install-deps.sh installed libobs-dev, so the OBS module must be there.
  cmake --build "$build" -j2 --target Orvo_Streak orvo_ridevu orvo-ridevu
  local name=orvo-ridevu-$version-linux-x86_64
  local dir=$stage/$name
  local obs=$dir/obs-plugins/orvo-ridevu/bin/64bit
  mkdir -p "$dir/frei0r-1" "$obs"
  strip --strip-unneeded -o "$dir/frei0r-1/orvo_ridevu.so" "$build/frei0r-1/orvo_ridevu.so"
  chmod 0644 "$dir/frei0r-1/orvo_ridevu.so"
  cp frei0r/frei0r_orvo_ridevu.xml "$dir/frei0r-1/"
  strip_into "$build/Orvo_Streak.so" "$dir/Orvo_Streak.so" dist/Orvo_Streak.so.debug
  strip_into "$build/obs-plugins/orvo-ridevu/bin/64bit/orvo-ridevu.so" "$obs/orvo-ridevu.so" \
    dist/orvo-ridevu.so.debug
  # The module loads the effect from its own folder.
  cp "$dir/Orvo_Streak.so" "$obs/Orvo_Streak.so"
  install_note >"$dir/INSTALL.txt"
  cp LICENSE "$dir/"
  linux_notices >"$dir/THIRD_PARTY_NOTICES"
  tar -C "$stage" --owner=0 --group=0 --numeric-owner --sort=name -czf "dist/$name.tar.gz" "$name"
  echo "dist/$name.tar.gz"
}

package_windows() {
  if [ ! -x scripts/build-windows.sh ]; then
    echo "package: scripts/build-windows.sh is missing, so the Windows library cannot be built" >&2
    return 1
  fi
  BUILD_DIR=build-windows scripts/build-windows.sh
  local dll=build-windows/Orvo_Streak.dll
  if [ ! -f "$dll" ]; then
    echo "package: scripts/build-windows.sh did not produce $dll" >&2
    return 1
  fi
  command -v zip >/dev/null || scripts/install-deps.sh
  local name=orvo-ridevu-$version-windows-x64
  local dir=$stage/$name
  mkdir -p "$dir/frei0r-1"
  x86_64-w64-mingw32-strip --strip-unneeded -o "$dir/frei0r-1/orvo_ridevu.dll" \
    build-windows/frei0r-1/orvo_ridevu.dll
  cp frei0r/frei0r_orvo_ridevu.xml "$dir/frei0r-1/"
  # Stripped like the Linux library; the debugging symbols stay beside the archive.
  x86_64-w64-mingw32-objcopy --only-keep-debug "$dll" dist/Orvo_Streak.dll.debug
  x86_64-w64-mingw32-strip --strip-unneeded -o "$dir/Orvo_Streak.dll" "$dll"
  x86_64-w64-mingw32-objcopy --add-gnu-debuglink=dist/Orvo_Streak.dll.debug "$dir/Orvo_Streak.dll"
  # Windows text files: CRLF line ends, Windows path separators as written.
  install_note | sed 's/$/\r/' >"$dir/INSTALL.txt"
  sed 's/$/\r/' LICENSE >"$dir/LICENSE.txt"
  sed 's/$/\r/' THIRD_PARTY_NOTICES >"$dir/THIRD_PARTY_NOTICES.txt"
  rm -f "dist/$name.zip"
  (cd "$stage" && zip -q -r -X "$OLDPWD/dist/$name.zip" "$name")
  echo "dist/$name.zip"
}

# The packages install below /usr, so orvo-host is built to load the
# installed plugin; their own build folder keeps that apart from the others.
package_deb() {
  scripts/install-deps.sh
  local build=${DEB_BUILD_DIR:-build-deb}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_WARNINGS_AS_ERRORS=ON \
    -DCMAKE_INSTALL_PREFIX=/usr -DORVO_HOST_USES_INSTALLED_PLUGIN=ON \
    -DORVO_BUILD_TESTS=OFF -DORVO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j2
  rm -f dist/orvo-ridevu-*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  local deb
  for deb in dist/orvo-ridevu-*.deb; do
    # Errors fail the package; warnings are shown.
    lintian --fail-on error "$deb" || return 1
    echo "$deb"
  done
}

status=0
case "$which" in
  --deb) package_deb || status=1 ;;
  *)
    if [ "$which" != --windows ]; then package_linux || status=1; fi
    if [ "$which" != --linux ]; then package_windows || status=1; fi
    if [ "$which" = all ]; then package_deb || status=1; fi
    ;;
esac
exit $status
