#!/bin/sh
# The guided demo as run.sh runs it on a machine without a display, into a
# fresh directory; then the files it promises are checked.
# Usage: guided-demo.sh BUILD_DIR (where pelmar and kt9modem are)
set -eu
build=$(cd "$1" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/pelmar-demo.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() { echo "guided demo: $*" >&2; exit 1; }

env -u DISPLAY -u WAYLAND_DISPLAY PELMAR_BUILD_DIR="$build" PELMAR_DEMO_OUTPUT="$out" PELMAR_DEMO_SPEED=6 \
    "$(dirname "$0")/../../scripts/demo.sh" || fail "the demo failed"

[ "$(stat -c %s "$out/received.bmp")" -eq 262198 ] || fail "received.bmp is no 341 x 256 bitmap"
[ -s "$out/screenshot.png" ] || fail "no screenshot"
[ "$(stat -c %s "$out/session/PELMAR.KT9")" -eq 374 ] || fail "no settings file in the start directory"
grep -q "picture end" "$out/kt9modem.log" || fail "no picture arrived"
grep -q "transmission complete: 256 lines" "$out/kt9modem.log" || fail "the transmission did not complete"
grep -q "program shut the box down" "$out/kt9modem.log" || fail "the program did not quit in order"
decoded=$("$build/kt9modem" decode "$out/transmitted-0001.wav" "$out/aired.bmp") || fail "the transmission does not decode"
# The call sign confirmed in the start-up dialog follows the picture as its FSK ID.
[ "$decoded" = "Martin 1, 256 lines, from DL0DEMO" ] || fail "the transmission decodes as: $decoded"
echo "guided demo: all its files are there and the transmission decodes"
