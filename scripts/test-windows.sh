#!/usr/bin/env bash
# The Windows DLL, its frei0r module and the host-facing tests (with the
# frei0r module's C driver, one test per case), cross-built with MinGW-w64 and
# run through CTest under Wine on an Xvfb display (Wine's WGL hands out a
# Mesa llvmpipe OpenGL 4.1 core context there). Installs what is missing.
# When the Linux suite has run in build/, its frame of the shared test clip is
# the reference the DLL's frame must match within 1. BUILD_DIR names the
# Windows build folder (default build-windows).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)

packages=(wine wine64 xvfb xauth libgl1 libgl1-mesa-dri libglx-mesa0)
scripts/install-deps.sh --only "${packages[@]}"

build=${BUILD_DIR:-build-windows}
BUILD_DIR=$build scripts/build-windows.sh --tests
built=$(date +%s)

# A Wine prefix of its own, without the .NET and browser installers.
export WINEPREFIX="$(realpath -m -- "$build")/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410
# Each load-instantiate-render-unload cycle costs about 1.7 s under Wine.
export ORVO_LOAD_CYCLES=${ORVO_LOAD_CYCLES:-20}
# Wine's desktop keeps the display of the first program of a session: start
# from no session, and make the prefix on the Xvfb display the tests use.
wineserver -k 2>/dev/null || true
reference=build/test-output/cross-platform-frame.pam
if [ -f "$reference" ]; then
  export ORVO_REFERENCE_FRAME="$PWD/$reference"
else
  echo "test-windows: no Linux frame in $reference (run scripts/test.sh first): the DLL's frame is not compared" >&2
fi
status=0
BUILD_DIR=$build xvfb-run -a -s "-screen 0 640x480x24" sh -c \
  'wineboot --init >/dev/null 2>&1; ctest --test-dir "$BUILD_DIR" --output-on-failure -j2; s=$?; wineserver -w; exit $s' ||
  status=$?
end=$(date +%s)
echo "test-windows: build $((built - start)) s, tests $((end - built)) s"
exit $status
