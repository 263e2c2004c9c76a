#!/usr/bin/env bash
# Installs what is missing, builds, and renders the built-in demo clip through
# the plugin to out/demo.mp4, with contact sheets in out/demo-sheet.png and
# out/materials-sheet.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2 --target Orvo_Streak orvo-host
mkdir -p out
# 4 s of the demo figure at 640x360, 30 fps: about a minute on 2 cores with
# llvmpipe. Host time steps by exactly 1/30 s, so the file is reproducible.
"$build/orvo-host" render -y --demo --size 640x360 --fps 30 --frames 120 -o out/demo.mp4
# Streak length across, motion reveal off and on down; each cell renders the
# clip from its start up to 2 s so the motion and physics fields are warm.
"$build/orvo-host" sheet -y --demo --size 320x180 --at 2 \
  --sweep Length=0.25:0.85:3 --sweep Motion_Mode -o out/demo-sheet.png
# The ten debris materials thrown off the figure, 1.3 s into the clip.
"$build/orvo-host" sheet -y --demo --size 320x180 --at 1.3 --wrap 5 --background black \
  --param Debris=0.8 --param Scope=Person --param Darken=0.3 \
  --sweep "Material=Fragment,Solid,Leaf Paper,Water,Viscous,Gas Fire,Light,Sparks,Sand Dust,Digital" \
  -o out/materials-sheet.png
