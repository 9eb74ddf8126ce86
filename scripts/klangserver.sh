#!/usr/bin/env bash
# Starts or stops the private sound server for the tests: a PipeWire of its own at 44100 Hz
# with a null sink "vsink" whose monitor is the default source, so that what is played can be
# recorded again. Everything lives below ORDNER; the shared session of the machine is never
# touched.
# Usage: scripts/klangserver.sh start|stop ORDNER
# "start" writes ORDNER/umgebung, a file of export lines that tests source. When the server
# came up it contains SONABEL_KLANGSERVER=1; tests that need sound run only then (and must
# run then). A server that does not come up is reported and is no error of this script.
set -uo pipefail
aktion=${1:?start oder stop}
ordner=${2:?Ordner}
mkdir -p "$ordner"
ordner=$(cd "$ordner" && pwd)
pids="$ordner/pids"
laufzeit="$ordner/laufzeit"
heim="$ordner/heim"

stoppen() {
    [ -f "$pids" ] || return 0
    local pid
    while read -r pid; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done <"$pids"
    # Wait for the recorded processes to end; force only those that do not.
    for _ in $(seq 50); do
        local lebt=0
        while read -r pid; do
            [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && lebt=1
        done <"$pids"
        [ $lebt = 0 ] && break
        sleep 0.1
    done
    while read -r pid; do
        [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    done <"$pids"
    rm -f "$pids"
}

# Polls a condition (a command) up to $1 tenths of a second.
warten_bis() {
    local zehntel=$1
    shift
    for _ in $(seq "$zehntel"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

umgebung_schreiben() {
    {
        echo "export XDG_RUNTIME_DIR='$laufzeit'"
        echo "export HOME='$heim'"
        echo "export XDG_CONFIG_HOME='$heim/.config'"
        echo "export DBUS_SESSION_BUS_ADDRESS='unix:path=$laufzeit/bus'"
        echo "export PULSE_SERVER='unix:$laufzeit/pulse/native'"
        echo "export JACK_NO_START_SERVER=1"
        [ "${1:-}" = ok ] && echo "export SONABEL_KLANGSERVER=1"
    } >"$ordner/umgebung"
}

standardquelle_ist_monitor() {
    [ "$(pactl get-default-source 2>/dev/null)" = vsink.monitor ]
}

starten() {
    stoppen
    rm -rf "$laufzeit"
    mkdir -p "$laufzeit" "$heim/.config/pipewire/pipewire.conf.d"
    chmod 700 "$laufzeit"
    cat >"$heim/.config/pipewire/pipewire.conf.d/sonabel-44100.conf" <<'EOF'
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 48000 ]
}
EOF
    export XDG_RUNTIME_DIR="$laufzeit" HOME="$heim" XDG_CONFIG_HOME="$heim/.config"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$laufzeit/bus"
    export PULSE_SERVER="unix:$laufzeit/pulse/native" JACK_NO_START_SERVER=1
    : >"$pids"
    local pid
    # wireplumber ends without a session bus.
    pid=$(dbus-daemon --session --fork --address="$DBUS_SESSION_BUS_ADDRESS" --print-pid \
        </dev/null 2>"$ordner/dbus.log") || return 1
    echo "$pid" >>"$pids"
    pipewire </dev/null >"$ordner/pipewire.log" 2>&1 &
    echo $! >>"$pids"
    warten_bis 50 test -S "$laufzeit/pipewire-0" || return 1
    wireplumber </dev/null >"$ordner/wireplumber.log" 2>&1 &
    echo $! >>"$pids"
    pipewire-pulse </dev/null >"$ordner/pipewire-pulse.log" 2>&1 &
    echo $! >>"$pids"
    warten_bis 100 pactl info || return 1
    pactl load-module module-null-sink sink_name=vsink rate=44100 channels=2 >/dev/null || return 1
    warten_bis 50 pactl set-default-sink vsink || return 1
    pactl set-default-source vsink.monitor >/dev/null 2>&1
    warten_bis 50 standardquelle_ist_monitor || return 1
    # The first stream after start-up sometimes loses a period: let a short sound take it.
    head -c 8820 /dev/zero | pacat --rate=44100 --channels=2 --format=s16le >/dev/null 2>&1
    return 0
}

case "$aktion" in
start)
    if starten; then
        umgebung_schreiben ok
        echo "Klangserver läuft (Senke vsink, $laufzeit)."
    else
        echo "Klangserver konnte nicht gestartet werden; Tests mit Klang werden übersprungen." \
            "Protokolle: $ordner/*.log" >&2
        stoppen
        umgebung_schreiben
    fi
    ;;
stop)
    stoppen
    ;;
*)
    echo "Aufruf: $0 start|stop ORDNER" >&2
    exit 2
    ;;
esac
exit 0
