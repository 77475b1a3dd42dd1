#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, runs all tests,
# then runs every fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash tools/setup-debian.sh

# TAVRIN_JOBS limits parallel compile and test jobs on shared machines.
jobs=${TAVRIN_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Clones in other folders (CI) share the cache: paths are hashed relative to the root.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

build=build/test
# The benchmarks are built too (not run), so that they keep compiling. Line tables (-g1) are
# all the sanitizers' reports need; full debug information took a quarter of the compile time.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTAVRIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)

# Fuzz targets (clang's libFuzzer), each for a bounded time.
fuzz_seconds=${TAVRIN_FUZZ_SECONDS:-30}
fbuild=build/fuzz
if ls tests/fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B "$fbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRIN_FUZZ=ON -DTAVRIN_BUILD_TESTS=ON -DTAVRIN_BUILD_BENCH=OFF >/dev/null
  targets=()
  for f in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
  cmake --build "$fbuild" -j "$jobs" --target "${targets[@]}"
  for t in "${targets[@]}"; do
    corpus="$fbuild/corpus/$t"
    mkdir -p "$corpus"
    seeds="tests/fuzz/seeds/$t"
    args=()
    [ -d "$seeds" ] && args+=("$seeds")
    echo "fuzzing $t for ${fuzz_seconds}s"
    "$fbuild/tests/$t" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 \
      "$corpus" "${args[@]}" 2>"$fbuild/$t.log" || { tail -50 "$fbuild/$t.log"; exit 1; }
  done
fi
echo "all tests and fuzz runs passed"
