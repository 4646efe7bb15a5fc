#!/bin/sh
# Installs the built client into a temporary prefix, starts the installed
# program as a user without write access to it, under Xvfb and openbox, logs
# in with the keyboard alone (the demo account) and checks that the program
# kept its files in that user's folder and none in the installed one.
#   installed-login.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
home=$work/home
mkdir -p "$home"

# The check runs as "nobody" when started as root, otherwise as the caller
# (whose prefix is then made read-only).
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home"
  as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups --"
else
  chmod -R a-w "$prefix"
  as_user=""
fi

cat >"$work/session.sh" <<SESSION
#!/bin/sh
set -eu
export HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= XDG_CACHE_HOME= XDG_RUNTIME_DIR=
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
export LANG=C.UTF-8
$as_user env HOME="$home" "$prefix/bin/yanqiao" >"$work/client.log" 2>&1 &
client=\$!
fail() { echo "installed-login: \$*" >&2; kill \$client 2>/dev/null || true; cat "$work/client.log" >&2; exit 1; }
login=\$(timeout 30 xdotool search --sync --name '^用户登录\$' | head -n1) || fail "no login window"
# The window manager gives the new window the focus, and the window its phone field.
timeout 10 sh -c "until [ \"\\\$(xdotool getactivewindow 2>/dev/null)\" = \$login ]; do sleep 0.1; done" || fail "login window not active"
xdotool type --delay 20 13800138000
xdotool key Return
xdotool type --delay 20 123456
xdotool key Return
timeout 30 xdotool search --sync --name '^砚桥题库V1.0.0.1\$' >/dev/null || fail "no main window after the login"
kill \$client 2>/dev/null || true
wait \$client 2>/dev/null || true
SESSION
chmod 755 "$work/session.sh"
"$here/../wm/with-wm.sh" "$work/session.sh"

folder=$home/.local/share/yanqiao
for f in UserInfo.dll TKDB.db; do
  [ -f "$folder/$f" ] || { echo "installed-login: $f missing in $folder" >&2; ls -la "$folder" >&2 || true; exit 1; }
done
grep -q '^SAVE=0' "$folder/UserInfo.dll" || { echo "installed-login: unexpected UserInfo.dll" >&2; cat "$folder/UserInfo.dll" >&2; exit 1; }
if [ -e "$prefix/lib/yanqiao/UserInfo.dll" ] || [ -e "$prefix/lib/yanqiao/Config.dll" ]; then
  echo "installed-login: settings written into the installed folder" >&2
  exit 1
fi
echo "installed-login: logged in by keyboard; settings and bank in $folder"
