#!/usr/bin/env bash
# Unpacks Debian's own GLEW source package into third_party/glew (not kept in
# the repository), for builds that compile GLEW into the plugin. Adds a
# deb-src entry for the distribution's main archive when apt has none.
# Prints the source folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=third_party/glew
if [ -f "$dest/src/glew.c" ] && [ -f "$dest/include/GL/glew.h" ]; then
  echo "$PWD/$dest"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! command -v dpkg-source >/dev/null; then
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends dpkg-dev >&2
fi
if ! apt-get source --print-uris glew >/dev/null 2>&1; then
  . /etc/os-release
  list=/etc/apt/sources.list.d/orvo-deb-src.sources
  echo "Adding $list (deb-src for $VERSION_CODENAME)" >&2
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$VERSION_CODENAME" | "${sudo_cmd[@]}" tee "$list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq --download-only glew >&2 && dpkg-source -x glew_*.dsc unpacked >&2)
if [ ! -f "$work/unpacked/src/glew.c" ]; then
  echo "fetch-glew-source: the GLEW source package has no generated src/glew.c" >&2
  exit 1
fi
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/unpacked" "$dest"
echo "$PWD/$dest"
