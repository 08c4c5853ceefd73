#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zarn.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build zarn
exec build/zarn "$@"
