#!/usr/bin/env bash
# Installs what is missing, configures and builds from scratch, and runs the
# whole test suite through CTest on a headless OpenGL 4.1 core context.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build}
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j2
export MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410
ctest --test-dir "$build" --output-on-failure -j2
