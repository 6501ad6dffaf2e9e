#!/usr/bin/env bash
# Runs a command on an X display of its own (Xvfb, 1280 × 1024) under the
# openbox window manager, as a user's desktop would have it, and ends both
# when the command ends. Xvfb picks a free display number itself, so that
# several test runs on one machine never meet.
#   under_window_manager.sh COMMAND [ARGUMENTS...]
set -uo pipefail

work=$(mktemp -d)
xvfb=
window_manager=
end() {
  [ -n "$window_manager" ] && kill "$window_manager" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap end EXIT
trap 'exit 143' INT TERM

# Both die with this script even when it is killed outright.
setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY

setpriv --pdeathsig KILL openbox --sm-disable >"$work/openbox.log" 2>&1 &
window_manager=$!
# The window manager is up once it has named its check window on the root.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$window_manager" 2>/dev/null || break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "openbox did not start:" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=xcb
"$@"
status=$?
exit "$status"
