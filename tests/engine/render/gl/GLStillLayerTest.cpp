// The still layer: frames that begin with the quads the last frames drew copy a kept picture of
// them instead of drawing them again, and every frame's pixels are those of drawing it whole. Also the quads hidden under an opaque picture over the whole frame, which are skipped.
// Skips when no GL context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "tests/engine/render/gl/GLTestContext.h"
#include "tests/engine/render/gl/PixelTolerance.h"
#include "tests/engine/render/gl/QuadFixture.h"

namespace tiplow {
namespace {

constexpr int kContextW = 280, kContextH = 300;
const Size kWindow{160, 200};

RefPtr<Texture> picture(const std::string& name, int w, int h, std::uint8_t alpha, int hue) {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            p[0] = std::uint8_t((x * 255 / w + hue) % 256);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t((x * 7 + y * 13 + hue) % 256);
            p[3] = alpha == 255 ? 255 : std::uint8_t((alpha + x + y) % 256);
        }
    return makeRef<Texture>(name, w, h, px);
}

using test::quad;

struct Pictures {
    // Wider than an atlas page allows and opaque: a texture of its own, drawn without blending
    // (at under 2 texels a pixel, so from itself rather than a halved copy).
    RefPtr<Texture> backdrop = picture("backdrop", 520, 280, 255, 0);
    RefPtr<Texture> girl = picture("girl", 90, 110, 120, 40);
    RefPtr<Texture> tool = picture("tool", 12, 9, 200, 90);
};

// One frame of a room: the backdrop, a turned translucent girl whose tint may change, a clipped
// quad, and a tool that moves every frame; anything drawn before the backdrop is hidden.
struct Frame {
    Color4B girlTint;
    float toolX;
};

void drawFrame(Renderer& r, const Pictures& p, const Frame& f, int frameW, int frameH) {
    r.begin(kWindow, frameW, frameH);
    r.drawQuad(quad(p.tool.get(), {f.toolX, 100}, {30, 20}));  // under the backdrop
    r.drawQuad(quad(p.backdrop.get(), {80, 100}, {160, 200}));
    r.drawQuad(quad(p.girl.get(), {81.3f, 97.7f}, {140.2f, 170.1f}, 8, f.girlTint));
    r.pushClip({20, 30, 70, 60});
    r.drawQuad(quad(p.girl.get(), {50.2f, 60.1f}, {90.3f, 80.2f}, -20));
    r.popClip();
    r.drawQuad(quad(p.tool.get(), {f.toolX, 120.4f}, {30.2f, 20.3f}, 15));
    r.end();
}

const Color4B kPlain{255, 255, 255, 255}, kRosy{255, 190, 200, 230};
// With the quads the layer should hold at each frame (the backdrop, the girl, the clipped one).
const std::vector<std::pair<Frame, std::size_t>> kFrames = {
    {{kPlain, 40}, 0},     // nothing to compare with yet
    {{kPlain, 60}, 3},     // the same three, drawn anew into the layer
    {{kPlain, 40}, 3},     // copied
    {{kPlain, 90}, 3},     //
    {{kRosy, 40}, 0},      // the girl changed: only the backdrop is alike, too little to keep
    {{kRosy, 60}, 3},      // alike again: drawn anew
    {{kRosy, 40.5f}, 3},   //
};

// The largest difference of any channel of any pixel.
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

struct Placement {
    const char* name;
    test::GLTestContext::Choice context;
    bool letterboxed;  // the frame a part of the drawable, bars round it
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class GLStillLayerTest : public ::testing::TestWithParam<Placement> {};

TEST_P(GLStillLayerTest, FramesCopiedFromTheLayerAreThoseDrawnWhole) {
    const Placement& where = GetParam();
    test::GLTestContext context(kContextW, kContextH, where.context);
    if (!context.ok()) GTEST_SKIP() << "no such GL context: " << context.why();
    const int frameW = where.letterboxed ? kContextW - 20 : kContextW;
    const int frameH = where.letterboxed ? kContextH - 30 : kContextH;
    Pictures pictures;
    auto play = [&](bool still, std::vector<RenderStats>& stats) {
        GLRenderer gl(&test::GLTestContext::proc);
        EXPECT_TRUE(gl.ok()) << gl.error();
        gl.setStillLayer(still);
        if (where.letterboxed) gl.setPlacement(7, 11, kContextW, kContextH, {10, 20, 30, 255});
        std::vector<std::vector<std::uint8_t>> frames;
        for (const auto& [frame, held] : kFrames) {
            drawFrame(gl, pictures, frame, frameW, frameH);
            frames.push_back(gl.readPixels());
            stats.push_back(gl.lastFrameStats());
        }
        return frames;
    };
    std::vector<RenderStats> withLayer, without;
    const auto kept = play(true, withLayer);
    const auto whole = play(false, without);
    for (std::size_t i = 0; i < kFrames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // llvmpipe blends through its fast path or not depending on the target and what came
        // before, which rounds up to 4 levels apart; a stale, shifted or flipped layer would be
        // far more. And the picture stays as close to the software renderer's as drawn whole.
        EXPECT_LE(largestDifference(kept[i], whole[i]), 4);
        SoftwareRenderer soft;
        drawFrame(soft, pictures, kFrames[i].first, frameW, frameH);
        test::expectClose(kept[i], soft.pixels());
        EXPECT_EQ(withLayer[i].stillQuads, kFrames[i].second);
        EXPECT_EQ(without[i].stillQuads, 0u);
        // The tool under the backdrop is never drawn.
        EXPECT_EQ(withLayer[i].culled, 1u);
    }
    // A copy and the tool, where the whole frame takes four runs.
    EXPECT_EQ(withLayer[2].drawCalls, 2u);
    EXPECT_EQ(without[2].drawCalls, 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, GLStillLayerTest,
    ::testing::Values(Placement{"Es2", test::GLTestContext::Choice::Es2, false},
                      Placement{"Gl21", test::GLTestContext::Choice::Gl21, false},
                      Placement{"Es2Letterboxed", test::GLTestContext::Choice::Es2, true},
                      Placement{"Gl21Letterboxed", test::GLTestContext::Choice::Gl21, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct CoverCase {
    const char* name;
    float shiftX, degrees;  // of the backdrop
    bool clipped;
    std::size_t hidden;
};

[[maybe_unused]] void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class GLHiddenQuadsTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(GLHiddenQuadsTest, OnlyAnOpaquePictureOverTheWholeFrameHidesWhatIsBelow) {
    const CoverCase& c = GetParam();
    test::GLTestContext context(kContextW, kContextH);
    if (!context.ok()) GTEST_SKIP() << "no GL context: " << context.why();
    Pictures p;
    auto draw = [&](Renderer& r) {
        r.begin(kWindow, kContextW, kContextH);
        r.drawQuad(quad(p.tool.get(), {6, 100}, {30, 20}));  // at the left edge
        if (c.clipped) r.pushClip({0, 0, 160, 190});
        r.drawQuad(quad(p.backdrop.get(), {80 + c.shiftX, 100}, {160, 200}, c.degrees));
        if (c.clipped) r.popClip();
        r.drawQuad(quad(p.girl.get(), {81.3f, 97.7f}, {40.2f, 70.1f}));
        r.end();
    };
    GLRenderer gl(&test::GLTestContext::proc);
    ASSERT_TRUE(gl.ok()) << gl.error();
    draw(gl);
    EXPECT_EQ(gl.lastFrameStats().culled, c.hidden);
    SoftwareRenderer soft;
    draw(soft);
    test::expectClose(gl.readPixels(), soft.pixels());
}

INSTANTIATE_TEST_SUITE_P(Covers, GLHiddenQuadsTest,
                         ::testing::Values(CoverCase{"TheWholeFrame", 0, 0, false, 1},
                                           CoverCase{"AllButAStrip", 8, 0, false, 0},
                                           CoverCase{"TurnedABit", 0, 1, false, 0},
                                           CoverCase{"ClippedShort", 0, 0, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GLStillLayer, APictureGoneIsNotCopiedEvenIfItsGLNameComesBack) {
    // Mesa hands a deleted texture's name out again only when asked to (other drivers may
    // always do); read when the context is made.
    ::setenv("force_gl_names_reuse", "true", 1);
    test::GLTestContext context(kContextW, kContextH);
    if (!context.ok()) GTEST_SKIP() << "no GL context: " << context.why();
    Pictures pictures;
    GLRenderer gl(&test::GLTestContext::proc);
    ASSERT_TRUE(gl.ok()) << gl.error();
    drawFrame(gl, pictures, {kPlain, 40}, kContextW, kContextH);
    drawFrame(gl, pictures, {kPlain, 60}, kContextW, kContextH);
    ASSERT_TRUE(gl.lastFrameStats().stillLayerMade);

    // A new room's backdrop, the same size and place: its texture takes the old one's name.
    pictures.backdrop = nullptr;
    pictures.backdrop = picture("next backdrop", 520, 280, 255, 128);
    drawFrame(gl, pictures, {kPlain, 40}, kContextW, kContextH);
    EXPECT_EQ(gl.lastFrameStats().stillQuads, 0u);
    SoftwareRenderer soft;
    drawFrame(soft, pictures, {kPlain, 40}, kContextW, kContextH);
    test::expectClose(gl.readPixels(), soft.pixels());
}

TEST(GLStillLayer, AStillFrameCostsOneCopyAndTheLayerCountsAsTextureMemory) {
    test::GLTestContext context(kContextW, kContextH);
    if (!context.ok()) GTEST_SKIP() << "no GL context: " << context.why();
    Pictures pictures;
    GLRenderer gl(&test::GLTestContext::proc);
    ASSERT_TRUE(gl.ok()) << gl.error();
    for (int i = 0; i < 3; ++i) drawFrame(gl, pictures, {kPlain, 40}, kContextW, kContextH);
    EXPECT_EQ(gl.lastFrameStats().stillQuads, 4u);
    EXPECT_EQ(gl.lastFrameStats().drawCalls, 1u);
    const std::size_t withLayer = gl.textureBytes();
    gl.setStillLayer(false);
    EXPECT_EQ(withLayer - gl.textureBytes(), std::size_t(kContextW) * kContextH * 4);
}

}  // namespace
}  // namespace tiplow
