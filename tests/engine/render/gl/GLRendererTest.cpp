// The GL renderer against the software reference, and its batching, culling and texture
// upload counters. Skips when no GL context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/Texture.h"
#include "engine/render/TextureLevel.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "tests/engine/render/TrimFixture.h"
#include "tests/engine/render/gl/GLTestContext.h"
#include "tests/engine/render/gl/PaintedPicture.h"
#include "tests/engine/render/gl/PixelTolerance.h"
#include "tests/engine/render/gl/QuadFixture.h"

namespace tiplow {
namespace {

constexpr int kFrameW = 120, kFrameH = 150;
const Size kWindow{160, 200};  // frame pixels are 0.75 window points: stretching is exercised

// A w x h texture whose colour depends on the texel, so orientation and sampling mistakes show.
RefPtr<Texture> gradient(const std::string& name, int w, int h, std::uint8_t alpha) {
    std::vector<std::uint8_t> px(std::size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[std::size_t((y * w + x) * 4)];
            p[0] = std::uint8_t(255 * x / std::max(1, w - 1));
            p[1] = std::uint8_t(255 * y / std::max(1, h - 1));
            p[2] = std::uint8_t((x * 37 + y * 11) % 256);
            p[3] = alpha == 255 ? 255 : std::uint8_t((alpha + x * 3) % 256);
        }
    return makeRef<Texture>(name, w, h, px);
}

using test::quad;

// Every feature the game's scenes use, overlapping so blending order matters. Sizes and
// positions keep texel edges off pixel centres: there nearest sampling may round either way in
// either renderer.
void drawFixture(Renderer& r, const Texture* opaque, const Texture* translucent, const Texture* wide) {
    r.begin(kWindow, kFrameW, kFrameH);
    r.drawQuad(quad(opaque, {80, 100}, {160, 200}));                               // background
    r.drawQuad(quad(wide, {80.3f, 20.7f}, {150.2f, 19.3f}));                       // many texels a pixel
    r.drawQuad(quad(opaque, {50.37f, 140.21f}, {60.3f, 44.1f}, 30, {255, 128, 64, 255}));  // rotated, tinted
    r.drawQuad(quad(translucent, {100.13f, 120.29f}, {70.1f, 50.3f}, 0, {255, 255, 255, 180}));
    r.drawQuad(quad(translucent, {90.21f, 70.33f}, {50.2f, 50.1f}, -15, {200, 255, 100, 255},
                    BlendFunc::additive()));
    r.drawQuad(quad(opaque, {120.17f, 170.41f}, {40.3f, 30.2f}, 0, {}, {}, {0.25f, 0.5f, 0.5f, 0.5f}));
    r.pushClip({20, 40, 60, 50});
    r.drawQuad(quad(opaque, {50.11f, 60.23f}, {100.3f, 90.1f}, 10, {90, 200, 255, 220}));
    r.popClip();
    r.drawQuad(quad(opaque, {300, 300}, {20, 20}));  // off the window
    r.end();
}

class GLRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = std::make_unique<test::GLTestContext>(kFrameW, kFrameH);
        if (!context_->ok()) GTEST_SKIP() << "no GL context: " << context_->why();
        gl_ = std::make_unique<GLRenderer>(&test::GLTestContext::proc);
        ASSERT_TRUE(gl_->ok()) << gl_->error();
        opaque_ = gradient("opaque", 13, 11, 255);
        translucent_ = gradient("translucent", 9, 7, 100);
        wide_ = gradient("wide", 600, 3, 255);  // too wide for an atlas page: a texture of its own
    }
    void TearDown() override {
        gl_.reset();
        opaque_ = translucent_ = wide_ = nullptr;
        context_.reset();
    }

    void drawFixture(Renderer& r) { tiplow::drawFixture(r, opaque_.get(), translucent_.get(), wide_.get()); }

    std::unique_ptr<test::GLTestContext> context_;
    std::unique_ptr<GLRenderer> gl_;
    RefPtr<Texture> opaque_, translucent_, wide_;
};

using test::expectClose;

