#!/usr/bin/env bash
# Installs what is missing, builds the plugin, orvo-host and the modules the
# guides use (docs/frei0r.md, docs/obs.md), and renders the built-in demo clip through
# the plugin to out/demo.mp4, with contact sheets in out/demo-sheet.png and
# out/materials-sheet.png.
#   --smoke  the same commands, parameters and options at a small size and a
#            few frames, into out/smoke/: a quick check (CI runs it) that the
#            demo still runs, for instance after a parameter was renamed.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
case "$mode" in
  "")
    out=out size=640x360 frames=120 cell=320x180 sweep_at=2 materials_at=1.3
    ;;
  --smoke)
    out=out/smoke size=96x54 frames=4 cell=64x36 sweep_at=0.1 materials_at=0.2
    ;;
  *)
    echo "usage: $0 [--smoke]" >&2
    exit 2
    ;;
esac
scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# orvo-modules: the plugin and every module the guides use (frei0r, OBS, and
# the GStreamer element where it is built).
cmake --build "$build" -j2 --target orvo-modules orvo-host
mkdir -p "$out"
# 4 s of the demo figure at 640x360, 30 fps: about a minute on 2 cores with
# llvmpipe. Host time steps by exactly 1/30 s, so the file is reproducible.
"$build/orvo-host" render -y --demo --size "$size" --fps 30 --frames "$frames" -o "$out/demo.mp4"
# Streak length across, motion reveal off and on down; each cell renders the
# clip from its start up to 2 s so the motion and physics fields are warm.
"$build/orvo-host" sheet -y --demo --size "$cell" --at "$sweep_at" \
  --sweep Length=0.25:0.85:3 --sweep Motion_Mode -o "$out/demo-sheet.png"
# The ten debris materials thrown off the figure, 1.3 s into the clip.
"$build/orvo-host" sheet -y --demo --size "$cell" --at "$materials_at" --wrap 5 --background black \
  --param Debris=0.8 --param Scope=Person --param Darken=0.3 \
  --sweep "Material=Fragment,Solid,Leaf Paper,Water,Viscous,Gas Fire,Light,Sparks,Sand Dust,Digital" \
  -o "$out/materials-sheet.png"
echo "demo: $out/demo.mp4, $out/demo-sheet.png, $out/materials-sheet.png"
echo "modules: $build/frei0r-1/orvo_ridevu.so (docs/frei0r.md), $build/obs-plugins/orvo-ridevu/ (docs/obs.md)"
