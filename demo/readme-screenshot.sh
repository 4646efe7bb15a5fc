#!/bin/sh
# Makes the README's picture of the exam window from the demo bank: a copy of
# the built program folder, started under Xvfb and openbox (tests/wm), the
# demo account logged in, the first topic paper of 计算机基础及MS Office应用
# opened, the first question answered and the second shown by key, then the
# work area captured.
#   demo/readme-screenshot.sh [BUILD_DIR] [OUT.png]
# Needs the packages of debian-packages-test.txt (xdotool, imagemagick).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/exam-window.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/yanqiao" "$work/program"
rm -f "$work/program/UserInfo.dll" "$work/program/Config.dll" "$work/program/SMSOutbox.txt"
# The subject is chosen already, as after a first run.
{ printf '[SUBJECT]\r\nID=101\r\nNAME='; printf '计算机基础及MS Office应用' | iconv -f UTF-8 -t GBK; printf '\r\n'; } >"$work/program/Subject.dll"

cat >"$work/session.sh" <<SESSION
#!/bin/sh
set -eu
export LANG=C.UTF-8
"$work/program/yanqiao" >"$work/client.log" 2>&1 &
client=\$!
fail() { echo "readme-screenshot: \$*" >&2; kill \$client 2>/dev/null || true; cat "$work/client.log" >&2; exit 1; }
timeout 30 xdotool search --sync --name '^用户登录\$' >/dev/null || fail "no login window"
sleep 0.5
xdotool type --delay 20 13800138000; xdotool key Return
xdotool type --delay 20 123456; xdotool key Return
main=\$(timeout 30 xdotool search --sync --name '^砚桥题库V1.0.0.1\$' | head -n1) || fail "no main window"
sleep 1
# The first paper of the list: a double-click on its row.
xdotool mousemove --window \$main 300 152 click --repeat 2 --delay 80 1
timeout 30 xdotool search --sync --name '试卷：' >/dev/null || fail "no exam window"
sleep 2
xdotool key b
xdotool key Right
xdotool mousemove 1279 799
sleep 1
import -window root -crop 1280x760+0+0 +repage "$work/shot.png"
kill \$client 2>/dev/null || true
wait \$client 2>/dev/null || true
SESSION
chmod 755 "$work/session.sh"
"$root/tests/wm/with-wm.sh" "$work/session.sh"
mkdir -p "$(dirname "$out")"
# Palette PNG: small enough to keep in the repository.
convert "$work/shot.png" -colors 256 -strip "$out"
echo "readme-screenshot: $out"
