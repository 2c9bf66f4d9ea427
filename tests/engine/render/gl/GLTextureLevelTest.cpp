// The GL renderer draws art far below its size from the same halved copies as the software
// renderer: the pictures agree, only the copy goes to the GPU, and its CPU pixels go after.
// Skips when no GL context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/Texture.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "tests/engine/render/CheckerFixture.h"
#include "tests/engine/render/TrimFixture.h"
#include "tests/engine/render/gl/GLTestContext.h"
#include "tests/engine/render/gl/PaintedPicture.h"
#include "tests/engine/render/gl/PixelTolerance.h"

namespace tiplow {
namespace {

using test::expectClose;

// Gives each test its own hidden context and a renderer on it, with a square frame of
// kCheckerFrame pixels a side.
class GLTextureLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = std::make_unique<test::GLTestContext>(test::kCheckerFrame, test::kCheckerFrame);
        // A skip or a failed assertion here keeps the test body from running, so the bodies use
        // gl_ without checking it. TearDown still runs, with gl_ perhaps null.
        if (!context_->ok()) GTEST_SKIP() << "no GL context: " << context_->why();
        gl_ = std::make_unique<GLRenderer>(&test::GLTestContext::proc);
        ASSERT_TRUE(gl_->ok()) << gl_->error();
    }
    void TearDown() override {
        // The renderer goes first, while the context that its GL objects belong to still exists.
        gl_.reset();
        context_.reset();
    }
    std::unique_ptr<test::GLTestContext> context_;
    std::unique_ptr<GLRenderer> gl_;
};

TEST_F(GLTextureLevelTest, FineCheckersDrawnFarBelowTheirSizeComeOutAsTheirAverageGrey) {
    for (const test::CheckerCase& c : test::checkerCases()) {
        SCOPED_TRACE(c.name);
        const RefPtr<Texture> t = test::checkerTexture("checker", c.translucent);
        gl_->begin(test::kCheckerWindow, test::kCheckerFrame, test::kCheckerFrame);
        gl_->drawQuad(test::checkerQuad(t.get(), c));
        gl_->end();
        int inside = 0;
        EXPECT_EQ(test::offGreyPixels(gl_->readPixels(), c, 3, inside), 0);
        // Without this, a quad that missed the frame would pass the check above with no pixel
        // looked at.
        EXPECT_GT(inside, 10);
    }
}

TEST_F(GLTextureLevelTest, DrawsTrimmedImagesFarBelowTheirSizeAsTheSoftwareRendererDrawsWholeOnes) {
    const RefPtr<Texture> whole = test::blobTexture("whole");
    const RefPtr<Texture> trimmed = test::blobTexture("trimmed");
    // Only this copy is trimmed; the software renderer draws the untouched one, so a trim that
    // shifts or loses pixels shows up as a difference.
    ASSERT_TRUE(trimmed->trimTo(test::blobRects()));
    for (const float scale : {0.45f, 0.2f, 0.1f}) {
        SCOPED_TRACE(scale);
        SoftwareRenderer soft;
        // Both renderers run the same loop body and so get the same corners and colours; only the
        // texture differs.
        for (auto [r, t] : {std::pair<Renderer*, Texture*>{&soft, whole.get()}, {gl_.get(), trimmed.get()}}) {
            r->begin(test::kTrimWindow, test::kCheckerFrame, test::kCheckerFrame);
            for (int i = 0; i < 6; ++i) {
                // The size shrinks with the scale, down to 4 by 3 units at 0.1, while the turn
                // grows by 0.61 radians a quad, to 3.05 (nearly half a turn) for the last.
                const float w = 40 * scale, h = 30 * scale, turn = float(i) * 0.61f;
                const float cs = std::cos(turn), sn = std::sin(turn);
                // Three columns by two rows: quad 4 is in column 1 of row 1, at 12.3 + 30.17 =
                // 42.47 across and 15.6 + 35.29 = 50.89 up.
                const Vec2 at{12.3f + float(i % 3) * 30.17f, 15.6f + float(i / 3) * 35.29f};
                // Turns a point about the quad's first corner, not its centre, so `at` stays where
                // it is at every scale.
                auto corner = [&](float x, float y) { return Vec2{at.x + x * cs - y * sn, at.y + x * sn + y * cs}; };
                Quad q;
                q.texture = t;
                q.corners[0] = {corner(0, 0), 0, 1};
                q.corners[1] = {corner(w, 0), 1, 1};
                q.corners[2] = {corner(0, h), 0, 0};
                q.corners[3] = {corner(w, h), 1, 0};
                // Quads 1, 3 and 5 are tinted and translucent, so blending is compared as well as
                // plain drawing.
                if (i % 2 == 1) q.color = {200, 120, 255, 190};
                r->drawQuad(q);
            }
            r->end();
        }
        expectClose(gl_->readPixels(), soft.pixels());
    }
}

TEST_F(GLTextureLevelTest, SendsOnlyTheCopyAndLetsGoOfItsPixelsWhichComeBackForANewContext) {
    // An image file: a checker on a gradient, drawn at a fifth of its size only.
    SoftwareRenderer painter;
    {
        // The checker is needed only while it is painted; the PNG is written from the painter's
        // own pixels.
        const RefPtr<Texture> checker = test::checkerTexture("painted", false);
        painter.setClearColor({40, 120, 200, 255});
        painter.begin(test::kCheckerWindow, 200, 160);
        painter.drawQuad(test::checkerQuad(checker.get(), {"Enlarged", 1.4f, 10, false}));
        painter.end();
    }
    const test::PaintedPicture painted(painter, "gl-level");
    ASSERT_TRUE(painted.ok());
    // A bare pointer: `painted` owns the texture and its file, and must outlive every draw below.
    Texture* image = painted.texture();
    auto drawImage = [&](Renderer& r) {
        r.begin(test::kCheckerWindow, test::kCheckerFrame, test::kCheckerFrame);
        Quad q;
        q.texture = image;
        // 40 by 32 units, a fifth of the 200 by 160 picture each way.
        q.corners[0] = {{30.2f, 40.1f}, 0, 1};
        q.corners[1] = {{70.2f, 40.1f}, 1, 1};
        q.corners[2] = {{30.2f, 72.1f}, 0, 0};
        q.corners[3] = {{70.2f, 72.1f}, 1, 0};
        r.drawQuad(q);
        r.end();
    };
    // The reference is drawn first because it needs the pixels too. They are then let go, so that
    // the GL draw starts without them and has to fetch them from the file.
    SoftwareRenderer soft;
    drawImage(soft);
    image->releasePixels();

    drawImage(*gl_);
    EXPECT_EQ(gl_->lastFrameStats().uploads, 1u) << "the copy only";
    EXPECT_FALSE(image->pixelsResident());
    EXPECT_FALSE(image->halved().pixelsResident()) << "the GPU holds the copy; no CPU copy should stay";
    EXPECT_EQ(painted.cache().residentBytes(), 0u);
    expectClose(gl_->readPixels(), soft.pixels());

    // A lost context: the copy is made again from the file.
    gl_ = std::make_unique<GLRenderer>(&test::GLTestContext::proc);
    // The new renderer has no textures yet and the copy's CPU pixels are gone, so this draw has to
    // go back to the file, and again uploads one texture and leaves nothing resident.
    drawImage(*gl_);
    EXPECT_EQ(gl_->lastFrameStats().uploads, 1u);
    EXPECT_EQ(painted.cache().residentBytes(), 0u);
    expectClose(gl_->readPixels(), soft.pixels());
}

}  // namespace
}  // namespace tiplow