TEST_F(GLRendererTest, MatchesTheSoftwareRendererPixelForPixelWithinTolerance) {
    SoftwareRenderer soft;
    drawFixture(soft);
    drawFixture(*gl_);
    const std::vector<std::uint8_t> got = gl_->readPixels();
    expectClose(got, soft.pixels());
}

TEST_F(GLRendererTest, DrawsTrimmedImagesAsTheSoftwareRendererDrawsWholeOnes) {
    const RefPtr<Texture> whole = test::blobTexture("whole");
    const RefPtr<Texture> trimmed = test::blobTexture("trimmed");
    ASSERT_TRUE(trimmed->trimTo(test::blobRects()));
    for (const test::TrimCase& c : test::trimCases()) {
        SCOPED_TRACE(c.name);
        SoftwareRenderer soft;
        for (auto [r, t] : {std::pair<Renderer*, Texture*>{&soft, whole.get()}, {gl_.get(), trimmed.get()}}) {
            r->begin(test::kTrimWindow, c.frameW, c.frameH);
            if (c.clip) r->pushClip({20, 30, 50, 40});
            for (const Quad& q : test::trimQuads(t, c)) r->drawQuad(q);
            if (c.clip) r->popClip();
            r->end();
        }
        expectClose(gl_->readPixels(), soft.pixels());
        // Two rectangles a quad where both show; the GPU holds only their box.
        EXPECT_GT(gl_->lastFrameStats().quads, 12u);
    }
}

TEST_F(GLRendererTest, DrawsTrapezoidsOfTurnedQuadsAsTheSoftwareRendererDrawsWholeImages) {
    const RefPtr<Texture> whole = test::wedgeTexture("whole");
    const RefPtr<Texture> rects = test::wedgeTexture("rects");
    const RefPtr<Texture> trapezoids = test::wedgeTexture("trapezoids");
    ASSERT_TRUE(rects->trimTo(test::wedgeRects()));
    ASSERT_TRUE(trapezoids->trimTo(test::wedgeRects(), test::wedgeSlants()));
    for (const test::TrimCase& c : test::trimCases()) {
        SCOPED_TRACE(c.name);
        SoftwareRenderer soft;
        // Quads drawn at under half their size sample a halved copy, which keeps only its box:
        // those are left out here, so that every quad drawn may lean in.
        const float sx = float(c.frameW) / test::kTrimWindow.width, sy = float(c.frameH) / test::kTrimWindow.height;
        auto nearSize = [&](const Texture* t) {
            std::vector<Quad> out;
            for (const Quad& q : test::trimQuads(t, c))
                if (atDrawnSize(q, sx, sy).texture == t) out.push_back(q);
            return out;
        };
        ASSERT_GE(nearSize(whole.get()).size(), 6u);
        double covered[2] = {};
        for (int pass = 0; pass < 3; ++pass) {
            Renderer* r = pass == 0 ? static_cast<Renderer*>(&soft) : gl_.get();
            const Texture* t = pass == 0 ? whole.get() : pass == 1 ? rects.get() : trapezoids.get();
            r->begin(test::kTrimWindow, c.frameW, c.frameH);
            if (c.clip) r->pushClip({20, 30, 50, 40});
            for (const Quad& q : nearSize(t)) r->drawQuad(q);
            if (c.clip) r->popClip();
            r->end();
            if (pass > 0) covered[pass - 1] = gl_->lastFrameStats().pixels;
        }
        expectClose(gl_->readPixels(), soft.pixels());
        // The turned quads draw less than their rectangles.
        EXPECT_LT(covered[1], covered[0] * 0.95);
    }
}

TEST_F(GLRendererTest, CountsDrawCallsQuadsSwitchesAndCulledQuads) {
    drawFixture(*gl_);
    const RenderStats s = gl_->lastFrameStats();
    // 7 quads on screen, the last one culled. Runs: background, the wide strip (drawn at a fifth
    // of its size, from a copy small enough for the atlas page), rotated and translucent (one
    // page, one blend); additive; the sub-image (alpha again); the clipped one.
    EXPECT_EQ(s.quads, 7u);
    EXPECT_EQ(s.culled, 1u);
    EXPECT_EQ(s.drawCalls, 4u);
    EXPECT_EQ(s.uploads, 3u);
}

