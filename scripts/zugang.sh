#!/usr/bin/env bash
# Runs the checks that hear the main window as a blind user does: sonabel on a virtual screen
# with a window manager, a private D-Bus session and the accessibility bus; the AT-SPI check
# reads the tree and the focus events, the Orca check reads what the screen reader speaks.
# Usage: scripts/zugang.sh atspi|orca|orca_fenster|alle|NAME BUILDORDNER (NAME: one check
# tests/zugang/NAME.py; alle: atspi, orca and orca_fenster)
# Each check prints one line "N passed, N failed"; the exit status is non-zero on any failure.
# SONABEL_ZUGANG_BEHALTEN=1 keeps the folder of a run (/tmp/sonabel-zugang.*) with its logs.
set -euo pipefail
wurzel=$(cd "$(dirname "$0")/.." && pwd)
art=${1:?atspi, orca oder alle}
build=$(cd "${2:?Buildordner}" && pwd)
python=/usr/bin/python3 # Debian's Python: it has pyatspi

# One run at a time on this machine: Orca refuses to start while another Orca of the same user
# runs, and two runs would share the accessibility bus's names.
exec 9>"${TMPDIR:-/tmp}/sonabel-zugang-lauf.lock"
flock 9

# Orca speaks German role words only under a German locale.
deutsche_locale() {
    locale -a 2>/dev/null | grep -qix 'de_DE.utf8' && return 0
    local sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo -n)
    echo "Erzeuge die Locale de_DE.UTF-8"
    "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 </dev/null
}

# Waits until the command succeeds; fails after $1 seconds.
warte_bis() {
    local frist=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@" >/dev/null 2>&1; do
        if [ "$(date +%s%N)" -gt "$frist" ]; then
            echo "Zeitüberschreitung beim Warten auf: $*" >&2
            return 1
        fi
        sleep 0.05
    done
}

# One check in an environment of its own. Every process started here carries the run mark in
# its environment, also those that the buses start on demand and the speech server that Orca
# starts; at the end exactly those are ended.
pruefung() (
    name=$1
    tmp=$(mktemp -d /tmp/sonabel-zugang.XXXXXX)
    marke="sonabel-zugang-$$-$RANDOM-$(date +%s%N)"
    laufzeit=$tmp/laufzeit
    mkdir -m 0700 "$laufzeit"
    mkdir -p "$tmp/heim" "$tmp/konfig"
    # The sound environment of the caller (the tests' sound server) stays reachable.
    pipewire_laufzeit=${PIPEWIRE_RUNTIME_DIR:-${XDG_RUNTIME_DIR:-}}
    umgebung=(env "SONABEL_ZUGANG_MARKE=$marke" "HOME=$tmp/heim"
        "XDG_CONFIG_HOME=$tmp/konfig" "XDG_RUNTIME_DIR=$laufzeit"
        "XDG_DATA_HOME=$tmp/heim/.local/share" "XDG_CACHE_HOME=$tmp/heim/.cache"
        "DBUS_SESSION_BUS_ADDRESS=unix:path=$laufzeit/bus" "NO_AT_BRIDGE=0"
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1" "QT_QPA_PLATFORM=xcb"
        "LANG=de_DE.UTF-8" "LC_ALL=de_DE.UTF-8" "LANGUAGE=de")
    [ -z "$pipewire_laufzeit" ] || umgebung+=("PIPEWIRE_RUNTIME_DIR=$pipewire_laufzeit")
    pids=()

    aufraeumen() {
        local pid
        for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
        # Everything else this run started: found by its mark.
        local gefunden=() datei
        for datei in /proc/[0-9]*/environ; do
            if grep -qaF "SONABEL_ZUGANG_MARKE=$marke" "$datei" 2>/dev/null; then
                pid=${datei#/proc/}
                gefunden+=("${pid%/environ}")
            fi
        done
        for pid in "${gefunden[@]}"; do kill "$pid" 2>/dev/null || true; done
        local frist=$(($(date +%s) + 3))
        for pid in "${pids[@]}" "${gefunden[@]}"; do
            while kill -0 "$pid" 2>/dev/null && [ "$(date +%s)" -lt "$frist" ]; do sleep 0.05; done
            kill -KILL "$pid" 2>/dev/null || true
        done
        wait 2>/dev/null || true
        [ -n "${SONABEL_ZUGANG_BEHALTEN:-}" ] || rm -rf "$tmp"
    }
    trap aufraeumen EXIT
    trap 'exit 130' INT TERM

    # Virtual screen: Xvfb names its display on the given descriptor once it is ready.
    "${umgebung[@]}" Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        5>"$tmp/display" 2>"$tmp/xvfb.log" &
    pids+=($!)
    warte_bis 20 grep -q . "$tmp/display" || { cat "$tmp/xvfb.log" >&2; exit 1; }
    display=":$(head -n1 "$tmp/display")"
    umgebung+=("DISPLAY=$display")

    "${umgebung[@]}" dbus-daemon --session --fork --address="unix:path=$laufzeit/bus" \
        --print-pid=1 >"$tmp/dbus.pid" || exit 1
    pids+=("$(head -n1 "$tmp/dbus.pid")")

    # Without a window manager the focus is lost after a dialog.
    "${umgebung[@]}" openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
    pids+=($!)
    warte_bis 20 sh -c "DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window" ||
        exit 1

    # Qt waits for the accessibility bus but does not start it.
    "${umgebung[@]}" dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null || exit 1

    "${umgebung[@]}" "SONABEL_ZUGANG_TMP=$tmp" "SONABEL_BUILD=$build" \
        "$python" "$wurzel/tests/zugang/$name.py"
)

deutsche_locale
case "$art" in
alle)
    gesamt=0
    pruefung atspi || gesamt=1
    pruefung orca || gesamt=1
    pruefung orca_fenster || gesamt=1
    exit $gesamt
    ;;
*)
    [ -f "$wurzel/tests/zugang/$art.py" ] || { echo "Unbekannte Prüfung: $art" >&2; exit 2; }
    pruefung "$art"
    ;;
esac
