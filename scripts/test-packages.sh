#!/usr/bin/env bash
# The Debian packages used as a user would: builds them (scripts/package.sh
# --deb, lintian included), installs them with apt, then, with none of the
# project's variables set (a clean environment: PATH, a new HOME) and nothing
# copied, checks that
#   orvo-host renders with the installed plugin and has its manual page,
#   ffmpeg renders with the frei0r module (-vf frei0r=orvo_ridevu),
#   melt lists it among its other frei0r filters (melt -query filters),
#   gst-inspect-1.0 finds frei0r-filter-orvo-ridevu (and the package's own
#     element when the gstreamer package is built),
#   libobs's own module search finds the OBS module and the filter gets its
#     controls from the plugin (tests/install/obs_installed_filter.c),
#   a project of its own builds against the CMake package OrvoRidevu and
#     runs the plugin through OrvoRidevu::hostkit (tests/install/consumer),
#   Kdenlive's effect folder holds the description, Shotcut's filter folder
#     the filter (when it is built),
# then purges the packages and checks that the installed packages and those
# folders are as they were. Needs root (or sudo) for apt.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

if dpkg-query -W -f='${Package}\n' 'orvo-ridevu-*' 2>/dev/null | grep -q .; then
  installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' 'orvo-ridevu-*' | awk '$1 ~ /^.i/ {print $2}')
  if [ -n "$installed" ]; then
    echo "test-packages: already installed, left alone: $installed" >&2
    exit 1
  fi
fi

scripts/package.sh --deb
mapfile -t debs < <(ls dist/orvo-ridevu-*.deb)
packages=()
for deb in "${debs[@]}"; do packages+=("$(dpkg-deb -f "$deb" Package)"); done

work=$(mktemp -d)
# The folders the hosts scan, and the installed packages, before.
watched=(/usr/lib/frei0r-1 /usr/lib/x86_64-linux-gnu/ffgl /usr/lib/x86_64-linux-gnu/obs-plugins
  /usr/share/obs/obs-plugins /usr/share/kdenlive/effects /usr/share/shotcut/qml/filters
  /usr/lib/x86_64-linux-gnu/gstreamer-1.0 /usr/bin/orvo-host)
snapshot() {
  dpkg-query -W -f='${Package} ${Version} ${db:Status-Abbrev}\n' | sort
  { find "${watched[@]}" -maxdepth 1 2>/dev/null || true; } | sort
}
snapshot >"$work/before"
cleanup() {
  "${sudo_cmd[@]}" apt-get purge -y -qq "${packages[@]}" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${debs[@]/#/./}" >/dev/null
added=$(comm -13 <(cut -d' ' -f1 "$work/before" | sort -u) \
  <(dpkg-query -W -f='${Package}\n' | sort -u) | grep -v '^orvo-ridevu-' || true)
if [ -n "$added" ]; then
  echo "test-packages: apt pulled in more than the packages: $added" >&2
  exit 1
fi

# A user's shell: no FREI0R_PATH, no ORVO_* variable, a fresh home (no
# ~/.frei0r-1, no GStreamer registry from before).
mkdir -p "$work/home"
user() { env -i PATH=/usr/bin:/bin HOME="$work/home" "$@"; }
fail() { echo "test-packages: $*" >&2; exit 1; }

# orvo-host from /usr/bin with the installed plugin, and its manual page.
user orvo-host --version >/dev/null || fail "orvo-host does not start"
user man -w orvo-host >/dev/null || fail "no manual page for orvo-host"
user orvo-host render -q -y --demo --size 96x54 --fps 30 --frames 6 --param Mix=0 --param Inertia=0 \
  -o "$work/clip.mov" || fail "orvo-host render failed"

# ffmpeg: the module renders, and the frames differ from the same chain without it.
frame_sums() { user ffmpeg -v error -i "$work/clip.mov" -vf "$1" -f framemd5 - | grep -v '^#'; }
with=$(frame_sums "format=rgba,frei0r=filter_name=orvo_ridevu:filter_params=0.6|0.25|0.55|0.85|0.15|0|1") \
  || fail "ffmpeg with frei0r=orvo_ridevu failed"
without=$(frame_sums "format=rgba")
[ "$(wc -l <<<"$with")" -eq 6 ] || fail "ffmpeg gave $(wc -l <<<"$with") frames, not 6"
[ "$with" != "$without" ] || fail "ffmpeg's frames are the same with the module as without it"

# melt: ours and Debian's own frei0r filters, side by side.
filters=$(user melt -query filters 2>/dev/null)
grep -q 'frei0r\.orvo_ridevu' <<<"$filters" || fail "melt -query filters does not list frei0r.orvo_ridevu"
[ "$(grep -c 'frei0r\.' <<<"$filters")" -gt 1 ] || fail "melt lists no other frei0r filter"

# GStreamer: the frei0r wrapper's element with the plugin's properties.
element=$(user gst-inspect-1.0 frei0r-filter-orvo-ridevu) ||
  fail "gst-inspect-1.0 does not find frei0r-filter-orvo-ridevu"
grep -q '^  length ' <<<"$element" || fail "frei0r-filter-orvo-ridevu has no 'length' property"
if printf '%s\n' "${packages[@]}" | grep -qx orvo-ridevu-gstreamer; then
  while read -r library; do
    name=$(user gst-inspect-1.0 "$library" | awk '/^  Name/ {print $2; exit}')
    [ -n "$name" ] || fail "gst-inspect-1.0 cannot read $library"
    user gst-inspect-1.0 "$name" >/dev/null || fail "GStreamer's registry has no plugin $name"
  done < <(dpkg -L orvo-ridevu-gstreamer | grep '/gstreamer-1\.0/.*\.so$')
fi

# OBS: libobs's module search over its default folders.
cc -O1 -o "$work/obs_installed_filter" tests/install/obs_installed_filter.c \
  $(pkg-config --cflags --libs libobs x11)
user xvfb-run -a "$work/obs_installed_filter" || fail "OBS does not find the filter"

# The hosting library: a project of its own finds the CMake package in /usr.
user cmake -S tests/install/consumer -B "$work/consumer" >/dev/null
user cmake --build "$work/consumer" >/dev/null
user "$work/consumer/hostkit_consumer" /usr/lib/x86_64-linux-gnu/ffgl/Orvo_Streak.so >/dev/null ||
  fail "a project built against OrvoRidevu::hostkit does not run the plugin"

# Kdenlive and Shotcut read their folders.
[ -f /usr/share/kdenlive/effects/frei0r_orvo_ridevu.xml ] || fail "no Kdenlive description"
if [ -f shotcut/CMakeLists.txt ]; then
  grep -q '^/usr/share/shotcut/qml/filters/.' <(dpkg -L orvo-ridevu-frei0r) ||
    fail "the frei0r package holds no Shotcut filter"
fi

"${sudo_cmd[@]}" apt-get purge -y -qq "${packages[@]}" >/dev/null
snapshot >"$work/after"
diff "$work/before" "$work/after" || fail "the machine differs after the purge"
echo "test-packages: ${packages[*]} installed, used by orvo-host, ffmpeg, melt, GStreamer and OBS, and purged"
