#!/usr/bin/env bash
# A year's report of 20 machines' journals against a bare C++ reader of the
# same files, by program, task, day and span: each run its own process, so
# that its peak memory is its own; the best time of three rounds. Then the
# report's text output against its CSV.
# Usage: bench/journal.sh [build directory]   (the files go to $TMPDIR, about 1 GB)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/journalbench" make "$work"
echo "$(find "$work" -name '*.csv' | wc -l) files, $(du -sm "$work" | cut -f1) MB"
best() { # the run with the least time of three
  for _ in 1 2 3; do "$build/bench/journalbench" "$@"; done | sort -n | head -1
}
for by in program task day span; do
  z=$(best zarn "$work" "$by")
  b=$(best bare "$work" "$by")
  echo "by $by: zarn $z"
  echo "by $by: bare $b"
  awk -v z="$z" -v b="$b" -v by="$by" 'BEGIN {
    split(z, zs, " "); split(b, bs, " ");
    printf "by %s: time %.2f x, peak memory %.2f x\n", by, zs[1] / bs[1], zs[8] / bs[8] }'
done
for by in task span; do
  echo "by $by output: $("$build/bench/journalbench" output "$work" "$by")"
done
