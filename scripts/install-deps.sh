#!/usr/bin/env bash
# Installs the Debian packages the build, the tests (the frei0r module runs
# through ffmpeg, melt and gst-launch-1.0, the Shotcut filter in Shotcut), the
# demo and the release archives need, with lintian for the Debian packages;
# only what is missing. Needs root (or sudo) when something is missing.
# Then unpacks GLEW's source for the build (scripts/fetch-glew-source.sh);
# this is the only script that installs anything, configuring the build never does.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libegl-dev libgl-dev libx11-dev libgl1-mesa-dri libegl-mesa0
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev glslang-tools
  nlohmann-json3-dev
  libglfw3-dev libimgui-dev xvfb xauth xdotool zip
  frei0r-plugins-dev ffmpeg melt
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-bad gstreamer1.0-gl
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gir1.2-ges-1.0 ges1.0-tools
  python3-gi gir1.2-gstreamer-1.0 gir1.2-gst-plugins-base-1.0
  libobs-dev obs-studio
  shotcut lintian file
)
# --fuzz: clang with its libFuzzer and sanitizer run-times (scripts/fuzz.sh).
# --only PACKAGE...: those packages instead (the Windows build and its tests).
if [ "${1:-}" = "--fuzz" ]; then
  packages=(clang libclang-rt-dev)
elif [ "${1:-}" = "--only" ]; then
  packages=("${@:2}")
fi
# dpkg-source unpacks GLEW's source below, whatever else was asked for.
packages+=(dpkg-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
"$(dirname "$0")/fetch-glew-source.sh" >/dev/null
