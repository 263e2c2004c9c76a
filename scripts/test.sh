#!/usr/bin/env bash
# Installs what is missing, configures and builds from scratch, and runs the
# whole test suite through CTest on a headless OpenGL 4.1 core context.
#   --sanitize  the same in its own build folder (build-sanitize) with ASan,
#               UBSan and LSan; every finding is fatal.
#   --soak      only the soak test, long (ORVO_SOAK_FRAMES, default 10000).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}

# The build folder is emptied first, so it must be one: missing, empty, or
# holding a CMakeCache.txt, and neither the checkout nor a folder around it.
check_build_dir() {
  local dir=$1 real
  real=$(realpath -m -- "$dir")
  case "$PWD/" in
    "$real"/*)
      echo "test: BUILD_DIR=$dir is the checkout or holds it; give a build folder such as build" >&2
      exit 2
      ;;
  esac
  if [ -d "$dir" ] && [ ! -f "$dir/CMakeCache.txt" ] && [ -n "$(ls -A -- "$dir")" ]; then
    echo "test: BUILD_DIR=$dir is not a build folder (no CMakeCache.txt) and not empty; nothing deleted" >&2
    exit 2
  fi
  if [ -e "$dir" ] && [ ! -d "$dir" ]; then
    echo "test: BUILD_DIR=$dir is not a folder" >&2
    exit 2
  fi
}
case "$mode" in
  "" | --soak) check_build_dir "${BUILD_DIR:-build}" ;;
  --sanitize) check_build_dir "${BUILD_DIR:-build-sanitize}" ;;
esac

scripts/install-deps.sh
export MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410

case "$mode" in
  "")
    build=${BUILD_DIR:-build}
    rm -rf "$build"
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_WARNINGS_AS_ERRORS=ON
    cmake --build "$build" -j"$(nproc)"
    ctest --test-dir "$build" --output-on-failure -j2
    ;;
  --sanitize)
    build=${BUILD_DIR:-build-sanitize}
    rm -rf "$build"
    # -O1 and line tables only: the instrumented build compiles much faster
    # and its reports still name files and lines.
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_SANITIZE=ON \
      -DORVO_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
    cmake --build "$build" -j"$(nproc)"
    supp="$PWD/tests/sanitize/lsan.supp"
    # intercept_tls_get_addr=0: the run-time of GCC 12 and clang 14 takes a dynamic
    # TLS block that lands 16 bytes past a page boundary for one with glibc 2.19's
    # header and reads the allocator's chunk header as its range; the leak checker's
    # tracer then crashes on that range at exit. The blocks are reached from the
    # thread's own DTV all the same, so no leak goes unseen.
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS=suppressions=$supp:print_suppressions=0
    # The soak's frames are checked the same way, fewer of them: instrumented
    # code runs several times slower.
    export ORVO_SOAK_FRAMES=${ORVO_SOAK_FRAMES:-200} ORVO_LOAD_CYCLES=${ORVO_LOAD_CYCLES:-20}
    ctest --test-dir "$build" --output-on-failure -j2
    ;;
  --soak)
    build=${BUILD_DIR:-build}
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" -j2 --target test_soak
    ORVO_SOAK_FRAMES=${ORVO_SOAK_FRAMES:-10000} "$build/tests/test_soak"
    ;;
  *)
    echo "usage: $0 [--sanitize | --soak]" >&2
    exit 2
    ;;
esac
