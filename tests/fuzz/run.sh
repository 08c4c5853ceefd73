#!/usr/bin/env bash
# Builds the fuzz targets of the record reader and of the journal reader with
# clang and libFuzzer and runs each for a bounded time (FUZZ_SECONDS, 20 by
# default). The readers need only QtCore (and the platform's folder handles),
# so they are built here from their own sources, instrumented.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/build/fuzz}
mkdir -p "$out/corpus" "$out/journalcorpus"
clang++-14 -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -I"$root/src" $(pkg-config --cflags Qt6Core) \
  "$here/fuzz_records.cpp" "$root/src/persistence/records.cpp" \
  $(pkg-config --libs Qt6Core) -o "$out/fuzz_records"
ASAN_OPTIONS=detect_leaks=0 "$out/fuzz_records" -max_total_time="${FUZZ_SECONDS:-20}" \
  -max_len=4096 -artifact_prefix="$out/" "$out/corpus" "$here/seeds"
clang++-14 -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -I"$root/src" $(pkg-config --cflags Qt6Core) \
  "$here/fuzz_journal.cpp" "$root/src/journal/journalreader.cpp" \
  "$root/src/journal/journalformat.cpp" "$root/src/platform/safefolder.cpp" \
  $(pkg-config --libs Qt6Core) -o "$out/fuzz_journal"
ASAN_OPTIONS=detect_leaks=0 "$out/fuzz_journal" -max_total_time="${FUZZ_SECONDS:-20}" \
  -max_len=4096 -artifact_prefix="$out/journal-" "$out/journalcorpus" "$here/journalseeds"
