# Shell functions for a virtual display with a window manager, sourced by the
# guided demo and the soak script.

display_pid=""
display_wm_pid=""

# start_display: starts Xvfb on a display number it picks itself (no probing,
# so two scripts cannot race for one) and openbox on it; exports DISPLAY once
# both answer. Returns non-zero when either does not come up in ten seconds.
start_display() {
    display_fifo=$(mktemp -u "${TMPDIR:-/tmp}/pelmar-display.XXXXXX")
    mkfifo "$display_fifo"
    # -noreset: by default the server starts over whenever its last client leaves,
    # and a client that connects meanwhile (openbox, beside the probe below) is refused.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_fifo" >/dev/null 2>&1 &
    display_pid=$!
    # Xvfb writes the number once it accepts clients; the read waits for that.
    number=$(timeout 10 head -n 1 "$display_fifo" || true)
    rm -f "$display_fifo"
    [ -n "$number" ] || return 1
    DISPLAY=":$number"
    export DISPLAY
    openbox >/dev/null 2>&1 &
    display_wm_pid=$!
    # Until a window manager runs, nobody answers for the desktops.
    tries=0
    until xdotool get_num_desktops >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || return 1
        sleep 0.1
    done
}

stop_display() {
    [ -z "$display_wm_pid" ] || kill "$display_wm_pid" 2>/dev/null || true
    [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true
    display_wm_pid=""
    display_pid=""
}
