#!/bin/sh
# Drives Shotcut as a new user would, on an X server of 1280x800 (xvfb-run):
# opens CLIP, finds "Orvo Ridevu" in the filter search, adds it, types a
# Direction, clicks the Length slider, picks "Person" from Scope's list,
# appends the clip to the timeline and saves the project as PROJECT.
# Screenshots go to SHOTS (before.png, listed.png, added.png, changed.png).
# The positions are those of Shotcut 22.12's first-start layout in a window
# of its default size.
# Usage: drive_shotcut.sh SHOTCUT APPDATA CLIP PROJECT SHOTS
set -eu
shotcut=$1 appdata=$2 clip=$3 project=$4 shots=$5

shot() { ffmpeg -nostdin -loglevel error -y -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 "$shots/$1.png"; }
# Waits up to $2 seconds for the log to hold $1.
wait_log() {
  i=0
  until grep -qF "$1" "$appdata/shotcut-log.txt" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le $(($2 * 4)) ] || { echo "Shotcut's log never said: $1" >&2; return 1; }
    sleep 0.25
  done
}

"$shotcut" --noupgrade --appdata "$appdata" "$clip" >"$appdata/stdout.txt" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

timeout 60 xdotool search --sync --name "Shotcut" >/dev/null
wait_log 'added filter "Orvo Ridevu"' 60
wait_log 'checking VFR' 60  # the clip is open in the source player
sleep 3
shot before

xdotool mousemove 103 397 click 1  # the Filters tab
sleep 1
xdotool mousemove 21 367 click 1   # + : the filter menu with its search field
sleep 1.5
xdotool type --delay 50 orvo
sleep 1.5
shot listed
xdotool mousemove 98 207 click 1   # the first (only) match
sleep 4
shot added

# Direction's spin box: 90 degrees typed; Length's slider: a click near its start.
xdotool mousemove 490 262 click 1 key ctrl+a type 90
xdotool key Return
sleep 1
xdotool mousemove 372 236 click 1
sleep 2
# Scope's list, further down the panel: its scroll bar dragged down, "Person" picked.
xdotool mousemove 603 160 mousedown 1 mousemove 603 250 mousemove 603 300 sleep 0.3 mouseup 1
sleep 1
xdotool mousemove 450 212 click 1
sleep 1
xdotool mousemove 390 244 click 1
sleep 3
shot changed

# Append the source clip, its filter with it, to the timeline and save.
xdotool mousemove 778 200 click 1
sleep 0.5
xdotool key a
sleep 2
xdotool key ctrl+s
sleep 3
xdotool type --delay 20 "$project"
xdotool key Return
i=0
until [ -s "$project" ]; do
  i=$((i + 1))
  [ "$i" -le 80 ] || { echo "Shotcut did not save $project" >&2; exit 1; }
  sleep 0.25
done
sleep 1
