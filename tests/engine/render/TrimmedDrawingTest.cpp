// Trimmed images draw exactly what the whole image draws: the software renderer against itself,
// over quads turned, stretched, mirrored, tinted, added and clipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Texture.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "tests/engine/render/TrimFixture.h"

namespace tiplow {
namespace {

// The case's quads drawn from each texture by the software renderer: how many pixels differ
// (every one, when the frames' sizes do).
std::size_t differingPixels(const Texture& whole, const Texture& trimmed, const test::TrimCase& c) {
    SoftwareRenderer a, b;
    // Both renderers get identical geometry, because trimQuads derives it from the case's seed
    // alone; only the texture pointer differs, so a differing pixel comes from the trimming.
    for (auto [r, t] : {std::pair{&a, &whole}, std::pair{&b, &trimmed}}) {
        r->setClearColor({30, 60, 90, 255});
        r->begin(test::kTrimWindow, c.frameW, c.frameH);
        if (c.clip) r->pushClip({20, 30, 50, 40});
        for (const Quad& q : test::trimQuads(t, c)) r->drawQuad(q);
        if (c.clip) r->popClip();
        r->end();
    }
    // Returning here also keeps the loop below from indexing past the shorter buffer; the larger
    // size over 4 is a count in pixels, not bytes.
    if (a.pixels().size() != b.pixels().size()) return std::max(a.pixels().size(), b.pixels().size()) / 4;
    std::size_t differing = 0;
    // One step is one pixel of four bytes, so a pixel wrong in several channels still counts once.
    for (std::size_t i = 0; i < a.pixels().size(); i += 4)
        if (std::memcmp(&a.pixels()[i], &b.pixels()[i], 4) != 0) ++differing;
    return differing;
}

TEST(TrimmedDrawing, SoftwareRendererDrawsTrimmedImagesPixelForPixelAsWholeOnes) {
    const RefPtr<Texture> whole = test::blobTexture("whole");
    const RefPtr<Texture> trimmed = test::blobTexture("trimmed");
    ASSERT_TRUE(trimmed->trimTo(test::blobRects()));
    // Shows the trim dropped texels, without which the comparison would prove nothing: the box
    // round both blobs is 36 x 27, so 3888 bytes against 4800.
    ASSERT_LT(trimmed->pixels().size(), whole->pixels().size());

    for (const test::TrimCase& c : test::trimCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(differingPixels(*whole, *trimmed, c), 0u);
    }
}

TEST(TrimmedDrawing, TheWedgeTrapezoidsHoldWhatLinearFilteringReadsOfEveryVisibleTexel) {
    const RefPtr<Texture> wedge = test::wedgeTexture("wedge");
    const std::vector<TexelRect> rects = test::wedgeRects();
    const std::vector<TexelSlant> slants = test::wedgeSlants();
    const std::vector<std::uint8_t>& px = wedge->pixels();
    // A texel square [x, x + 1] x [y, y + 1] is held when its corners lie between the sides of
    // the band holding its row.
    auto held = [&](int x, int y) {
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const TexelRect& r = rects[i];
            // Bands are half-open in y: row 23 belongs to the first and row 24 to the second.
            if (y < r.y || y >= r.y + r.h) continue;
            const TexelSlant& s = slants[i];
            // The sides are straight, so checking the texel's top and bottom edges covers the
            // heights between them.
            for (const int edge : {y, y + 1}) {
                // For texel (10, 0), f is 0 and then 1/24, putting the sides at 8 and 16, then
                // about 7.83 and 16.17; 10 and 11 lie between both pairs. The 1e-4 allows for
                // rounding when a corner falls on a side.
                const float f = float(edge - r.y) / float(r.h);
                if (float(x) < float(s.leftTop) + float(s.leftBottom - s.leftTop) * f - 1e-4f ||
                    float(x + 1) > float(s.rightTop) + float(s.rightBottom - s.rightTop) * f + 1e-4f)
                    return false;
            }
            return true;
        }
        return false;
    };
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 24; ++x) {
            if (px[std::size_t((y * 24 + x) * 4 + 3)] == 0) continue;
            // Linear filtering blends a 2 x 2 block, so any sample touching this texel reads only
            // from the 3 x 3 around it, clamped here to the image.
            for (int ny = std::max(0, y - 1); ny <= std::min(47, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(23, x + 1); ++nx)
                    EXPECT_TRUE(held(nx, ny)) << "texel " << nx << "," << ny << " beside visible " << x << "," << y;
        }
}

TEST(TrimmedDrawing, SoftwareRendererDrawsTrapezoidsPixelForPixelAsWholeImages) {
    const RefPtr<Texture> whole = test::wedgeTexture("whole");
    const RefPtr<Texture> trimmed = test::wedgeTexture("trimmed");
    ASSERT_TRUE(trimmed->trimTo(test::wedgeRects(), test::wedgeSlants()));
    for (const test::TrimCase& c : test::trimCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(differingPixels(*whole, *trimmed, c), 0u);
    }
}

struct SlantsCase {
    const char* name;
    std::vector<TexelSlant> slants;
    bool accepted;
};

TEST(TrimmedDrawing, TrimToTakesTrapezoidsThatSpanTheirRectanglesAndRefusesOthers) {
    // Slants pair with rectangles by index, and the first rectangle spans x 4 to 20. A left side
    // reaching 3 leaves it, one stopping at 5 never touches its edge, and a right side starting at
    // 3 lies left of a left side starting at 4. An empty list means plain rectangles.
    const SlantsCase cases[] = {
        {"TheWedge", test::wedgeSlants(), true},
        {"NoTrapezoids", {}, true},
        {"OneForTwoRectangles", {{8, 4, 16, 20}}, false},
        {"LeaningOutOfItsRectangle", {{8, 3, 16, 20}, {4, 0, 20, 24}}, false},
        {"SidesCrossed", {{8, 4, 16, 20}, {4, 0, 3, 24}}, false},
        {"NarrowerThanItsRectangle", {{8, 5, 16, 20}, {4, 0, 20, 24}}, false},
    };
    for (const SlantsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // trimTo changes the texture in place, so each case needs a fresh one.
        RefPtr<Texture> t = test::wedgeTexture("t");
        EXPECT_EQ(t->trimTo(test::wedgeRects(), c.slants), c.accepted);
        EXPECT_EQ(t->visibleSlants(), c.accepted ? c.slants : std::vector<TexelSlant>());
        EXPECT_EQ(t->isTrimmed(), c.accepted);
    }
}

struct RectsCase {
    const char* name;
    std::vector<TexelRect> rects;
    bool accepted;
};

TEST(TrimmedDrawing, TrimToKeepsTheBoxOfSoundRectanglesAndRefusesTheRest) {
    // Against 40 x 30: 35 + 7 passes the right edge at 40, a width of 0 is refused, and the last
    // pair shares texel (4, 4). An empty list is still a valid trim.
    const RectsCase cases[] = {
        {"TwoBands", {{2, 1, 10, 4}, {5, 5, 3, 6}}, true},
        {"NothingVisible", {}, true},
        {"PastTheRightEdge", {{35, 0, 7, 4}}, false},
        {"NegativeCorner", {{-1, 0, 3, 3}}, false},
        {"Empty", {{1, 1, 0, 3}}, false},
        {"Overlapping", {{0, 0, 5, 5}, {4, 4, 2, 2}}, false},
    };
    for (const RectsCase& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Texture> t = test::blobTexture("t");  // 40 x 30
        // A copy, taken before trimTo can replace the pixels; it serves both the refused cases and
        // the texel comparison.
        const std::vector<std::uint8_t> before = t->pixels();
        EXPECT_EQ(t->trimTo(c.rects), c.accepted);
        if (!c.accepted) {
            EXPECT_FALSE(t->isTrimmed());
            EXPECT_EQ(t->pixels(), before);
            continue;
        }
        EXPECT_EQ(t->visibleRects(), c.rects);
        // The size stays that of the whole image, so texture coordinates keep their meaning after
        // a trim.
        EXPECT_EQ(t->width(), 40);
        EXPECT_EQ(t->height(), 30);
        // For TwoBands the box round both is x 2, y 1, 10 x 10: 400 bytes, gaps between the bands
        // included. Its first texel is then the whole image's (2, 1), at byte (1 * 40 + 2) * 4 =
        // 168.
        const TexelRect box = t->box();
        ASSERT_EQ(t->pixels().size(), box.area() * 4);
        // Every kept texel is the one at the same place of the whole image.
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x)
                EXPECT_EQ(0, std::memcmp(&t->pixels()[(std::size_t(y) * box.w + x) * 4],
                                         &before[(std::size_t(box.y + y) * 40 + std::size_t(box.x + x)) * 4], 4));
    }
}

}  // namespace
}  // namespace tiplow
