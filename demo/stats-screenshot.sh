#!/bin/sh
# Makes the README's picture of the statistics page: a copy of the built
# program folder whose bank gets four weeks of practice of the demo account
# (demo/make-history.py), started under Xvfb and openbox (tests/wm), the demo
# account logged in, 学习统计 opened, then the work area captured.
#   demo/stats-screenshot.sh [BUILD_DIR] [OUT.png]
# Needs the packages of debian-packages-test.txt (xdotool, imagemagick).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/stats-page.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/yanqiao" "$work/program"
rm -f "$work/program/UserInfo.dll" "$work/program/Config.dll" "$work/program/SMSOutbox.txt"
python3 "$root/demo/make-history.py" "$build/yanqiao/TKDB.db" "$work/program/TKDB.db"
rm -f "$work/program/TKDB.db-wal" "$work/program/TKDB.db-shm"
# The subject is chosen already, as after a first run.
{ printf '[SUBJECT]\r\nID=101\r\nNAME='; printf '计算机基础及MS Office应用' | iconv -f UTF-8 -t GBK; printf '\r\n'; } >"$work/program/Subject.dll"

cat >"$work/session.sh" <<SESSION
#!/bin/sh
set -eu
export LANG=C.UTF-8
"$work/program/yanqiao" >"$work/client.log" 2>&1 &
client=\$!
fail() { echo "stats-screenshot: \$*" >&2; kill \$client 2>/dev/null || true; cat "$work/client.log" >&2; exit 1; }
timeout 30 xdotool search --sync --name '^用户登录\$' >/dev/null || fail "no login window"
sleep 0.5
xdotool type --delay 20 13800138000; xdotool key Return
xdotool type --delay 20 123456; xdotool key Return
main=\$(timeout 30 xdotool search --sync --name '^砚桥题库V1.0.0.1\$' | head -n1) || fail "no main window"
# The whole work area, so that the charts have room.
xdotool windowmove \$main 0 0 windowsize \$main 1280 760
sleep 1
# 学习统计: the sixth button of the left column.
xdotool mousemove --window \$main 85 327 click 1
sleep 2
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
echo "stats-screenshot: $out"
