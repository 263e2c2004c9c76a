#!/usr/bin/env bash
# Installs what is missing, builds, and renders the built-in demo clip through
# the plugin to out/demo.mp4, with a contact sheet in out/demo-sheet.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2 --target Orvo_Streak orvo-host
mkdir -p out
"$build/orvo-host" render --demo -o out/demo.mp4
"$build/orvo-host" sheet --demo -o out/demo-sheet.png --sweep Length=0:1:4
