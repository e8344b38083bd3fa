// What the harnesses share: a check that stops the run as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

// A property that must hold for every input; libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
