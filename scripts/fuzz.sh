#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz, writes their seed corpus and runs them all at once, each from its corpus.
# Usage: scripts/fuzz.sh [RUNS | SECONDSs]   e.g. scripts/fuzz.sh 2000 (runs each, the default)
#        or scripts/fuzz.sh 600s (ten minutes each). Inputs that fail are kept in
#        build-fuzz/funde/TARGET/; rerun one with build-fuzz/fuzz_TARGET FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
# Without clang nothing is fuzzed; that is a failure, not a pass (scripts/pakete.sh test
# installs it).
if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ fehlt (scripts/pakete.sh test installiert es), nichts geprüft" >&2
    exit 1
fi
dauer=${1:-2000}
case "$dauer" in
*s) grenze=(-max_total_time="${dauer%s}") ;;
*) grenze=(-runs="$dauer") ;;
esac
build=build-fuzz
ziele=(wavleser befehl einstellungen zahl verlauf)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSONABEL_TESTS=OFF -DSONABEL_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_saatgut "${ziele[@]/#/fuzz_}" >/dev/null
"$build/fuzz_saatgut" "$build/korpus"
# Small WAVs of the real writers on this machine, as they lay out their files (a LIST before the
# samples, the extensible format, float with fact), made now: none is kept in the repository.
echte=(
    "ffmpeg -v error -y -f lavfi -i sine=d=0.01 ffmpeg16.wav"
    "ffmpeg -v error -y -f lavfi -i sine=d=0.01:r=96000 -ac 2 -c:a pcm_s24le ffmpeg24.wav"
    "ffmpeg -v error -y -f lavfi -i sine=d=0.01 -c:a pcm_f32le ffmpegfloat.wav"
    "sox -n -b 24 -r 48000 -c 2 sox24.wav synth 0.01 sine 440"
    "sox -n -e floating-point -b 32 -r 44100 soxfloat.wav synth 0.01 sine 440"
)
for befehl in "${echte[@]}"; do
    programm=${befehl%% *}
    if command -v "$programm" >/dev/null; then
        (cd "$build/korpus/wavleser" && $befehl) || echo "fuzz: $programm schrieb keine Saat" >&2
    fi
done
declare -A laeufe
for ziel in "${ziele[@]}"; do
    mkdir -p "$build/funde/$ziel" "$build/korpus/$ziel"
    # One seed of the reader has more chunks than it takes; let inputs grow that far.
    laenge=()
    [ "$ziel" = wavleser ] && laenge=(-max_len=40000)
    # The history works on real files: a run that takes seconds is a hang.
    [ "$ziel" = verlauf ] && laenge=(-timeout=30)
    "$build/fuzz_$ziel" "${grenze[@]}" "${laenge[@]}" -print_final_stats=1 -report_slow_units=60 \
        -artifact_prefix="$build/funde/$ziel/" "$build/korpus/$ziel" >"$build/$ziel.log" 2>&1 &
    laeufe[$ziel]=$!
done
status=0
for ziel in "${ziele[@]}"; do
    if wait "${laeufe[$ziel]}"; then
        echo "fuzz_$ziel: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$build/$ziel.log"), ohne Befund"
    else
        status=1
        echo "fuzz_$ziel: BEFUND (siehe $build/$ziel.log und $build/funde/$ziel/)"
        grep -E 'ERROR|runtime error|Zusage verletzt|SUMMARY' "$build/$ziel.log" | head -5 || true
    fi
done
exit $status
