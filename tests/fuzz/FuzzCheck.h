#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep. Breaking it aborts, which both libFuzzer and the replay
// test report, with the input that did it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
