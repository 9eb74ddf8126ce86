#!/usr/bin/env bash
# The Debian package.
#   scripts/paket.sh                  builds build-paket/paket/sonabel_<version>_<arch>.deb
#                                     (optimised, without the tests)
#   scripts/paket.sh pruefen [BUILD]  packs the already built folder BUILD (default: build),
#                                     unpacks the package into a throw-away root, runs programs
#                                     from there and validates its metadata
# The unpacked programs find their data as installed ones do: share/sonabel/ beside their bin/.
set -euo pipefail
cd "$(dirname "$0")/.."
art=${1:-bauen}

paket_bauen() {
    local build=$1
    rm -f "$build"/paket/sonabel_*.deb
    (cd "$build" && cpack -G DEB >paket/cpack.log 2>&1) || { cat "$build/paket/cpack.log" >&2; return 1; }
    ls "$build"/paket/sonabel_*.deb
}

if [ "$art" = bauen ]; then
    scripts/pakete.sh paket
    cmake -S . -B build-paket -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONABEL_TESTS=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
    cmake --build build-paket -j "$(nproc)"
    paket_bauen build-paket
    exit 0
fi
[ "$art" = pruefen ] || { echo "Aufruf: scripts/paket.sh [pruefen [BUILD]]" >&2; exit 2; }
build=${2:-build}

fehler=0
falsch() { echo "Paket: $*" >&2; fehler=1; }

deb=$(paket_bauen "$build")
echo "Paket: $deb"
wurzel=$(mktemp -d)
sonabel_pid=
aufraeumen() {
    [ -z "$sonabel_pid" ] || kill "$sonabel_pid" 2>/dev/null || true
    rm -rf "$wurzel"
}
trap aufraeumen EXIT

# Control: the version of the programs, computed libraries plus lame, no maintainer scripts
# (removing the package leaves only what the user made).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || falsch "Version $(dpkg-deb -f "$deb" Version) statt $version"
depends=$(dpkg-deb -f "$deb" Depends)
for d in lame libqt6widgets6 libportaudio2 libsndfile1; do
    [[ ", $depends," == *", $d"[\ ,]* ]] || falsch "Depends ohne $d: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = orca ] || falsch "Recommends: $(dpkg-deb -f "$deb" Recommends)"
steuerung=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '^\./$' | sort | tr '\n' ' ')
[ "$steuerung" = "./control ./md5sums " ] || falsch "Steuerdateien: $steuerung"

dpkg -x "$deb" "$wurzel"
usr=$wurzel/usr
app=de.sonabelprojekt.sonabel
for f in bin/sonabel bin/sonabel-cli bin/pegelwart bin/sonabel-medien bin/SBbeep \
    share/sonabel/sonabel.hilfe share/sonabel/Sb2011.sti share/sonabel/warten.sbw \
    share/sonabel/doppel.wav share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
    share/icons/hicolor/scalable/apps/sonabel.svg share/bash-completion/completions/sonabel-cli \
    share/man/de/man1/sonabel.1.gz share/man/de/man1/sonabel-cli.1.gz \
    share/man/de/man1/pegelwart.1.gz share/man/de/man1/sonabel-medien.1.gz; do
    [ -f "$usr/$f" ] || falsch "fehlt: /usr/$f"
done
[ "$("$usr/bin/sonabel" --version)" = "sonabel $version" ] || falsch "sonabel --version"

appstreamcli validate --no-net "$usr/share/metainfo/$app.metainfo.xml" >/dev/null ||
    falsch "appstreamcli validate: $(appstreamcli validate --no-net "$usr/share/metainfo/$app.metainfo.xml")"
desktop=$(desktop-file-validate "$usr/share/applications/$app.desktop" 2>&1) && [ -z "$desktop" ] ||
    falsch "desktop-file-validate: $desktop"
seite=$(zcat "$usr/share/man/de/man1/sonabel-cli.1.gz")
for titel in BEZEICHNUNG ÜBERSICHT BEISPIELE; do
    grep -q "^\.SH \"\?$titel" <<<"$seite" || falsch "sonabel-cli(1) ohne $titel"
done

# The installed sonabel-cli: its help and a conversion through the installed lame dependency.
arbeit=$wurzel/arbeit
mkdir -p "$arbeit/konfig/sonabel" "$arbeit/spuren"
# Read whole before it is searched: grep -q would end the pipe early, and pipefail count the
# broken pipe as a failed help.
hilfe=$("$usr/bin/sonabel-cli" --help) && grep -q '^Aufruf: sonabel-cli' <<<"$hilfe" ||
    falsch "sonabel-cli --help"
cp "$usr/share/sonabel/doppel.wav" "$arbeit/spuren/Track001.wav"
"$usr/bin/sonabel-cli" mp3 "$arbeit/spuren/Track001.wav" 128 >/dev/null || falsch "sonabel-cli mp3"
[ -s "$arbeit/spuren/Track001.mp3" ] || falsch "sonabel-cli mp3 schrieb keine MP3-Datei"

# The installed sonabel finds its data: at start it copies the wait sound into the runtime
# folder.
printf '%s/spuren/ , 13 , 100 , 0 , 1\r\n' "$arbeit" >"$arbeit/konfig/sonabel/sonabel.dat"
HOME=$arbeit XDG_CONFIG_HOME=$arbeit/konfig XDG_RUNTIME_DIR=$arbeit QT_QPA_PLATFORM=offscreen \
    "$usr/bin/sonabel" >"$arbeit/sonabel.log" 2>&1 &
sonabel_pid=$!
for _ in $(seq 200); do
    [ -f "$arbeit/sonabel/warten.mp3" ] && break
    sleep 0.1
done
if ! cmp -s "$arbeit/sonabel/warten.mp3" "$usr/share/sonabel/warten.sbw"; then
    falsch "sonabel fand seine Daten nicht: $(cat "$arbeit/sonabel.log")"
fi
kill -TERM "$sonabel_pid"
wait "$sonabel_pid" || falsch "sonabel endete auf SIGTERM mit $?"
sonabel_pid=

[ $fehler -eq 0 ] && echo "Paket: geprüft"
exit $fehler
