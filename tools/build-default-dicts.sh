#!/usr/bin/env bash
# Builds the default dictionaries into the "Dict" folder next to the program.
set -euo pipefail
build=${1:-build/release}
echo "default dictionaries: not built yet (build folder $build)"
