#!/usr/bin/env bash
# Installs what is missing, builds the program and its default dictionaries, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-debian.sh

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Clones in other folders (CI) share the cache: paths are hashed relative to the root.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

bash tools/build-default-dicts.sh "$build"

if [ -x "$build/app/tavrin-desk" ]; then
  exec "$build/app/tavrin-desk" "$@"
fi
