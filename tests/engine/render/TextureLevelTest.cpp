// Art drawn far below its size samples a halved copy: which copy a quad takes, and what the
// software renderer draws with it (fine detail averaged, trimmed images as whole ones).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/Texture.h"
#include "engine/render/TextureLevel.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "tests/engine/render/CheckerFixture.h"
#include "tests/engine/render/TrimFixture.h"

namespace tiplow {
namespace {

RefPtr<Texture> blank(int w, int h) { return makeRef<Texture>("blank", w, h, std::vector<std::uint8_t>(std::size_t(w * h * 4), 255)); }

// A quad of the whole image, w x h window points, its bottom-left corner at the origin.
Quad upright(const Texture* t, float w, float h) {
    Quad q;
    q.texture = t;
    q.corners[0] = {{0, 0}, 0, 1};
    q.corners[1] = {{w, 0}, 1, 1};
    q.corners[2] = {{0, h}, 0, 0};
    q.corners[3] = {{w, h}, 1, 0};
    return q;
}

struct LevelCase {
    const char* name;
    int texW, texH;
    float drawnW, drawnH;  // window points
    float pixelsAPoint;
    int wantW, wantH;  // the size of the image sampled
};

TEST(TextureLevel, AQuadSamplesTheCopyThatBringsItToAtMostTwoTexelsAPixel) {
    const LevelCase cases[] = {
        {"AtItsSize", 64, 64, 64, 64, 1, 64, 64},
        {"AtHalfItsSize", 64, 64, 32, 32, 1, 64, 64},
        {"UnderHalf", 64, 64, 31, 31, 1, 32, 32},
        {"ATenth", 100, 60, 10, 6, 1, 13, 8},
        // The side drawn smaller decides.
        {"SquashedOneWay", 64, 64, 64, 20, 1, 32, 32},
        {"OnASmallFrame", 64, 64, 64, 64, 0.25f, 32, 32},
        {"Enlarged", 64, 64, 200, 200, 1, 64, 64},
        {"OneTexelWide", 1, 64, 1, 8, 1, 1, 16},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RefPtr<Texture> t = blank(c.texW, c.texH);
        const Quad q = atDrawnSize(upright(t.get(), c.drawnW, c.drawnH), c.pixelsAPoint, c.pixelsAPoint);
        ASSERT_NE(q.texture, nullptr);
        EXPECT_EQ(q.texture->width(), c.wantW);
        EXPECT_EQ(q.texture->height(), c.wantH);
        // The image's far edge stays where it was: at its own width in texels of the image.
        const int halvings = int(std::lround(std::log2(double(std::max(c.texW, c.texH)) / std::max(c.wantW, c.wantH))));
        if (c.texW > 1) EXPECT_NEAR(q.corners[1].u * float(c.wantW) * float(1 << halvings), float(c.texW), 1e-3f);
        else EXPECT_FLOAT_EQ(q.corners[1].u, 1.0f);
        EXPECT_NEAR(q.corners[0].v * float(c.wantH) * float(1 << halvings), float(c.texH), 1e-3f);
    }
}

TEST(TextureLevel, FineCheckersDrawnFarBelowTheirSizeComeOutAsTheirAverageGrey) {
    for (const test::CheckerCase& c : test::checkerCases()) {
        SCOPED_TRACE(c.name);
        const RefPtr<Texture> t = test::checkerTexture("checker", c.translucent);
        SoftwareRenderer soft;
        soft.begin(test::kCheckerWindow, test::kCheckerFrame, test::kCheckerFrame);
        soft.drawQuad(test::checkerQuad(t.get(), c));
        soft.end();
        int inside = 0;
        EXPECT_EQ(test::offGreyPixels(soft.pixels(), c, 2, inside), 0);
        EXPECT_GT(inside, 10);
    }
}

TEST(TextureLevel, TrimmedImagesDrawnFarBelowTheirSizeMatchWholeOnesPixelForPixel) {
    const RefPtr<Texture> whole = test::blobTexture("whole");
    const RefPtr<Texture> trimmed = test::blobTexture("trimmed");
    ASSERT_TRUE(trimmed->trimTo(test::blobRects()));
    // One, two, three and four halvings, each drawn turned, off the pixel grid and tinted.
    for (const float scale : {0.45f, 0.2f, 0.1f, 0.05f}) {
        SCOPED_TRACE(scale);
        SoftwareRenderer a, b;
        for (auto [r, t] : {std::pair{&a, whole.get()}, std::pair{&b, trimmed.get()}}) {
            r->setClearColor({30, 60, 90, 255});
            r->begin(test::kTrimWindow, 100, 80);
            for (int i = 0; i < 6; ++i) {
                Quad q = upright(t, 40 * scale, 30 * scale);
                const float turn = float(i) * 0.61f, cs = std::cos(turn), sn = std::sin(turn);
                const Vec2 at{12.3f + float(i % 3) * 30.17f, 15.6f + float(i / 3) * 35.29f};
                for (QuadVertex& v : q.corners) v.pos = Vec2{at.x + v.pos.x * cs - v.pos.y * sn, at.y + v.pos.x * sn + v.pos.y * cs};
                if (i % 2 == 1) q.color = {200, 120, 255, 190};
                r->drawQuad(q);
            }
            r->end();
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.pixels().size(); i += 4)
            if (std::memcmp(&a.pixels()[i], &b.pixels()[i], 4) != 0) ++differing;
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
}  // namespace tiplow
