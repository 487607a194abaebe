#!/bin/sh
# Installs what is missing, builds, and starts the program from the repository
# root, which is its start directory (the settings file lives there).
set -eu
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
exec ./build/pelmar "$@"
