#!/usr/bin/env bash
# Cross-builds the Windows plugin, build-windows/Orvo_Streak.dll, and its
# frei0r module, build-windows/frei0r-1/orvo_ridevu.dll, with MinGW-w64
# (installed here when missing) and GLEW compiled in from Debian's source
# package. With --tests the Windows test programs are built as well.
# Usage: scripts/build-windows.sh [--tests] [extra CMake arguments]
# BUILD_DIR names the build folder (default build-windows).
set -euo pipefail
cd "$(dirname "$0")/.."

tests=OFF
if [ "${1:-}" = "--tests" ]; then
  tests=ON
  shift
fi

packages=(cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 frei0r-plugins-dev)
[ "$tests" = ON ] && packages+=(googletest)
scripts/install-deps.sh --only "${packages[@]}"

build=${BUILD_DIR:-build-windows}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_BUILD_TESTS=$tests -DORVO_WARNINGS_AS_ERRORS=ON "$@"
if [ "$tests" = ON ]; then
  cmake --build "$build" -j"$(nproc)"
else
  cmake --build "$build" -j"$(nproc)" --target Orvo_Streak orvo_ridevu
fi

# Only Windows' own DLLs may be imported, and only the entry points exported.
check_tables() {
  local dll=$1 wanted=$2 imports exports name
  imports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^\s*DLL Name: //p' | tr "A-Z" "a-z" | LC_ALL=C sort -u)
  for name in $imports; do
    case "$name" in
      kernel32.dll | user32.dll | gdi32.dll | opengl32.dll | msvcrt.dll | advapi32.dll | \
        shell32.dll | api-ms-win-crt-*.dll | ucrtbase.dll) ;;
      *) echo "build-windows: $dll imports $name, which Windows does not ship" >&2; exit 1 ;;
    esac
  done
  exports=$(x86_64-w64-mingw32-objdump -p "$dll" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[\s*[0-9]*\] //p' | LC_ALL=C sort | tr '\n' ' ')
  if [ "$exports" != "$wanted" ]; then
    echo "build-windows: $dll exports '$exports', not exactly '$wanted'" >&2
    exit 1
  fi
  echo "$PWD/$dll (imports: $(echo $imports); exports: $exports)"
}
check_tables "$build"/Orvo_Streak.dll "SetLogCallback plugMain "
check_tables "$build"/frei0r-1/orvo_ridevu.dll "f0r_construct f0r_deinit f0r_destruct f0r_get_param_info f0r_get_param_value f0r_get_plugin_info f0r_init f0r_set_param_value f0r_update "
