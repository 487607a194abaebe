#!/bin/sh
# Installs the Debian packages that building, testing and running need.
# Only missing packages are installed, so a second run takes seconds.
set -eu

PACKAGES="
cmake g++ make pkg-config ninja-build dpkg-dev
qt6-base-dev qt6-serialport-dev qt6-translations-l10n
libgtest-dev googletest libgmock-dev libbenchmark-dev
libsndfile1-dev portaudio19-dev libliquid-dev libhamlib-dev libhamlib-utils
fonts-dejavu-core
xvfb xauth x11-apps x11-utils xdotool imagemagick socat openbox
clang libclang-rt-14-dev
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: missing packages:$missing; run this script as root" >&2
    exit 1
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
# shellcheck disable=SC2086
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
