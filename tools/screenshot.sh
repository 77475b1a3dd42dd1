#!/usr/bin/env bash
# Starts the program under a virtual X server and saves a PNG of its main window, so anyone
# can see what a user sees. Usage: tools/screenshot.sh [output.png] [build folder]
# With TAVRIN_SCREENSHOT_TYPE set, a window manager runs and that text is typed into the
# editor first (keys as a user's: xdotool), so the picture shows the assistant at work.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-screenshot.png}
build=${2:-build/release}
program="$build/app/tavrin-desk"
if [ ! -x "$program" ]; then
  echo "no program at $program: build it first (tools/run.sh)" >&2
  exit 1
fi
for tool in xvfb-run xwd xwininfo xwdtopnm pnmpaste pnmtopng; do
  command -v "$tool" >/dev/null || { echo "missing $tool (Debian: xvfb x11-apps x11-utils netpbm; tools/setup-debian.sh)" >&2; exit 1; }
done

# The main window: the program is maximised on the virtual screen.
# A profile of its own, so the picture does not depend on (or change) the user's settings.
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
export XDG_CONFIG_HOME="$profile"
wait_seconds=${TAVRIN_SCREENSHOT_WAIT:-8}

typed=${TAVRIN_SCREENSHOT_TYPE:-}
if [ -n "$typed" ]; then
  for tool in xdotool openbox; do
    command -v "$tool" >/dev/null || { echo "missing $tool (tools/setup-debian.sh)" >&2; exit 1; }
  done
fi

xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  if [ -n "$4" ]; then openbox >/dev/null 2>&1 & sleep 1; fi
  "$1" -nologo &
  pid=$!
  sleep "$2"
  if [ -n "$4" ]; then
    win=$(xdotool search --sync --onlyvisible --name "Tavrin Desk" | head -n 1)
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool type --delay 120 "$4"
    sleep 1
  fi
  "$5/xshot.sh" "$3/shot.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' _ "$program" "$wait_seconds" "$profile" "$typed" "$(pwd)/tools"
cp "$profile/shot.png" "$out"
echo "saved $out"
