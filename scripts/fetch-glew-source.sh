#!/usr/bin/env bash
# Unpacks Debian's own GLEW source package into third_party/glew (not kept in
# the repository), for builds that compile GLEW into the plugin. Prints the
# source folder. Installs nothing and leaves the system's apt sources alone:
# when apt has no deb-src entry, the source comes through a private list in a
# temporary folder, with the address of the Debian archive that the
# machine's own "deb" entries use. scripts/install-deps.sh runs this after
# installing dpkg-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=third_party/glew
if [ -f "$dest/src/glew.c" ] && [ -f "$dest/include/GL/glew.h" ]; then
  echo "$PWD/$dest"
  exit 0
fi
if ! command -v dpkg-source >/dev/null; then
  echo "fetch-glew-source: dpkg-source is missing: run scripts/install-deps.sh" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt downloads as its own unprivileged user, which must reach the folder.
chmod 755 "$work"
apt_options=()
if ! apt-get source --print-uris glew >/dev/null 2>&1; then
  . /etc/os-release
  # The archive that holds this release's "main" packages, as apt knows it.
  archive=$(apt-get indextargets 'Created-By: Packages' 'Origin: Debian' \
    "Release: ${VERSION_CODENAME:-}" 'Component: main' --format '$(REPO_URI)' 2>/dev/null |
    head -n 1)
  if [ -z "$archive" ]; then
    echo "fetch-glew-source: apt knows no Debian archive for ${VERSION_CODENAME:-this release}'s main component: run apt-get update" >&2
    exit 1
  fi
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $VERSION_CODENAME main" \
    >"$work/apt/sources.list"
  apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/none"
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache")
  apt-get "${apt_options[@]}" update -qq >&2
fi

(cd "$work" && apt-get "${apt_options[@]}" source -qq --download-only glew >&2 &&
  dpkg-source -x glew_*.dsc unpacked >&2)
if [ ! -f "$work/unpacked/src/glew.c" ]; then
  echo "fetch-glew-source: the GLEW source package has no generated src/glew.c" >&2
  exit 1
fi
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/unpacked" "$dest"
echo "$PWD/$dest"
