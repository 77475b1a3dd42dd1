#!/usr/bin/env bash
# How many text frames of a folder of RTF files keep their place, size, reference, wrap and line
# after the engine loads and saves them, as LibreOffice sees both: each file and the engine's copy
# are converted to ODT and their frames compared. Run by hand:
#   tests/interop/rtf_frames.sh FOLDER [BUILD]   (BUILD defaults to build/test)
set -euo pipefail
cd "$(dirname "$0")/../.."
in=$(realpath "$1")
build=${2:-build/test}
soffice=$(command -v soffice || command -v libreoffice || true)
if [ -z "$soffice" ]; then
  echo "LibreOffice is not installed: nothing to measure."
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/resaved" "$work/old" "$work/new"
lo=(timeout 300 "$soffice" "-env:UserInstallation=file://$work/profile" --headless --convert-to odt)
QT_QPA_PLATFORM=offscreen TAVRIN_INTEROP_RESAVE_IN="$in" TAVRIN_INTEROP_RESAVE_OUT="$work/resaved" \
  "$build/tests/test_engine" --gtest_filter=FormatInterop.ResavesRtfFiles >/dev/null
"${lo[@]}" --outdir "$work/old" "$in"/*.rtf >/dev/null 2>&1
"${lo[@]}" --outdir "$work/new" "$work/resaved"/*.rtf >/dev/null 2>&1
python3 tests/interop/odt_frames.py compare "$work/old" "$work/new"
