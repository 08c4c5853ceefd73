#!/usr/bin/env bash
# Builds the record reader's fuzz target with clang and libFuzzer and runs it
# for a bounded time (FUZZ_SECONDS, 20 by default). The reader needs only
# QtCore, so it is built here from its own source, instrumented.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/build/fuzz}
mkdir -p "$out/corpus"
clang++-14 -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -I"$root/src" $(pkg-config --cflags Qt6Core) \
  "$here/fuzz_records.cpp" "$root/src/persistence/records.cpp" \
  $(pkg-config --libs Qt6Core) -o "$out/fuzz_records"
ASAN_OPTIONS=detect_leaks=0 "$out/fuzz_records" -max_total_time="${FUZZ_SECONDS:-20}" \
  -max_len=4096 -artifact_prefix="$out/" "$out/corpus" "$here/seeds"