struct BatchCase {
    const char* name;
    // Texture (0 and 1: small images, sharing an atlas page; 2: a texture of its own, drawn a
    // texel a pixel so that it is not swapped for a smaller copy),
    // additive blend, clipped, for each quad in order.
    std::vector<std::tuple<int, bool, bool>> quads;
    std::size_t drawCalls;
    std::size_t textureSwitches;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class GLBatchingTest : public GLRendererTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(GLBatchingTest, GroupsConsecutiveQuadsThatShareTextureBlendAndClip) {
    const BatchCase& c = GetParam();
    const Texture* textures[3] = {opaque_.get(), translucent_.get(), wide_.get()};
    gl_->begin(kWindow, kFrameW, kFrameH);
    bool clipped = false;
    for (auto [t, additive, clip] : c.quads) {
        if (clip != clipped) {
            if (clip) gl_->pushClip({0, 0, 100, 100});
            else gl_->popClip();
            clipped = clip;
        }
        const Rect uv = t == 2 ? Rect{0, 0, 7.5f / 600, 1} : Rect{0, 0, 1, 1};
        gl_->drawQuad(quad(textures[t], {50, 50}, {10, 10}, 0, {}, additive ? BlendFunc::additive() : BlendFunc{}, uv));
    }
    gl_->end();
    EXPECT_EQ(gl_->lastFrameStats().drawCalls, c.drawCalls);
    EXPECT_EQ(gl_->lastFrameStats().textureSwitches, c.textureSwitches);
    EXPECT_EQ(gl_->lastFrameStats().quads, c.quads.size());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GLBatchingTest,
    ::testing::Values(
        BatchCase{"OneTextureOneBlendIsOneCall", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1, 1},
        BatchCase{"SmallImagesShareAnAtlasPage", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, 1, 1},
        BatchCase{"AlternatingTexturesCostACallEach", {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {2, 0, 0}}, 4, 4},
        BatchCase{"ABlendChangeSplitsTheRun", {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 3, 1},
        BatchCase{"AClipChangeSplitsTheRun", {{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}}, 3, 1},
        BatchCase{"RunsOfTwoTextures", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}}, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GLRendererTest, ALongRunIsSplitWhereSixteenBitIndicesEnd) {
    // The first 4096 quads fill the top half; only the quads past the split reach the bottom.
    gl_->begin(kWindow, kFrameW, kFrameH);
    for (int i = 0; i < 4096 + 50; ++i)
        gl_->drawQuad(quad(opaque_.get(), i < 4096 ? Vec2{float(i % 160), 150} : Vec2{float(i - 4096), 50}, {4, 4}));
    gl_->end();
    EXPECT_EQ(gl_->lastFrameStats().drawCalls, 2u);
    EXPECT_EQ(gl_->lastFrameStats().quads, 4096u + 50u);
    const auto px = gl_->readPixels();
    auto lit = [&](int x, int y) {
        const std::size_t at = (std::size_t(y) * kFrameW + std::size_t(x)) * 4;
        return px[at] + px[at + 1] + px[at + 2] > 0;
    };
    // Window y 50 is frame row 112; the second run covers window x 0..51 there, pixels 0..38.
    EXPECT_TRUE(lit(20, 112));
    EXPECT_FALSE(lit(60, 112));
}

TEST_F(GLRendererTest, UploadsEachTextureOnceAndAgainForANewContext) {
    drawFixture(*gl_);
    EXPECT_EQ(gl_->lastFrameStats().uploads, 3u);
    drawFixture(*gl_);
    EXPECT_EQ(gl_->lastFrameStats().uploads, 0u);

    // A texture that outlives its renderer must not reuse the old GL name in a new one.
    gl_ = std::make_unique<GLRenderer>(&test::GLTestContext::proc);
    drawFixture(*gl_);
    EXPECT_EQ(gl_->lastFrameStats().uploads, 3u);
}

TEST_F(GLRendererTest, LetsGoOfUploadedPixelsAndReadsThemFromTheFileForANewContext) {
    // An image file: the software renderer's picture of the fixture.
    SoftwareRenderer painter;
    drawFixture(painter);
    const test::PaintedPicture painted(painter, "gl-release");
    ASSERT_TRUE(painted.ok());
    Texture* image = painted.texture();

    auto drawImage = [&](Renderer& r) {
        r.begin(kWindow, kFrameW, kFrameH);
        r.drawQuad(quad(image, {70.3f, 90.2f}, {150.1f, 170.3f}, 12));
        r.end();
    };
    SoftwareRenderer soft;
    drawImage(soft);
    drawImage(*gl_);
    EXPECT_FALSE(image->pixelsResident()) << "the GPU holds it; no CPU copy should stay";
    EXPECT_EQ(painted.cache().residentBytes(), 0u);
    expectClose(gl_->readPixels(), soft.pixels());

    // A lost context: the new renderer uploads it again, read back from the file.
    gl_ = std::make_unique<GLRenderer>(&test::GLTestContext::proc);
    drawImage(*gl_);
    EXPECT_EQ(gl_->lastFrameStats().uploads, 1u);
    expectClose(gl_->readPixels(), soft.pixels());
}

TEST_F(GLRendererTest, DegenerateQuadsAndTinyFramesAreHarmless) {
    Quad nan = quad(opaque_.get(), {std::nanf(""), 10}, {10, 10});
    Quad flat = quad(opaque_.get(), {10, 10}, {0, 10});
    Quad none = quad(nullptr, {10, 10}, {10, 10});
    gl_->begin({0, 0}, 0, 0);
    for (const Quad& q : {nan, flat, none}) gl_->drawQuad(q);
    gl_->popClip();  // unbalanced: ignored
    gl_->end();
    EXPECT_EQ(gl_->lastFrameStats().quads, 0u);
    EXPECT_EQ(gl_->lastFrameStats().culled, 3u);
    EXPECT_EQ(gl_->readPixels().size(), 4u);
}

// The desktop may pick either context type (desktop GL 2.1 on a software rasteriser, GL ES 2
// elsewhere): pictures must not depend on which.
class GLContextTypeTest : public ::testing::TestWithParam<test::GLTestContext::Choice> {};

std::string typeName(test::GLTestContext::Choice c) { return c == test::GLTestContext::Choice::Es2 ? "Es2" : "Gl21"; }

}  // namespace
namespace test {
// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(GLTestContext::Choice c, std::ostream* os) { *os << typeName(c); }
}  // namespace test
namespace {

TEST_P(GLContextTypeTest, DrawsTheFixtureAsTheSoftwareRendererOnEitherContextType) {
    test::GLTestContext context(kFrameW, kFrameH, GetParam());
    if (!context.ok()) GTEST_SKIP() << "no such GL context: " << context.why();
    const RefPtr<Texture> opaque = gradient("opaque", 13, 11, 255), translucent = gradient("translucent", 9, 7, 100),
                          wide = gradient("wide", 600, 3, 255);
    SoftwareRenderer soft;
    drawFixture(soft, opaque.get(), translucent.get(), wide.get());
    auto gl = std::make_unique<GLRenderer>(&test::GLTestContext::proc);
    ASSERT_TRUE(gl->ok()) << gl->error();
    drawFixture(*gl, opaque.get(), translucent.get(), wide.get());
    expectClose(gl->readPixels(), soft.pixels());
}

// Texel for texel, axis-aligned, on a frame of the window's own size: the rectangles a software
// GL draws through its fast path (llvmpipe's, for BGRA textures), plain, tinted and faded, over
// whole tiles of its frame (64 x 64 pixels) and parts of them.
TEST_P(GLContextTypeTest, DrawsTexelForTexelRectanglesAsTheSoftwareRendererOnEitherContextType) {
    constexpr int kW = 256, kH = 192;
    test::GLTestContext context(kW, kH, GetParam());
    if (!context.ok()) GTEST_SKIP() << "no such GL context: " << context.why();
    const RefPtr<Texture> backdrop = gradient("backdrop", kW, kH, 255), opaque = gradient("opaque", 128, 64, 255),
                          translucent = gradient("translucent", 100, 60, 100);
    auto draw = [&](Renderer& r) {
        const Size frame{float(kW), float(kH)};
        r.begin(frame, kW, kH);
        r.drawQuad(quad(backdrop.get(), {kW / 2.0f, kH / 2.0f}, frame, 0, {255, 220, 180, 255}));
        r.drawQuad(quad(opaque.get(), {64, 32}, {128, 64}));
        r.drawQuad(quad(opaque.get(), {192, 96}, {128, 64}, 0, {255, 128, 64, 255}));
        r.drawQuad(quad(translucent.get(), {60, 110}, {100, 60}));
        r.drawQuad(quad(translucent.get(), {180, 150}, {100, 60}, 0, {120, 255, 200, 160}));
        r.drawQuad(quad(opaque.get(), {100, 150}, {128, 64}, 0, {255, 255, 255, 90}));
        r.end();
    };
    SoftwareRenderer soft;
    draw(soft);
    auto gl = std::make_unique<GLRenderer>(&test::GLTestContext::proc);
    ASSERT_TRUE(gl->ok()) << gl->error();
    draw(*gl);
    expectClose(gl->readPixels(), soft.pixels());
}

// A large picture, an opaque core inside a translucent, partly transparent ring, over a
// backdrop: straight, turned, tinted, faded and added, at scales a software GL's fast path for
// rectangles takes (it rounded added quads up to 4 levels off).
TEST_P(GLContextTypeTest, DrawsALargeRingedPictureAsTheSoftwareRendererInEveryBlend) {
    test::GLTestContext context(kFrameW, kFrameH, GetParam());
    if (!context.ok()) GTEST_SKIP() << "no such GL context: " << context.why();
    constexpr int kW = 400, kH = 380;
    RefPtr<Texture> ringed = gradient("ringed", kW, kH, 255);
    {
        std::vector<std::uint8_t> px = ringed->pixels();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int edge = std::min({x, y, kW - 1 - x, kH - 1 - y});
                if (edge < 24) px[std::size_t((y * kW + x) * 4 + 3)] = std::uint8_t(edge < 6 ? 0 : 60 + edge * 4);
            }
        ringed = makeRef<Texture>("ringed", kW, kH, px);
    }
    const RefPtr<Texture> backdrop = gradient("backdrop", 13, 11, 255);
    struct Case {
        const char* name;
        float degrees, scale;
        Color4B color;
        BlendFunc blend;
    };
    const Case cases[] = {
        {"straight", 0, 0.35f, {}, {}},
        {"turned and tinted", 25, 0.3f, {255, 160, 90, 255}, {}},
        {"faded", 0, 0.35f, {255, 255, 255, 200}, {}},
        {"added at a quarter", 0, 0.25f, {}, BlendFunc::additive()},
        {"added at half", 0, 0.5f, {}, BlendFunc::additive()},
        {"added turned", 20, 0.35f, {}, BlendFunc::additive()},
    };
    auto gl = std::make_unique<GLRenderer>(&test::GLTestContext::proc);
    ASSERT_TRUE(gl->ok()) << gl->error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](Renderer& r) {
            r.begin(kWindow, kFrameW, kFrameH);
            r.drawQuad(quad(backdrop.get(), {80, 100}, {160, 200}));
            r.drawQuad(quad(ringed.get(), {80.3f, 99.7f}, {kW * c.scale, kH * c.scale}, c.degrees, c.color, c.blend));
            r.end();
        };
        SoftwareRenderer soft;
        draw(soft);
        draw(*gl);
        expectClose(gl->readPixels(), soft.pixels());
    }
}

INSTANTIATE_TEST_SUITE_P(Types, GLContextTypeTest,
                         ::testing::Values(test::GLTestContext::Choice::Es2, test::GLTestContext::Choice::Gl21),
                         [](const auto& info) { return typeName(info.param); });

TEST(GLRendererLoad, AMissingEntryPointIsAClearErrorNotACrash) {
    GLRenderer r([](const char*) -> void* { return nullptr; });
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find("glActiveTexture"), std::string::npos) << r.error();
    r.begin({10, 10}, 10, 10);
    r.drawQuad({});
    r.end();
    EXPECT_TRUE(r.readPixels().empty());
}

}  // namespace
}  // namespace tiplow
