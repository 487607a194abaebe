#!/bin/sh
# Installs what is missing, builds, and starts the program from the repository
# root, which is its start directory (the settings file lives there).
#
# The converter: a real box is attached with --device PATH (or by setting
# PELMAR_COM1 … PELMAR_COM4 yourself). Otherwise the software converter
# kt9modem is started on a pseudo-terminal and all four ports point at it; it
# uses the sound card when there is one and runs its demo otherwise, shows its
# front panel (level, waterfall, tuning and state) beside the program, keeps
# every received picture in PELMAR_PICTURES (default: received/) and sends the
# call sign of the program's settings file as an FSK ID after every picture.
# Without a display the same session runs as a guided demo on a virtual
# display (scripts/demo.sh) and leaves its results in demo-output/.
# PELMAR_JOBS (or CMAKE_BUILD_PARALLEL_LEVEL) sets the build's parallel jobs.
set -eu
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=${PELMAR_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}}
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$jobs" --target pelmar kt9modem

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set);"
    echo "run.sh: running the guided demo with the software converter on a virtual display instead"
    exec ./scripts/demo.sh
fi

. ./scripts/converter.sh
. ./scripts/launch.sh
PELMAR_PICTURES=${PELMAR_PICTURES:-$(pwd)/received}
launch_program ./build/pelmar "$@"
