// Halved copies of images: premultiplied averages, odd sides, the kept box and its margin, and
// the copy's life with its texture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/core/TextureHalving.h"

namespace tiplow {
namespace {

using Texels = std::vector<std::uint8_t>;

int premultiplied(int c, int a) {
    const int t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

struct HalveCase {
    const char* name;
    int width, height;
    Texels texels;  // the whole image
    Texels want;    // its whole halved image
};

TEST(TextureHalving, AveragesPremultipliedTexelsAndKeepsAnOddSidesLastTexelAlone) {
    const HalveCase cases[] = {
        // A straight average would bring the transparent texel's red in: (128, 0, 128, 128).
        {"TransparentColourNeverBleeds", 2, 1, {255, 0, 0, 0, 0, 0, 255, 255}, {0, 0, 255, 128}},
        {"BlackAndWhiteMakeGrey", 2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255},
         {128, 128, 128, 255}},
        // Three texels: the first two averaged, the last standing alone (as clamping sees it).
        {"OddSide", 3, 1, {10, 20, 30, 255, 30, 40, 50, 255, 200, 100, 0, 255}, {20, 30, 40, 255, 200, 100, 0, 255}},
        {"OneTexelColumn", 1, 2, {40, 0, 0, 255, 0, 0, 80, 255}, {20, 0, 40, 255}},
        {"NothingVisible", 2, 2, Texels(16, 0), {0, 0, 0, 0}},
    };
    for (const HalveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TexelRect whole{0, 0, c.width, c.height};
        const TexelRect half = halvedBox(whole, c.width, c.height);
        EXPECT_EQ(half, (TexelRect{0, 0, halvedSide(c.width), halvedSide(c.height)}));
        EXPECT_EQ(halveTexels(c.texels.data(), c.width, c.height, whole, half), c.want);
    }
}

TEST(TextureHalving, PremultiplyingAHalvedTexelGivesTheAverageExactly) {
    // What both renderers premultiply must be the premultiplied average, to the level: texels of
    // every alpha, with colours that make rounding matter.
    constexpr int w = 64, h = 64;
    Texels image(std::size_t(w * h * 4));
    unsigned state = 12345;
    for (std::uint8_t& b : image) {
        state = state * 1664525u + 1013904223u;
        b = std::uint8_t(state >> 24);
    }
    const TexelRect whole{0, 0, w, h};
    const Texels half = halveTexels(image.data(), w, h, whole, halvedBox(whole, w, h));
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            int sum[4] = {};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const std::uint8_t* p = &image[std::size_t(((2 * y + dy) * w + 2 * x + dx) * 4)];
                    for (int c = 0; c < 3; ++c) sum[c] += premultiplied(p[c], p[3]);
                    sum[3] += p[3];
                }
            const std::uint8_t* q = &half[std::size_t((y * (w / 2) + x) * 4)];
            ASSERT_EQ(q[3], (sum[3] + 2) / 4) << x << "," << y;
            for (int c = 0; c < 3; ++c) ASSERT_EQ(premultiplied(q[c], q[3]), (sum[c] + 2) / 4) << x << "," << y << " channel " << c;
        }
}

struct BoxCase {
    const char* name;
    TexelRect box;
    int width, height;
    TexelRect want;
};

TEST(TextureHalving, TheKeptBoxIsHalvedOutwardWithATexelOfMarginInsideTheImage) {
    const BoxCase cases[] = {
        {"Whole", {0, 0, 40, 30}, 40, 30, {0, 0, 20, 15}},
        {"WholeOfOddSides", {0, 0, 41, 31}, 41, 31, {0, 0, 21, 16}},
        // Texels 2..20: halves 1..10, then a texel more each side.
        {"EvenStart", {2, 2, 19, 19}, 40, 30, {0, 0, 12, 12}},
        {"OddStart", {5, 7, 10, 4}, 40, 30, {1, 2, 8, 5}},
        {"AtTheFarEdge", {30, 20, 10, 10}, 40, 30, {14, 9, 6, 6}},
        {"Empty", {}, 40, 30, {}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(halvedBox(c.box, c.width, c.height), c.want);
    }
}

TEST(TextureHalving, ATrimmedImagesHalfKeepsWhatItsWholeHalfShows) {
    // 20 x 16, one visible block at x 7..10, y 5..8, marked with a texel of margin. Its marks
    // start on even texels, so halving them alone would leave the half no margin at all.
    constexpr int w = 20, h = 16;
    Texels image(std::size_t(w * h * 4), 0);
    for (int y = 5; y <= 8; ++y)
        for (int x = 7; x <= 10; ++x) {
            std::uint8_t* p = &image[std::size_t((y * w + x) * 4)];
            p[0] = std::uint8_t(x * 20);
            p[1] = std::uint8_t(y * 30);
            p[3] = std::uint8_t(100 + x * 10);
        }
    const RefPtr<Texture> whole = makeRef<Texture>("whole", w, h, image);
    const RefPtr<Texture> trimmed = makeRef<Texture>("trimmed", w, h, image);
    ASSERT_TRUE(trimmed->trimTo({{6, 4, 6, 6}}));

    const Texture& wholeHalf = whole->halved();
    const Texture& trimmedHalf = trimmed->halved();
    EXPECT_EQ(&whole->halved(), &wholeHalf) << "made once";
    ASSERT_EQ(trimmedHalf.width(), 10);
    ASSERT_EQ(trimmedHalf.height(), 8);
    const TexelRect box = trimmedHalf.box();
    ASSERT_EQ(trimmedHalf.visibleRects(), std::vector<TexelRect>{box});
    ASSERT_EQ(trimmedHalf.pixels().size(), box.area() * 4);
    // Inside its box the trimmed half is the whole half; outside it the whole half is clear, with
    // a clear texel inside the box all round what shows (linear filtering reads it at the edge).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const std::uint8_t* p = &wholeHalf.pixels()[std::size_t((y * 10 + x) * 4)];
            const bool inside = x >= box.x && y >= box.y && x < box.x + box.w && y < box.y + box.h;
            const bool nearEdge = x <= box.x || y <= box.y || x >= box.x + box.w - 1 || y >= box.y + box.h - 1;
            if (!inside || nearEdge) {
                EXPECT_EQ(p[3], 0) << x << "," << y;
                continue;
            }
            const std::uint8_t* q = &trimmedHalf.pixels()[(std::size_t(y - box.y) * std::size_t(box.w) + std::size_t(x - box.x)) * 4];
            EXPECT_EQ(0, std::memcmp(p, q, 4)) << x << "," << y;
        }
}

TEST(TextureHalving, TheHalfGoesWithItsTexture) {
    bool freed = false;
    {
        const RefPtr<Texture> t = makeRef<Texture>("t", 4, 4, Texels(64, 255));
        // What a renderer hangs on the half (its GPU texture) is let go with the texture.
        t->halved().rendererData = std::shared_ptr<void>(nullptr, [&](void*) { freed = true; });
        EXPECT_EQ(&t->halved().halved().halved(), &t->halved().halved()) << "a 1 x 1 image is its own half";
    }
    EXPECT_TRUE(freed);
}

}  // namespace
}  // namespace tiplow
