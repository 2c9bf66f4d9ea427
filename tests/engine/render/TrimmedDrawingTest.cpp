// Trimmed images draw exactly what the whole image draws: the software renderer against itself,
// over quads turned, stretched, mirrored, tinted, added and clipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/Texture.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "tests/engine/render/TrimFixture.h"

namespace tiplow {
namespace {

TEST(TrimmedDrawing, SoftwareRendererDrawsTrimmedImagesPixelForPixelAsWholeOnes) {
    const RefPtr<Texture> whole = test::blobTexture("whole");
    const RefPtr<Texture> trimmed = test::blobTexture("trimmed");
    ASSERT_TRUE(trimmed->trimTo(test::blobRects()));
    ASSERT_LT(trimmed->pixels().size(), whole->pixels().size());

    for (const test::TrimCase& c : test::trimCases()) {
        SCOPED_TRACE(c.name);
        SoftwareRenderer a, b;
        for (auto [r, t] : {std::pair{&a, whole.get()}, std::pair{&b, trimmed.get()}}) {
            r->setClearColor({30, 60, 90, 255});
            r->begin(test::kTrimWindow, c.frameW, c.frameH);
            if (c.clip) r->pushClip({20, 30, 50, 40});
            for (const Quad& q : test::trimQuads(t, c)) r->drawQuad(q);
            if (c.clip) r->popClip();
            r->end();
        }
        ASSERT_EQ(a.pixels().size(), b.pixels().size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.pixels().size(); i += 4)
            if (std::memcmp(&a.pixels()[i], &b.pixels()[i], 4) != 0) ++differing;
        EXPECT_EQ(differing, 0u);
    }
}

struct RectsCase {
    const char* name;
    std::vector<TexelRect> rects;
    bool accepted;
};

TEST(TrimmedDrawing, TrimToKeepsTheBoxOfSoundRectanglesAndRefusesTheRest) {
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
        const std::vector<std::uint8_t> before = t->pixels();
        EXPECT_EQ(t->trimTo(c.rects), c.accepted);
        if (!c.accepted) {
            EXPECT_FALSE(t->isTrimmed());
            EXPECT_EQ(t->pixels(), before);
            continue;
        }
        EXPECT_EQ(t->visibleRects(), c.rects);
        EXPECT_EQ(t->width(), 40);
        EXPECT_EQ(t->height(), 30);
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
