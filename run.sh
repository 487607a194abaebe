#!/bin/sh
# Installs what is missing, builds, and starts the program from the repository
# root, which is its start directory (the settings file lives there).
#
# The converter: a real box is attached with --device PATH (or by setting
# PELMAR_COM1 … PELMAR_COM4 yourself). Otherwise the software converter
# kt9modem is started on a pseudo-terminal and all four ports point at it; it
# uses the sound card when there is one and runs its demo otherwise, and sends
# the call sign of the program's settings file as an FSK ID after every picture.
# Without a display the same session runs as a guided demo on a virtual
# display (scripts/demo.sh) and leaves its results in demo-output/.
set -eu
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target pelmar kt9modem

device=""
if [ "${1:-}" = "--device" ]; then
    [ -n "${2:-}" ] || { echo "run.sh: --device needs a path, e.g. --device /dev/ttyUSB0" >&2; exit 2; }
    device=$2
    shift 2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set);"
    echo "run.sh: running the guided demo with the software converter on a virtual display instead"
    exec ./scripts/demo.sh
fi

if [ -n "$device" ]; then
    for n in 1 2 3 4; do export "PELMAR_COM$n=$device"; done
    exec ./build/pelmar "$@"
fi

if [ -n "${PELMAR_COM1:-}${PELMAR_COM2:-}${PELMAR_COM3:-}${PELMAR_COM4:-}" ]; then
    exec ./build/pelmar "$@"
fi

. ./scripts/converter.sh
trap stop_converter EXIT
trap 'exit 130' INT TERM
start_converter "$(sound_or_demo)" --fsk-id-from "$(pwd)/PELMAR.KT9"
./build/pelmar "$@"
