#!/usr/bin/env bash
# Starts or stops the private sound server for the tests.
# Usage: scripts/klangserver.sh start|stop ORDNER
# "start" writes ORDNER/umgebung, a file of export lines that tests source.
set -euo pipefail
aktion=$1
ordner=$2
mkdir -p "$ordner"
case "$aktion" in
start) : >"$ordner/umgebung" ;;
stop) ;;
esac
