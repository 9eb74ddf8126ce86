#!/usr/bin/env bash
# The built programs' --help and --version, and what is made from them for the package: the
# manual pages and sonabel-cli's Tab completion.
#   programme_test.sh BUILD VERSION
set -uo pipefail
build=$1
version=$2
fehler=0
falsch() { echo "FEHLER: $*" >&2; fehler=1; }

# Answered without a display and without opening a window or a sound device.
for programm in sonabel pegelwart sonabel-medien; do
    ausgabe=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 \
        "$build/$programm" --version 2>&1) || falsch "$programm --version endete mit $?"
    [ "$ausgabe" = "$programm $version" ] || falsch "$programm --version: '$ausgabe'"
    ausgabe=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 \
        "$build/$programm" --help 2>&1) || falsch "$programm --help endete mit $?"
    [[ "$ausgabe" == "Aufruf: $programm"* ]] || falsch "$programm --help: '${ausgabe:0:200}'"
    grep -q "Rückgabewert" <<<"$ausgabe" || falsch "$programm --help ohne Rückgabewert"
done

# The manual pages: German headings, the help's text inside.
for programm in sonabel sonabel-cli pegelwart sonabel-medien; do
    seite=$(zcat "$build/paket/man/$programm.1.gz") || { falsch "$programm.1.gz"; continue; }
    for titel in BEZEICHNUNG ÜBERSICHT BESCHREIBUNG; do
        grep -q "^\.SH \"\?$titel" <<<"$seite" || falsch "$programm(1) ohne $titel"
    done
    grep -q "Rückgabewert" <<<"$seite" || falsch "$programm(1) ohne Rückgabewert"
    grep -q "Handbuchseite für" <<<"$seite" && falsch "$programm(1) ohne eigene Bezeichnung"
    # Text given twice through an 8-bit encoding ("fÃ¼r" for "für").
    grep -q "Ã" <<<"$seite" && falsch "$programm(1) doppelt kodiert: $(grep "Ã" <<<"$seite")"
done

# Completion: what bash offers after "sonabel-cli PREFIX<Tab>".
angebot() {
    bash -c '. "$1"; COMP_WORDS=(sonabel-cli "${@:2}"); COMP_CWORD=$(($# - 1))
        _sonabel_cli; echo "${COMPREPLY[*]}"' _ "$build/paket/sonabel-cli.bash" "$@"
}
[ "$(angebot vol)" = volumen ] || falsch "vol<Tab>: '$(angebot vol)'"
[ "$(angebot kanal)" = kanaltausch ] || falsch "kanal<Tab>: '$(angebot kanal)'"
[ -z "$(angebot volumen Tr)" ] || falsch "volumen Tr<Tab> bietet Befehle an: '$(angebot volumen Tr)'"
woerter=$(angebot "")
[ "$(wc -w <<<"$woerter")" -ge 10 ] || falsch "zu wenige Befehle: '$woerter'"
# Every word offered is one sonabel-cli knows (it may only miss its arguments).
leer=$(mktemp -d)
for wort in $woerter; do
    meldung=$(cd "$leer" && "$build/sonabel-cli" "$wort" 2>&1 </dev/null)
    grep -q "Unbekannter Befehl" <<<"$meldung" && falsch "angeboten, aber unbekannt: $wort"
done
rm -rf "$leer"
exit $fehler
