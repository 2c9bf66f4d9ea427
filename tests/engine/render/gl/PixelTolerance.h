// The GL renderer tests' tolerance against the software renderer: interiors agree to rounding,
// but a pixel whose centre sits on a quad's edge may go either way, so a five-hundredth of the
// pixels may differ by more than 3 levels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tiplow::test {

inline void expectClose(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
    ASSERT_EQ(got.size(), want.size());
    std::size_t off = 0;
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(got[i + c]) - int(want[i + c])));
        worst = std::max(worst, d);
        if (d > 3) ++off;
        EXPECT_EQ(got[i + 3], 255) << "frame must stay opaque at pixel " << i / 4;
        if (got[i + 3] != 255) break;
    }
    const std::size_t pixels = got.size() / 4;
    EXPECT_LE(off, pixels / 500) << off << " of " << pixels << " pixels differ by more than 3 (worst " << worst << ")";
}

}  // namespace tiplow::test
