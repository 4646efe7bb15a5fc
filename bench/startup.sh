#!/usr/bin/env bash
# Start time of the client to its mapped login window, against the one-dialog
# program, under Xvfb with a window manager: each run starts the program and
# waits for the window manager to list its window. Runs alternate between the
# two programs so both see the same machine. Prints medians and the ratio.
# Given an earlier client (a copy of an older build's program folder, with its
# bank), it runs in the same rotation and gets a line of its own, so a change
# is measured before and after on the same machine at the same time.
# Usage: bench/startup.sh BUILD_DIR [RUNS] [EARLIER_CLIENT]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-9}
earlier=${3:-}
if [ -n "$earlier" ]; then
  earlier=$(cd "$(dirname "$earlier")" && pwd)/$(basename "$earlier")
  [ -x "$earlier" ] || { echo "start time: $earlier is not a program"; exit 1; }
fi
for tool in Xvfb openbox xprop; do
  command -v $tool >/dev/null || { echo "start time: skipped ($tool missing; apt-get install xvfb openbox x11-utils)"; exit 0; }
done
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((90 + RANDOM % 9))
Xvfb $display -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display
for _ in $(seq 50); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
sleep 1
unset QT_QPA_PLATFORM
# The single-copy lock lies in the temporary folder (where the session has no
# runtime folder): one of this run's own, so that a client running elsewhere on
# the machine does not count as a running copy.
export TMPDIR=$work
login="用户登录"

# Milliseconds from start to the first new entry in the window manager's
# list. The spy's lines arrive as X property events through a pipe, so the
# wait blocks on the event instead of polling (which would load a core).
time_to_window() {
  local want=$1
  shift
  local fifo=$work/spy.fifo
  rm -f "$fifo"
  mkfifo "$fifo"
  xprop -root -spy _NET_CLIENT_LIST > "$fifo" 2>/dev/null &
  local spypid=$!
  exec 3< "$fifo"
  local line
  read -r -t 5 line <&3 || true # the list as it is now
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  local pid=$!
  read -r -t 20 line <&3 || true # the list with the new window
  t1=$(date +%s%N)
  sleep 0.3
  # The window timed must be the one meant: a copy of the client running
  # elsewhere would show the "already running" box instead.
  local title
  title=$(xprop -id "${line##* }" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p')
  [ -z "$want" ] || [ "$title" = "$want" ] || echo "start time: the window shown was \"$title\", not \"$want\"" >&2
  local rss cpu
  rss=$(awk '/VmRSS/ {printf "%.0f", $2/1024}' /proc/$pid/status 2>/dev/null || echo 0)
  # Processor time of all its threads so far (start, window, first paint):
  # unlike the wall time it hardly moves when other work shares the machine.
  cpu=$(cat /proc/$pid/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s / 1e6}')
  kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
  kill $spypid 2>/dev/null; wait $spypid 2>/dev/null || true
  exec 3<&-
  echo "$(( (t1 - t0) / 1000000 )) $rss ${cpu:-0}"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
client=() minimal=() crss=() mrss=() older=() orss=() ccpu=() mcpu=() ocpu=()
for i in $(seq "$runs"); do
  read -r t r u < <(cd "$build/yanqiao" && time_to_window "$login" ./yanqiao); client+=("$t"); crss+=("$r"); ccpu+=("$u")
  read -r t r u < <(time_to_window "" "$build/bench/bench_mindialog"); minimal+=("$t"); mrss+=("$r"); mcpu+=("$u")
  if [ -n "$earlier" ]; then
    read -r t r u < <(cd "$(dirname "$earlier")" && time_to_window "$login" "./$(basename "$earlier")"); older+=("$t"); orss+=("$r"); ocpu+=("$u")
  fi
done
c=$(printf '%s\n' "${client[@]}" | median)
m=$(printf '%s\n' "${minimal[@]}" | median)
cr=$(printf '%s\n' "${crss[@]}" | median)
mr=$(printf '%s\n' "${mrss[@]}" | median)
printf '%-44s %-34s | baseline %-30s | goal %s\n' "start to login window mapped (median)" "$c ms" \
  "$m ms one-dialog program ($(awk -v a="$c" -v b="$m" 'BEGIN{printf "%.2f", a/b}') x)" "<= 500 ms, <= 1.3 x"
printf '%-44s %-34s | baseline %-30s | goal %s\n' "resident memory, login window (own process)" "$cr MB" \
  "$mr MB one-dialog program" "-"
cc=$(printf '%s\n' "${ccpu[@]}" | median)
mc=$(printf '%s\n' "${mcpu[@]}" | median)
printf '%-44s %-34s | baseline %-30s | goal %s\n' "processor time, start to 0.3 s after (median)" "$cc ms" \
  "$mc ms one-dialog program ($(awk -v a="$cc" -v b="$mc" 'BEGIN{printf "%.2f", a/b}') x)" "-"
if [ -n "$earlier" ]; then
  o=$(printf '%s\n' "${older[@]}" | median)
  orr=$(printf '%s\n' "${orss[@]}" | median)
  oc=$(printf '%s\n' "${ocpu[@]}" | median)
  printf '%-44s %-34s | baseline %-30s | goal %s\n' "earlier client, same runs (median)" "$o ms, $orr MB, $oc ms processor" \
    "$m ms one-dialog program ($(awk -v a="$o" -v b="$m" 'BEGIN{printf "%.2f", a/b}') x)" "-"
fi
