#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zarn.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# The tests and benchmarks need packages of their own, which ./test.sh installs.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_TESTS=OFF -DZARN_BENCH=OFF >/dev/null
ninja -C build zarn
exec build/zarn "$@"
