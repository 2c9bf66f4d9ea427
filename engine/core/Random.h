// The engine's one random source: seedable, and the same sequence on every platform.
#pragma once

#include <cstdint>
#include <random>

namespace tiplow {

class Random {
public:
    static constexpr std::uint32_t kDefaultSeed = 20261222u;

    explicit Random(std::uint32_t seed = kDefaultSeed) : gen_(seed) {}

    void seed(std::uint32_t s) { gen_.seed(s); }

    // Raw 32 bits. std::mt19937's output is fixed by the standard; its distributions are not,
    // so every mapping below is our own.
    std::uint32_t next() { return static_cast<std::uint32_t>(gen_()); }

    // Non-negative integer 0 .. 2^31 - 1, the game's "random integer r".
    int nextInt() { return static_cast<int>(next() >> 1); }

    // Uniform in [0, 1).
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

    // Uniform in [-1, 1).
    float symmetric() { return uniform() * 2.0f - 1.0f; }

private:
    std::mt19937 gen_;
};

}  // namespace tiplow
