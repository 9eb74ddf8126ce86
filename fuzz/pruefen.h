#pragma once
// What a fuzz target checks beyond "no crash": a broken promise stops the run like a crash,
// so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#define FUZZ_PRUEFEN(bedingung)                                                                    \
    do {                                                                                           \
        if (!(bedingung)) {                                                                        \
            std::fprintf(stderr, "Zusage verletzt: %s (%s:%d)\n", #bedingung, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
