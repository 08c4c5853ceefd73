#!/usr/bin/env bash
# CPU time of the whole tick of the real program at a 20 ms interval, against
# pacedsample, a bare C loop taking the raw sample at the same pace, on a
# private X server with openbox and an xterm active: the program minimised
# and restored, and with the xterm's title 10 bytes and 64 KiB long. CPU is
# the sum over the process's threads of the time on a processor
# (/proc/PID/task/*/schedstat) over as many seconds for each, one after the
# other. Each round measures every case once, so a machine busy with other
# work shows as rounds that differ.
# Usage: bench/tick.sh [build directory] [rounds] [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
seconds=${3:-10}
interval=20
ticks=$(( seconds * 1000 / interval ))
work=$(mktemp -d)
pids=()
cleanup() { # the last started first, the server last
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
n=$(( 200 + RANDOM % 300 ))
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$(( n + 1 )); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
while [ ! -e /tmp/.X11-unix/X$n ]; do sleep 0.1; done
openbox --sm-disable --startup "xprop -root -f ZARN_READY 32c -set ZARN_READY 1" >/dev/null 2>&1 &
pids+=($!)
until xprop -root ZARN_READY 2>/dev/null | grep -q '= 1'; do sleep 0.1; done

short="zarn bench" # 10 bytes
long=$(head -c 65536 /dev/zero | tr '\0' 'x')
xterm -T "$short" -e sleep 3600 &
pids+=($!)
until term=$(xdotool search --name "^$short\$" 2>/dev/null); do sleep 0.1; done
activate() {
  until [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; do
    xdotool windowactivate "$1" 2>/dev/null || true
    sleep 0.2
  done
}
title() { xprop -id "$term" -f _NET_WM_NAME 8u -set _NET_WM_NAME "$1"; }
activate "$term"

cpuns() { # the process's time on a processor so far, in ns
  local total=0 t
  for t in /proc/"$1"/task/*/schedstat; do total=$(( total + $(cut -d' ' -f1 "$t") )); done
  echo "$total"
}
pertick() { # µs of CPU a tick over the next seconds
  local before after
  before=$(cpuns "$1")
  sleep "$seconds"
  after=$(cpuns "$1")
  awk -v d=$(( after - before )) -v n="$ticks" 'BEGIN { printf "%.0f", d / 1000 / n }'
}
yardstick() {
  "$build/bench/pacedsample" $(( seconds + 4 )) "$interval" >/dev/null &
  local p=$!
  sleep 1
  pertick "$p"
  wait "$p"
}

# An autosave every 10 minutes: at the default (0) every tick that credits
# time writes the autosave file, and the file system's cost would swamp the tick.
mkdir -p "$work/win"
printf '[autosave]\nautosavetime=10\n' > "$work/win/zarn.ini"
ZARN_WINDIR="$work/win" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
  ZARN_TICK_MS=$interval ZARN_SPLASH_MS=10 "$build/zarn" &
zarn=$!
pids+=("$zarn")
main=
until [ -n "$main" ]; do
  sleep 0.2
  for w in $(xdotool search --all --pid "$zarn" --name '^Zarn$' 2>/dev/null); do
    xprop -id "$w" WM_STATE | grep -q Iconic && main=$w
  done
done
activate "$term"
sleep 2

echo "µs of CPU a tick, ${ticks} ticks of ${interval} ms each; rounds side by side"
for r in $(seq 1 "$rounds"); do
  title "$short"
  y=$(yardstick)
  m=$(pertick "$zarn")
  title "$long"
  sleep 0.5
  yl=$(yardstick)
  ml=$(pertick "$zarn")
  title "$short"
  xdotool windowmap "$main"
  sleep 0.5
  activate "$term"
  sleep 0.5
  rs=$(pertick "$zarn")
  xdotool windowminimize "$main"
  activate "$term"
  sleep 0.5
  awk -v r="$r" -v y="$y" -v m="$m" -v yl="$yl" -v ml="$ml" -v rs="$rs" 'BEGIN {
    printf "round %d: yardstick %d (64 KiB title: %d); minimised %d = %.2fx; restored %d = %.2fx; minimised with a 64 KiB title %d = %.2fx its 10-byte title\n",
      r, y, yl, m, m / y, rs, rs / y, ml, ml / m }'
done
kill -TERM "$zarn"
wait "$zarn" 2>/dev/null || true
