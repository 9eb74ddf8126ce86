#!/usr/bin/env bash
# Sets up what is missing, builds and runs every test; ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")"
scripts/pakete.sh test
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONABEL_TESTS=ON -DSONABEL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
# Tests that play or record for real get a private sound server of their own. They hear it
# within milliseconds; on a loaded machine a quantum may come late, so a failed test gets one
# second run (a fault fails both).
scripts/klangserver.sh start build/klangserver
trap 'scripts/klangserver.sh stop build/klangserver' EXIT
set +e
( . build/klangserver/umgebung && ctest --test-dir build --output-on-failure -j "$jobs" --repeat until-pass:2 )
status=$?
# The Debian package, made from this build, unpacked into a throw-away root and run there.
scripts/paket.sh pruefen build || status=1
# What the screen reader gets: the main window on a virtual screen with the accessibility bus,
# and Orca itself.
( . build/klangserver/umgebung && scripts/zugang.sh alle build ) || status=1
# The code follows .clang-format.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror || status=1
fi
# The parsers of files and texts from outside, a short fixed number of fuzzing runs each.
scripts/fuzz.sh 2000 || status=1
if [ "${SONABEL_SANITIZER:-1}" = 1 ]; then
    cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONABEL_TESTS=ON -DSONABEL_SANITIZE=ON >/dev/null &&
        cmake --build build-san -j "$jobs" &&
        ( . build/klangserver/umgebung && ctest --test-dir build-san --output-on-failure -j "$jobs" --repeat until-pass:2 )
    [ $? -eq 0 ] || status=1
    # The media layer's threads (the sound callbacks, the rings between them and the output
    # mixer) under ThreadSanitizer: only its two test programs, on the sound server above. One
    # sound test bounds a wait by the wall clock, which TSan's slowdown overruns; it is no race.
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONABEL_TESTS=ON -DSONABEL_TSAN=ON >/dev/null &&
        cmake --build build-tsan -j "$jobs" --target test_medien test_medien_klang &&
        ( . build/klangserver/umgebung &&
            TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
                ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
                    -E '_NOT_BUILT$|^Klang.BisMitWartenKehrtNachDemGehoertenEndeZurueck$' )
    [ $? -eq 0 ] || status=1
fi
exit $status
