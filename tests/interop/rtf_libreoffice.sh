#!/usr/bin/env bash
# Exchanges RTF with LibreOffice, when it is installed: RTF written by the engine is converted to
# text and PDF (the text must match), and RTF that LibreOffice writes from it is read back by the
# engine. Not part of tools/test.sh; run it by hand after changing the RTF reader or writer.
set -euo pipefail
cd "$(dirname "$0")/../.."

soffice=$(command -v soffice || command -v libreoffice || true)
if [ -z "$soffice" ]; then
  echo "LibreOffice is not installed: nothing to check."
  exit 0
fi

build=build/interop
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j 4 --target test_engine
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ours" "$work/txt" "$work/pdf" "$work/theirs" "$work/profile"
lo=("$soffice" "-env:UserInstallation=file://$work/profile" --headless)

TAVRIN_INTEROP_OUT="$work/ours" "$build/tests/test_engine" --gtest_filter=FormatInterop.WritesSamples

# 1. Our RTF as LibreOffice sees it: the text must be ours.
"${lo[@]}" --convert-to "txt:Text (encoded):UTF8" --outdir "$work/txt" "$work/ours/text.rtf" >/dev/null
tr -d '\r' <"$work/txt/text.txt" | sed -e '1s/^\xEF\xBB\xBF//' >"$work/txt/text.clean.txt"
if ! diff -u "$work/ours/text.expected.txt" "$work/txt/text.clean.txt"; then
  echo "FAIL: LibreOffice reads a different text from our RTF"
  exit 1
fi
echo "ok: LibreOffice reads our text"

# 2. Both samples print as PDF.
for f in text rich; do
  "${lo[@]}" --convert-to pdf --outdir "$work/pdf" "$work/ours/$f.rtf" >/dev/null
  if [ ! -s "$work/pdf/$f.pdf" ]; then
    echo "FAIL: LibreOffice made no PDF of $f.rtf"
    exit 1
  fi
  if command -v pdftotext >/dev/null && [ "$f" = text ]; then
    pdftotext -layout "$work/pdf/$f.pdf" - | grep -q "Nach einer Leerzeile" || {
      echo "FAIL: the PDF of $f.rtf lacks its last paragraph"
      exit 1
    }
  fi
done
echo "ok: LibreOffice prints our RTF"

# 3. RTF written by LibreOffice loads in the engine with the same text and formats.
"${lo[@]}" --convert-to rtf --outdir "$work/theirs" "$work/ours/text.rtf" >/dev/null
cp "$work/ours/text.expected.txt" "$work/theirs/"
TAVRIN_INTEROP_IN="$work/theirs" "$build/tests/test_engine" --gtest_filter=FormatInterop.ReadsForeignRtf
echo "ok: the engine reads LibreOffice's RTF"

# 4. Tracked changes both ways: LibreOffice sees the engine's two changes, and the engine sees
#    them again in the RTF that LibreOffice writes from its own document.
mkdir -p "$work/tracked"
"${lo[@]}" --convert-to odt --outdir "$work/tracked" "$work/ours/tracked.rtf" >/dev/null
regions=$(unzip -p "$work/tracked/tracked.odt" content.xml | grep -o '<text:changed-region' | wc -l)
# LibreOffice 7.4 takes the inserted and deleted text; the sample's paragraph ends and its format
# change it does not take from RTF. The comment it shows with its author.
if [ "$regions" != 2 ]; then
  echo "FAIL: LibreOffice sees $regions changes in our RTF, not 2"
  exit 1
fi
if ! unzip -p "$work/tracked/tracked.odt" content.xml | grep -q '<dc:creator>Anna Berg</dc:creator>'; then
  echo "FAIL: LibreOffice does not see the comment in our RTF"
  exit 1
fi
"${lo[@]}" --convert-to rtf --outdir "$work/tracked/back" "$work/tracked/tracked.odt" >/dev/null
TAVRIN_INTEROP_TRACKED="$work/tracked/back/tracked.rtf" "$build/tests/test_engine" \
  --gtest_filter=FormatInterop.ReadsForeignChanges
echo "ok: tracked changes go to LibreOffice and back"
