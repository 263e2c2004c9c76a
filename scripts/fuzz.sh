#!/usr/bin/env bash
# Builds the two libFuzzer targets for plugMain with clang (ASan, UBSan, LSan
# on) in build-fuzz and runs each for SECONDS (default 60), the GL target's
# full setting for half as long besides, starting from the seed corpus in
# fuzz/corpus. New inputs go to build-fuzz/corpus-*; a finding is written to
# build-fuzz/findings/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh
scripts/install-deps.sh --fuzz
build=${BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_FUZZ=ON \
  -DORVO_BUILD_TESTS=OFF -DORVO_BUILD_TOOLS=OFF -DORVO_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target fuzz_plugmain_gl fuzz_plugmain_nocontext

export MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
# intercept_tls_get_addr=0: the run-time of GCC 12 and clang 14 takes a dynamic
# TLS block that lands 16 bytes past a page boundary for one with glibc 2.19's
# header and reads the allocator's chunk header as its range; the leak checker's
# tracer then crashes on that range at exit. The blocks are reached from the
# thread's own DTV all the same, so no leak goes unseen.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0
mkdir -p "$build/findings"
# The GL target runs in its two settings (fuzz/PlugMainGLFuzz.cpp): "fast" for
# SECONDS, small frames with the programs kept warm, then "full" for half as
# long, every input in a fresh program cache with frames up to 2048 x 2048.
# Each keeps a corpus of its own: the full setting would spend its time
# replaying what the fast one found.
for run in plugmain_gl:fast:$seconds plugmain_gl:full:$((seconds / 2)) plugmain_nocontext::$seconds; do
  IFS=: read -r target setting run_seconds <<<"$run"
  name=$target${setting:+-$setting}
  corpus="$build/corpus-$name"
  mkdir -p "$corpus"
  echo "== fuzz_$target ${setting:+($setting) }for ${run_seconds}s"
  # -timeout: a frame at the largest viewport under the sanitizers takes a
  # second or two, more on a busy machine; a minute means a hang.
  # With a context, leaks are looked for at exit only: llvmpipe keeps memory
  # across inputs (its threads and caches hold it where the leak checker does
  # not look between inputs), which the per-input check reports as a leak of
  # swrast_dri.so's that a replay of the same input never shows.
  per_input_leaks=1
  [ "$target" = plugmain_gl ] && per_input_leaks=0
  rc=0
  ORVO_FUZZ_GL=${setting:-fast} "$build/fuzz/fuzz_$target" "$corpus" fuzz/corpus \
    -max_total_time="$run_seconds" -timeout=60 -detect_leaks=$per_input_leaks \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
    >"$build/fuzz_$name.log" 2>&1 || rc=$?
  grep -E "^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units|SUMMARY)" \
    "$build/fuzz_$name.log" || true
  if [ "$rc" -ne 0 ]; then
    tail -n 60 "$build/fuzz_$name.log" >&2
    echo "fuzz_$target ${setting:+($setting) }found a fault; see $build/fuzz_$name.log and $build/findings/" >&2
    exit 1
  fi
done
