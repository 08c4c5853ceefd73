#!/usr/bin/env bash
# The system calls of a tick's journal write, counted by strace over 100000
# ticks of BM_journal_tick, against the bare write(2) of the same lines
# (BM_journal_barewrite): calls a tick of each kind that touches a file.
set -euo pipefail
build=${1:-build}
n=100000
for bench in BM_journal_tick BM_journal_barewrite; do
  out=$(mktemp)
  strace -f -c -o "$out" "$build/bench/zarnbench" --benchmark_filter="^$bench/iterations:$n\$" >/dev/null
  echo "$bench, per tick:"
  awk -v n=$n '$NF ~ /^(write|writev|pwrite64|openat|open|stat|fstat|newfstatat|statx|lstat|rename|renameat|renameat2|fsync|fdatasync|read|pread64|lseek|close)$/ {
      calls = ($4 ~ /^[0-9]+$/) ? $4 : $3; printf "  %-11s %.4f\n", $NF, calls / n }' "$out"
  rm -f "$out"
done
