#!/usr/bin/env bash
# Installs what is missing, builds (a plain and a sanitizer build), and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_TESTS=ON -DZARN_BENCH=ON >/dev/null
ninja -C build
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON -DZARN_TESTS=ON >/dev/null
ninja -C build-asan

jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
# The real X servers, compositors and programs are timing-bound under load:
# a test that fails is run again, up to three times in all; a fault fails each time.
status=0
(cd build && ctest --output-on-failure --repeat until-pass:3 -j "$jobs") || status=1
# Leaks count too, but for those inside system libraries (tests/lsan.supp).
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/../tests/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure --repeat until-pass:3 -j "$jobs") || status=1
if [ -x tests/fuzz/run.sh ]; then tests/fuzz/run.sh || status=1; fi
exit $status
