// The software renderer against a golden image, plus culling and clipping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/DrawContext.h"
#include "engine/core/Sprite.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "tests/support/EngineFixture.h"

namespace tiplow {
namespace {

// Draws small scenes in software and checks the pixels, against a stored picture and at chosen
// points. The fixture makes window and frame both 64 x 64, so one point is one pixel until a test
// changes the frame. Sprites come from gradient textures through add, and render lets the director
// draw the scene into a new renderer. The culling and clipping test goes round the director and
// visits the scene with its own DrawContext, whose counters and clip it needs. The golden path
// lies in the source tree, so an update changes the stored file itself.
const std::string kGolden = std::string(TIPLOW_SOURCE_DIR) + "/tests/engine/render/golden/fixture.png";

// A w x h texture whose colour depends on the texel, so orientation mistakes show.
RefPtr<Texture> gradient(const std::string& name, int w, int h, std::uint8_t alpha = 255) {
    std::vector<std::uint8_t> px(std::size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[std::size_t((y * w + x) * 4)];
            // Red runs from 0 at the left to 255 at the right: with 16 texels, column 14 gets 255
            // * 14 / 15 = 238. The lower bound of 1 prevents a division by zero for an image one
            // texel wide.
            p[0] = std::uint8_t(255 * x / std::max(1, w - 1));
            p[1] = std::uint8_t(255 * y / std::max(1, h - 1));
            // A fixed blue keeps each texel different from the black background, so even the
            // corner with no red or green can be told from an empty pixel.
            p[2] = 96;
            p[3] = alpha;
        }
    return makeRef<Texture>(name, w, h, px);
}

class SoftwareRendererTest : public test::EngineFixture {
protected:
    void SetUp() override {
        // The base class goes first, as the lines below need its engine.
        EngineFixture::SetUp();
        Engine::get().director().setDesignResolutionSize(64, 64);
        Engine::get().director().setFrameSize({64, 64});
    }
    SoftwareRenderer render() {
        SoftwareRenderer r;
        Engine::get().director().drawScene(r);
        return r;
    }
    RefPtr<Sprite> add(Texture* t, Vec2 at, int z = 0) {
        RefPtr<Sprite> s = Sprite::createWithTexture(t);
        s->setPosition(at);
        scene->addChild(s, z);
        return s;
    }
};

TEST_F(SoftwareRendererTest, FixtureSceneMatchesTheGoldenImage) {
    RefPtr<Texture> g = gradient("g", 16, 8);
    RefPtr<Texture> soft = gradient("soft", 8, 8, 128);
    add(g.get(), {12, 52});                                  // plain, top-left
    add(g.get(), {40, 52})->setFlipX(true);                  // mirrored
    RefPtr<Sprite> turned = add(g.get(), {14, 24});
    turned->setRotation(90);                                 // clockwise: red end points down
    turned->setScale(1.5f, 1);
    // Drawing goes by z and not by order of adding: faded (1), then this one (2), then glow (3).
    // The three overlap in part, so a wrong order changes the picture.
    RefPtr<Sprite> tinted = add(soft.get(), {40, 24}, 2);
    tinted->setColor({255, 128, 0});
    tinted->setScale(3);
    RefPtr<Sprite> faded = add(g.get(), {48, 12}, 1);
    faded->setOpacity(100);
    RefPtr<Sprite> glow = add(soft.get(), {30, 36}, 3);
    glow->setBlendFunc(BlendFunc::additive());
    glow->setScale(2);

    SoftwareRenderer r = render();
    // With the variable set, to whatever value, the picture is written first and then read back
    // and compared like any other.
    if (std::getenv("TIPLOW_UPDATE_GOLDEN")) {
        ASSERT_TRUE(r.writePng(kGolden));
    }
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(readFileBytes(kGolden, bytes))
        << "missing " << kGolden << " (run with TIPLOW_UPDATE_GOLDEN=1 and review it)";
    RefPtr<Texture> golden = Texture::decodePng("golden", bytes.data(), bytes.size());
    ASSERT_TRUE(golden);
    // The loop below uses one index for both pixel arrays, so the sizes have to be equal before it
    // starts.
    ASSERT_EQ(golden->width(), r.width());
    ASSERT_EQ(golden->height(), r.height());
    int worst = 0;
    for (std::size_t i = 0; i < r.pixels().size(); ++i)
        worst = std::max(worst, std::abs(int(r.pixels()[i]) - int(golden->pixels()[i])));
    // The single worst channel decides. A difference of 2 out of 255 leaves room for rounding,
    // while a moved or wrongly blended sprite would exceed it.
    EXPECT_LE(worst, 2);
}

TEST_F(SoftwareRendererTest, OrientationTintAndOpacity) {
    RefPtr<Texture> g = gradient("g", 16, 8);
    RefPtr<Sprite> s = add(g.get(), {32, 32});
    SoftwareRenderer r = render();
    // Frame row 0 is the top; the texture's top row (green 0) is drawn at the top.
    EXPECT_LT(r.pixelAt(25, 28).g, 40);   // top-left of the sprite: dark
    // The sprite covers columns 24 to 39 and rows 28 to 35. Column 38 is its texel column 14, with
    // a red of 238.
    EXPECT_GT(r.pixelAt(38, 35).r, 200);  // right end: red
    s->setColor({0, 0, 255});
    s->setOpacity(0);
    // Texels keep some colour of their own, and the tint leaves blue in place, so plain black
    // shows that zero opacity drew nothing.
    EXPECT_EQ(render().pixelAt(38, 35), (Color4B{0, 0, 0, 255}));
}

TEST_F(SoftwareRendererTest, ParkedSpritesAreCulledAndClipsHold) {
    RefPtr<Texture> g = gradient("g", 16, 8);
    add(g.get(), {100000, 100000});
    add(g.get(), {32, 32});
    SoftwareRenderer r;
    // The director normally starts the frame. Here the test visits the scene itself and so has to
    // call begin first.
    r.begin({64, 64}, 64, 64);
    DrawContext ctx(r, {64, 64});
    scene->visit(ctx, AffineTransform::identity());
    // One sprite lies far outside the 64 x 64 window and must be dropped before it reaches the
    // renderer, which leaves one for each counter.
    EXPECT_EQ(ctx.submitted(), 1u);
    EXPECT_EQ(ctx.culled(), 1u);

    SoftwareRenderer clipped;
    clipped.begin({64, 64}, 64, 64);
    DrawContext clipCtx(clipped, {64, 64});
    // The clip keeps x from 32 to 64 and the sprite covers 24 to 40. Pixel 28 is thus inside the
    // sprite but cut away, and pixel 36 is inside both.
    clipCtx.pushClip({32, 0, 32, 64});
    scene->visit(clipCtx, AffineTransform::identity());
    clipCtx.popClip();
    EXPECT_EQ(clipped.pixelAt(28, 32), (Color4B{0, 0, 0, 255}));  // left of the clip: untouched
    EXPECT_NE(clipped.pixelAt(36, 32), (Color4B{0, 0, 0, 255}));
}

TEST_F(SoftwareRendererTest, StretchesTheWindowOntoAnyFrame) {
    Engine::get().director().setFrameSize({128, 32});  // twice as wide, half as high
    RefPtr<Texture> g = gradient("g", 16, 8);
    add(g.get(), {32, 32});
    SoftwareRenderer r = render();
    EXPECT_EQ(r.width(), 128);
    EXPECT_EQ(r.height(), 32);
    EXPECT_GT(r.pixelAt(64 + 14, 16).r, 200);   // 7 points right of centre → 14 pixels
    // The sprite's right edge at point 40 falls on pixel 80, so column 82 is already background.
    EXPECT_EQ(r.pixelAt(64 + 18, 16), (Color4B{0, 0, 0, 255}));
}

}  // namespace
}  // namespace tiplow
