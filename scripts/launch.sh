# The program with its converter, as run.sh and the installed launcher start
# it (sourced after converter.sh):
#   launch_program PROGRAM [--device PATH] [program arguments…]
# With --device all four ports point at that device; with PELMAR_COM1 …
# PELMAR_COM4 set the ports are taken as they are. Otherwise the software
# converter is started on a pseudo-terminal, on the sound card when there is
# one and with its demo otherwise, and keeps every received picture in
# $PELMAR_PICTURES and sends the settings file's call sign as an FSK ID.

launch_program() {
    program=$1
    shift
    if [ "${1:-}" = "--device" ]; then
        [ -n "${2:-}" ] || { echo "$converter_user: --device needs a path, e.g. --device /dev/ttyUSB0" >&2; exit 2; }
        for n in 1 2 3 4; do export "PELMAR_COM$n=$2"; done
        shift 2
        exec "$program" "$@"
    fi
    if [ -n "${PELMAR_COM1:-}${PELMAR_COM2:-}${PELMAR_COM3:-}${PELMAR_COM4:-}" ]; then
        exec "$program" "$@"
    fi
    trap stop_converter EXIT
    trap 'exit 130' INT TERM
    start_converter "$(sound_or_demo)" --save-dir "$PELMAR_PICTURES" --fsk-id-from "$(pwd)/PELMAR.KT9"
    echo "$converter_user: received pictures are kept in $PELMAR_PICTURES"
    "$program" "$@"
}
