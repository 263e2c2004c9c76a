#!/bin/sh
# Runs OBS Studio on the X display that xvfb-run gives, with the profile and
# the scene collection "Orvo" of $HOME/.config/obs-studio, showing SCENE and
# recording from its start. After SECONDS it sends SIGINT, on which OBS stops
# its outputs and exits cleanly. The names of OBS's windows, taken 2 s before
# the signal, go to WINDOWS; OBS's own lines go to standard output.
# Usage: record_obs.sh SCENE SECONDS WINDOWS
set -u
scene=$1 seconds=$2 windows=$3

(sleep $((seconds - 2)); xdotool search --name '.' getwindowname %@ >"$windows" 2>/dev/null) &
timeout -s INT -k 15 "$seconds" obs --multi --disable-missing-files-check --disable-updater \
  --profile Orvo --collection Orvo --scene "$scene" --startrecording
status=$?
wait
# 124: OBS was still running when the signal came.
[ "$status" -eq 124 ] && exit 0
echo "OBS ended by itself before the signal (status $status)" >&2
exit 1
