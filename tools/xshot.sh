#!/usr/bin/env bash
# Saves a PNG of the whole X screen in $DISPLAY. Some windows (the completion tip and list,
# menus, the splash) come out black in a plain root capture of a virtual X server, so every
# window on the screen is captured on its own and pasted in its place, bottom to top.
# Usage: tools/xshot.sh output.png
set -euo pipefail
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
xwd -root -silent | xwdtopnm 2>/dev/null > "$tmp/screen.pnm"
# xwininfo lists the top window first: paste from the bottom up. A window manager's frame
# comes out black where its client lies, so each frame's client is pasted over it.
windows() {
  for top in $(xwininfo -root -children | awk '/^ +0x[0-9a-f]+ / {print $1}' | tac); do
    echo "$top"
    xwininfo -id "$top" -children 2>/dev/null | awk '/^ +0x[0-9a-f]+ / {print $1}' | tac
  done
}
for id in $(windows); do
  info=$(xwininfo -id "$id" 2>/dev/null) || continue
  grep -q "Map State: IsViewable" <<<"$info" || continue
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  [ "$w" -gt 3 ] && [ "$h" -gt 3 ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] || continue
  if xwd -id "$id" -silent 2>/dev/null | xwdtopnm 2>/dev/null > "$tmp/win.pnm"; then
    pnmpaste "$tmp/win.pnm" "$x" "$y" "$tmp/screen.pnm" > "$tmp/next.pnm" 2>/dev/null &&
      mv "$tmp/next.pnm" "$tmp/screen.pnm"
  fi
done
pnmtopng "$tmp/screen.pnm" > "$out"
