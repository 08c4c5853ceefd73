#!/usr/bin/env bash
# CPU time of the whole tick of the real program at a 20 ms interval, against
# pacedsample, a bare C loop taking the raw sample at the same pace, on a
# private X server with openbox and an xterm active: the program minimised
# and restored, with the xterm's title 10 bytes and 64 KiB long, and with a
# title that changes at the tick's pace (pacedtitle), so that every tick
# makes a new task in a full database, minimised and restored. Then the
# blink, suspended and minimised, against pacedblink, a bare C loop swapping
# two prepared icons at the blink's pace: CPU and wake-ups a minute. The away
# rule is off (ZARN_AWAY_MS=0): every tick is credited, as while the user is
# at the keyboard, where with the rule on and no input the new tasks would
# wait for the user's return. CPU is the sum over the process's threads of
# the time on a processor, and wake-ups the times they were put on one
# (/proc/PID/task/*/schedstat), over as many seconds for each case, one after
# the other. Each round measures every case once, so a machine busy with
# other work shows as rounds that differ.
# Usage: bench/tick.sh [build directory] [rounds] [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
seconds=${3:-10}
interval=20
blinkinterval=500 # the suspension's pace
ticks=$(( seconds * 1000 / interval ))
. "$(dirname "$0")/privatex.sh"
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

sched() { # the process's time on a processor so far in ns, and the times it was put on one
  local cpu=0 runs=0 t c r
  for t in /proc/"$1"/task/*/schedstat; do
    read -r c _ r < "$t" || continue
    cpu=$(( cpu + c ))
    runs=$(( runs + r ))
  done
  echo "$cpu $runs"
}
spent() { # ns on a processor and wake-ups over the next seconds
  local before after
  before=$(sched "$1")
  sleep "$seconds"
  after=$(sched "$1")
  echo "$(( ${after% *} - ${before% *} )) $(( ${after#* } - ${before#* } ))"
}
pertick() { # µs of CPU a tick over the next seconds
  local ns
  read -r ns _ <<< "$(spent "$1")"
  awk -v d="$ns" -v n="$ticks" 'BEGIN { printf "%.0f", d / 1000 / n }'
}
perminute() { # ms of CPU and wake-ups a minute over the next seconds
  local ns runs
  read -r ns runs <<< "$(spent "$1")"
  awk -v d="$ns" -v w="$runs" -v s="$seconds" 'BEGIN { printf "%.1f %.0f", d / 1e6 * 60 / s, w * 60 / s }'
}
alongside() { # a bare C yardstick run at a pace, measured by pertick or perminute
  "$build/bench/$1" $(( seconds + 4 )) "$2" >/dev/null &
  local p=$!
  sleep 1
  "$3" "$p"
  wait "$p"
}
state() { xprop -id "$main" WM_STATE 2>/dev/null | grep -q "state: $1"; }
restore() { # asked again until the window manager has done it
  until state Normal; do
    xdotool windowmap "$main"
    sleep 0.2
  done
  sleep 0.3
}
minimise() {
  until state Iconic; do
    xdotool windowminimize "$main"
    sleep 0.2
  done
  activate "$term"
  sleep 0.5
}
togglesuspend() { # Ctrl+U in the main window, minimised again after
  restore
  activate "$main"
  xdotool key ctrl+u
  minimise
}

# An autosave every 10 minutes: at the default (0) every tick that credits
# time writes the autosave file, and the file system's cost would swamp the tick.
mkdir -p "$work/win"
printf '[autosave]\nautosavetime=10\n' > "$work/win/zarn.ini"
ZARN_AWAY_MS=0 ZARN_WINDIR="$work/win" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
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

echo "µs of CPU a tick, ${ticks} ticks of ${interval} ms each; ms of CPU and wake-ups a minute of the blink; rounds side by side"
for r in $(seq 1 "$rounds"); do
  title "$short"
  y=$(alongside pacedsample "$interval" pertick)
  m=$(pertick "$zarn")
  title "$long"
  sleep 0.5
  yl=$(alongside pacedsample "$interval" pertick)
  ml=$(pertick "$zarn")
  title "$short"
  restore
  activate "$term"
  sleep 0.5
  rs=$(pertick "$zarn")
  minimise

  # A new title at the tick's pace: a tick sees one it has not seen (now and
  # then two, or none where the two clocks' phases meet). The first round
  # fills the database first, so that each new task takes the place of the
  # oldest, as in a database in use.
  warm=$(( r == 1 ? 7 : 1 ))
  "$build/bench/pacedtitle" "$term" $(( warm + 2 * seconds + 5 )) "$interval" &
  changer=$!
  pids+=("$changer")
  sleep "$warm"
  nm=$(pertick "$zarn")
  restore
  activate "$term"
  sleep 0.5
  nr=$(pertick "$zarn")
  minimise
  kill "$changer" 2>/dev/null || true
  wait "$changer" 2>/dev/null || true
  unset 'pids[${#pids[@]}-1]'
  title "$short"

  togglesuspend
  sleep 1
  read -r bc bw <<< "$(perminute "$zarn")"
  read -r yc yw <<< "$(alongside pacedblink "$blinkinterval" perminute)"
  togglesuspend
  sleep 0.5
  awk -v r="$r" -v y="$y" -v m="$m" -v yl="$yl" -v ml="$ml" -v rs="$rs" -v nm="$nm" -v nr="$nr" \
      -v bc="$bc" -v bw="$bw" -v yc="$yc" -v yw="$yw" 'BEGIN {
    printf "round %d: yardstick %d (64 KiB title: %d); minimised %d = %.2fx; restored %d = %.2fx; minimised with a 64 KiB title %d = %.2fx its 10-byte title\n",
      r, y, yl, m, m / y, rs, rs / y, ml, ml / m
    printf "  a new task every tick: minimised %d = %.2fx, restored %d = %.2fx\n", nm, nm / y, nr, nr / y
    printf "  the blink, suspended and minimised: %.1f ms CPU and %d wake-ups a minute against %.1f ms and %d: %.2fx the CPU\n",
      bc, bw, yc, yw, bc / yc }'
done
kill -TERM "$zarn"
wait "$zarn" 2>/dev/null || true
