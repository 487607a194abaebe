#!/bin/sh
# Installs what is missing, builds everything with warnings as errors and runs
# every test. Exits non-zero on any failure.
set -eu
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DPELMAR_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
