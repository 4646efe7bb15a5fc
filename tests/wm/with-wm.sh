#!/bin/sh
# Runs a command on a private X server (Xvfb, 1280x800) under a real window
# manager (openbox) whose work area leaves a 40-pixel strip at the bottom, as
# a taskbar would. Used by the tests that look at frames, titles and keyboard
# use, the install check and the screenshot script.
#   with-wm.sh COMMAND [ARGS...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "with-wm.sh: $tool is missing (debian-packages-test.txt)" >&2; exit 1; }
done
work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
i=0
until [ -s "$work/display" ]; do
  i=$((i + 1)); [ $i -le 200 ] || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
openbox --sm-disable --config-file "$here/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
wm=$!
i=0
until xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; do
  i=$((i + 1)); [ $i -le 200 ] || { cat "$work/openbox.log" >&2; exit 1; }
  sleep 0.05
done
export QT_QPA_PLATFORM=xcb
set +e
"$@"
rc=$?
exit $rc
