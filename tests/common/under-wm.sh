#!/usr/bin/env bash
# Runs a test program on an X server of its own with openbox, as on a clerk's desktop: the
# window manager activates windows, gives focus back and stacks message boxes.
set -uo pipefail
dir=$(mktemp -d)
xvfb=
wm=

stop_desktop() {
  [ -n "$wm" ] && kill -9 "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill -9 "$xvfb" 2>/dev/null
  wait 2>/dev/null
  wm=
  xvfb=
  return 0
}
trap 'stop_desktop; rm -rf "$dir"' EXIT

wm_up() { timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# One try: a server and its window manager up within a bounded time. Neither holds the test's
# output, so that nothing left behind can keep the test runner waiting.
start_desktop() {
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>"$dir/xvfb.log" &
  xvfb=$!
  local deadline=$((SECONDS + 20))
  until [ -s "$dir/display" ]; do
    [ $SECONDS -ge $deadline ] && return 1
    kill -0 "$xvfb" 2>/dev/null || return 1
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$dir/display")"
  openbox --sm-disable >"$dir/openbox.log" 2>&1 </dev/null &
  wm=$!
  until wm_up; do
    [ $SECONDS -ge $deadline ] && return 1
    kill -0 "$wm" 2>/dev/null || return 1
    sleep 0.05
  done
  return 0
}

# A loaded machine may lose a start: try again with a new server, a bounded number of times.
started=
for _ in 1 2 3; do
  if start_desktop; then started=1; break; fi
  stop_desktop
done
if [ -z "$started" ]; then
  echo "no X server with openbox could be started"
  cat "$dir/xvfb.log" "$dir/openbox.log" 2>/dev/null
  exit 1
fi

export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$dir"
"$@"
