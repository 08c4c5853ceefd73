#!/usr/bin/env bash
# A year's report of 20 machines' journals against a bare C++ reader of the
# same files, by program, task, day and span: each run its own process, so
# that its peak memory is its own; the best time of three rounds. Then the
# report by project (and by tag) with 50 rules against the same by task, and
# the report's text output against its CSV.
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
t=$(best zarn "$work" task)
for by in project tag; do
  p=$(best zarn "$work" "$by")
  echo "by $by, 50 rules: zarn $p"
  awk -v p="$p" -v t="$t" -v by="$by" 'BEGIN {
    split(p, ps, " "); split(t, ts, " ");
    printf "by %s against by task: time %.2f x (%d against %d ms)\n", by, ps[1] / ts[1], ps[1], ts[1] }'
done
for by in task span; do
  echo "by $by output: $("$build/bench/journalbench" output "$work" "$by")"
done
