#!/usr/bin/env bash
# Starts the program under a virtual X server and saves a PNG of its main window, so anyone
# can see what a user sees. Usage: tools/screenshot.sh [output.png] [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-screenshot.png}
build=${2:-build/release}
program="$build/app/tavrin-desk"
if [ ! -x "$program" ]; then
  echo "no program at $program: build it first (tools/run.sh)" >&2
  exit 1
fi
for tool in xvfb-run xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "missing $tool (Debian: xvfb x11-apps netpbm; tools/setup-debian.sh)" >&2; exit 1; }
done

# The main window: the program is maximised on the virtual screen.
# A profile of its own, so the picture does not depend on (or change) the user's settings.
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
export XDG_CONFIG_HOME="$profile"
wait_seconds=${TAVRIN_SCREENSHOT_WAIT:-8}

xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  "$1" -nologo &
  pid=$!
  sleep "$2"
  xwd -root -silent > "$3/shot.xwd"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' _ "$program" "$wait_seconds" "$profile"
xwdtopnm "$profile/shot.xwd" 2>/dev/null | pnmtopng > "$out"
echo "saved $out"
