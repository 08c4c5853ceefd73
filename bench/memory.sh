#!/usr/bin/env bash
# Resident memory of the idle program showing 255 entries against a bare Qt
# window holding the same table, both on a private X server.
# Usage: bench/memory.sh [build directory]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
display=:$(( 200 + RANDOM % 300 ))
Xvfb "$display" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display

mkdir -p "$work/win"
today=$(( ( $(date +%s) / 86400 ) + 25569 ))
printf '[database]\ndaystokeep=30\nmintime=0\n[autosave]\nnewlogfile=%s\n' "$today" > "$work/win/zarn.ini"
{
  printf '"start date","start time","path\\program","main task title","child window","minutes","startcode"\r\n'
  for i in $(seq 1 255); do
    printf '"20261222","10:45","/usr/lib/program%d/bin/tool","Document %d - Editor","",%d,"20261222%04d"\r\n' \
      "$i" "$i" "$i" "$i"
  done
} > "$work/win/zarn.log"

rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

ZARN_WINDIR="$work/win" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
  ZARN_SPLASH_MS=10 "$build/zarn" &
zarn=$!
"$build/bench/barewindow" &
bare=$!
sleep 4
xdotool search --pid "$zarn" --name '^Zarn$' | while read -r w; do xdotool windowmap "$w"; done
sleep 2
echo "zarn ($(grep -c '^"2026' "$work/win/zarn.log") entries, idle): $(rss $zarn) KiB"
echo "bare Qt table window:     $(rss $bare) KiB"
kill -TERM "$zarn" "$bare"
wait "$zarn" "$bare" 2>/dev/null || true
