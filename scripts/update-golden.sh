#!/usr/bin/env bash
# Regenerates the stored images of the golden tests (tests/golden/*.png) from
# the plugin as it builds now. Run it on purpose after a change of look, look
# at the images, and commit them with the change; no test ever writes them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-dev}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j2 --target Orvo_Streak golden_update
export MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
"$build/tests/golden_update"
