// Shared by the fuzz targets: quiet logging, and a check that stops the run like a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"

namespace tiplow::fuzz {

// The readers log every rejected input; at thousands of inputs a second that is only noise.
inline void silenceLog() {
    Engine::get().setLogSink([](const std::string&) {});
}

// A broken invariant is a finding; abort so libFuzzer keeps the input.
#define TIPLOW_FUZZ_CHECK(condition)                                                          \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__,    \
                         __LINE__);                                                           \
            std::abort();                                                                     \
        }                                                                                     \
    } while (false)

}  // namespace tiplow::fuzz
