#!/usr/bin/env bash
# Installs with apt-get whatever the build, the program or the tests need and is missing.
# Usage: scripts/pakete.sh [programm|paket|test]
set -euo pipefail
art=${1:-programm}
pakete=(build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-private-dev qt6-translations-l10n libgl-dev
    portaudio19-dev libasound2-dev libmpg123-dev libsndfile1-dev libsoxr-dev libebur128-dev lame)
# The Debian package: its manual pages (help2man under a German locale), its checks.
if [ "$art" = paket ] || [ "$art" = test ]; then
    pakete+=(dpkg-dev help2man locales appstream desktop-file-utils)
fi
if [ "$art" = test ]; then
    pakete+=(googletest libgtest-dev sox ffmpeg sndfile-programs flac
        pipewire pipewire-bin pipewire-pulse wireplumber pulseaudio-utils libasound2-plugins dbus
        xvfb x11-xkb-utils x11-utils xdotool openbox at-spi2-core python3-pyatspi fonts-dejavu-core
        orca speech-dispatcher espeak-ng locales clang clang-format)
fi
fehlend=()
for p in "${pakete[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || fehlend+=("$p")
done
[ ${#fehlend[@]} -eq 0 ] && exit 0
echo "Installiere: ${fehlend[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq </dev/null
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${fehlend[@]}" </dev/null
