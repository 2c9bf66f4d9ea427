// Tables indexed by an enum and checked while compiling: each row names its key, and row i must
// be the row of key i, so a key added without its row, a doubled row or a row out of place
// stops the build instead of shifting every later row by one.
#pragma once

#include <array>
#include <cstddef>

template <class Row, std::size_t N, class Key>
constexpr bool keyedInOrder(const std::array<Row, N>& rows, Key Row::*key) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(rows[i].*key) != i) return false;
    return true;
}
