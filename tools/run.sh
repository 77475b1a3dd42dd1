#!/usr/bin/env bash
# Installs what is missing, builds the program and its default dictionaries, and starts it.
# Only the program and the dictionary builder are compiled (no tests, no benchmarks); the
# dictionaries are made while the program compiles, as soon as their builder is there.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-debian.sh

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Clones in other folders (CI) share the cache: paths are hashed relative to the root.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
jobs=${TAVRIN_JOBS:-$(nproc)}
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_TESTS=OFF \
  -DTAVRIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target tavrin-dictbuild

# The dictionaries' own output goes to a log so that it does not mix with the compiler's.
dict_log="$build/default-dicts.log"
bash tools/build-default-dicts.sh "$build" >"$dict_log" 2>&1 &
dicts=$!
trap 'kill "$dicts" 2>/dev/null || true' EXIT
cmake --build "$build" -j "$jobs" --target tavrin-desk
echo "waiting for the default dictionaries (log: $dict_log)"
if ! wait "$dicts"; then
  trap - EXIT
  cat "$dict_log" >&2
  exit 1
fi
trap - EXIT
cat "$dict_log"

if [ -x "$build/app/tavrin-desk" ]; then
  exec "$build/app/tavrin-desk" "$@"
fi
