#!/usr/bin/env bash
# Runs a test program on an X server of its own with openbox, as on a clerk's desktop: the
# window manager activates windows, gives focus back and stacks message boxes.
set -euo pipefail
dir=$(mktemp -d)
xvfb=
wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 600); do [ -s "$dir/display" ] && break; sleep 0.05; done
[ -s "$dir/display" ] || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"

wm_up() { timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# A loaded machine may lose the window manager's start: try it again, a bounded number of times.
for _ in 1 2 3; do
  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 200); do
    wm_up && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
  wm_up && break
  kill "$wm" 2>/dev/null
  wm=
done
wm_up || { echo "openbox did not start"; cat "$dir/openbox.log"; exit 1; }

export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$dir"
"$@"
