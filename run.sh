#!/usr/bin/env bash
# Sets up what is missing, builds and starts sonabel. Arguments are passed on to sonabel.
set -euo pipefail
cd "$(dirname "$0")"
scripts/pakete.sh programm
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONABEL_TESTS=OFF >/dev/null
cmake --build build
exec build/sonabel "$@"
