#!/usr/bin/env bash
# zarn --status against the running program, each answer a new process from
# its start to its end, against a bare gdbus call of the same GetAll in the
# same run: the program on a private X server (Xvfb) and a private session bus.
# Usage: bench/status.sh [build directory] [calls]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
calls=${2:-100}
. "$(dirname "$0")/privatex.sh"
dbus-daemon --session --nofork --address="unix:path=$work/bus" >/dev/null 2>&1 &
pids+=($!)
while [ ! -S "$work/bus" ]; do sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
export ZARN_WINDIR=$work/win XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config ZARN_SPLASH_MS=50
"$build/zarn" >/dev/null 2>&1 &
pids+=($!)
until "$build/zarn" --status >/dev/null 2>&1; do sleep 0.1; done
# Milliseconds a call, the mean of calls in a row, and the slowest.
measure() {
  local total=0 worst=0 start end ms
  for ((i = 0; i < calls; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000 ))
    total=$(( total + ms ))
    (( ms > worst )) && worst=$ms
  done
  printf '%.1f ms a call, the slowest %.1f ms' "$(echo "$total / $calls / 1000" | bc -l)" \
    "$(echo "$worst / 1000" | bc -l)"
}
echo "zarn --status:           $(measure "$build/zarn" --status)"
echo "zarn --status waybar:    $(measure "$build/zarn" --status --format waybar)"
echo "gdbus call (yardstick):  $(measure gdbus call --session --dest org.zarn.Zarn \
  --object-path /org/zarn/Zarn --method org.freedesktop.DBus.Properties.GetAll org.zarn.Tracker1)"
