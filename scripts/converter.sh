# Shell functions that start the software converter on a pseudo-terminal and
# point the program's four ports at it. Sourced by run.sh, demo.sh and the
# installed launcher; kt9modem is $KT9MODEM, else PELMAR_BUILD_DIR/kt9modem
# (default: build/kt9modem).

converter_dir=""
converter_pid=""
converter_user=${0##*/}

# --sound when the machine has a playback and a capture device, else --demo.
sound_or_demo() {
    if ls /dev/snd/pcmC*D*p >/dev/null 2>&1 && ls /dev/snd/pcmC*D*c >/dev/null 2>&1; then
        echo --sound
    else
        echo --demo
    fi
}

# --panel when there is a display to show the converter's front panel on.
panel_if_display() {
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        echo --panel
    fi
}

# start_converter [kt9modem serve options…]: waits until the link exists.
start_converter() {
    converter_dir=$(mktemp -d "${TMPDIR:-/tmp}/pelmar-kt9.XXXXXX")
    link="$converter_dir/link"
    # shellcheck disable=SC2046
    "${KT9MODEM:-${PELMAR_BUILD_DIR:-build}/kt9modem}" serve --link "$link" $(panel_if_display) "$@" \
        >"$converter_dir/kt9modem.log" 2>&1 &
    converter_pid=$!
    tries=0
    while [ ! -e "$link" ]; do
        if ! kill -0 "$converter_pid" 2>/dev/null; then
            echo "$converter_user: the software converter did not start:" >&2
            cat "$converter_dir/kt9modem.log" >&2
            exit 1
        fi
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || { echo "$converter_user: the software converter did not open its link" >&2; exit 1; }
        sleep 0.1
    done
    for n in 1 2 3 4; do export "PELMAR_COM$n=$link"; done
    echo "$converter_user: software converter on $link ($*); log in $converter_dir/kt9modem.log"
}

stop_converter() {
    if [ -n "$converter_pid" ]; then
        kill "$converter_pid" 2>/dev/null || true
        wait "$converter_pid" 2>/dev/null || true
        converter_pid=""
    fi
    [ -z "$converter_dir" ] || rm -rf "$converter_dir"
}
