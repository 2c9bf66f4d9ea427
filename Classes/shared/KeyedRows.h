// Tables indexed by an enum and checked while compiling: each row names its key, and row i must
// be the row of key i, so a doubled row or a row out of place stops the build instead of
// shifting every later row by one. (Beside it, a table checks its size against the key count.)
#pragma once

#include <cstddef>

template <class Row, std::size_t N, class Key>
constexpr bool keyedInOrder(const Row (&rows)[N], Key Row::*key) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(rows[i].*key) != i) return false;
    return true;
}
