// The particle node: overrides, self-removal, free particles left behind, sizes scaling.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/DrawContext.h"
#include "engine/particles/ParticleSystem.h"
#include "tests/support/EngineFixture.h"

namespace tiplow {
namespace {

// Puts particle effects into a live scene and judges them by the node's state and by the quads one
// draw of the scene hands out. RecordingRenderer takes the place of a real renderer: it keeps the
// quads received since the last begin and ignores clips, so sizes and places can be measured
// without pixels. A test gets a definition from burst, may change it, and passes it to add; frames
// then moves time on, and drawn records a draw of the result.
class RecordingRenderer : public Renderer {
public:
    void begin(Size, int, int) override { quads.clear(); }
    void drawQuad(const Quad& q) override { quads.push_back(q); }
    void pushClip(const Rect&) override {}
    void popClip() override {}
    void end() override {}
    std::vector<Quad> quads;
};

ParticleDefinition burst(float duration) {
    ParticleDefinition d;
    d.maxParticles = 20;
    d.duration = duration;
    d.particleLifespan = 0.2f;
    d.startParticleSize = 10;
    d.textureFileName = "dot.png";
    return d;
}

class ParticleSystemTest : public test::EngineFixture {
protected:
    // The returned reference keeps the node alive after it has left the scene, so a test can still
    // ask it for its parent.
    RefPtr<ParticleSystem> add(ParticleDefinition d) {
        RefPtr<ParticleSystem> p = ParticleSystem::createWithDefinition(std::move(d), "test.plist");
        scene->addChild(p);
        return p;
    }
    std::vector<Quad> drawn() {
        RecordingRenderer r;
        Engine::get().director().drawScene(r);
        return r.quads;
    }
};

TEST_F(ParticleSystemTest, AFinishedEffectRemovesItselfAndAForeverOneStays) {
    RefPtr<ParticleSystem> shortOne = add(burst(0.1f));
    RefPtr<ParticleSystem> forever = add(burst(ParticleDefinition::kForever));
    frames(6);
    // Six frames are 0.1 s, less than the 0.2 s a particle lives, so none of the first ones has
    // died yet.
    EXPECT_GT(shortOne->getParticleCount(), 0u);
    frames(30);  // 0.1 s of emission + 0.2 s of life is over
    EXPECT_EQ(shortOne->getParent(), nullptr);
    frames(600);
    EXPECT_EQ(forever->getParent(), scene.get());
    EXPECT_GT(forever->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, DurationSetAfterLoadingTakesEffect) {
    RefPtr<ParticleSystem> p = add(burst(0.1f));
    p->setDuration(ParticleDefinition::kForever);
    frames(120);
    EXPECT_EQ(p->getParent(), scene.get());
    EXPECT_TRUE(p->isActive());
}

TEST_F(ParticleSystemTest, FreeParticlesStayWhereTheyWereWhenTheEmitterIsParked) {
    ParticleDefinition d = burst(ParticleDefinition::kForever);
    // A 10 s life and room for 100 mean that no particle dies or is refused during the 11 frames
    // run here.
    d.particleLifespan = 10;
    d.maxParticles = 100;
    d.emissionRate = 60.0f;  // one a frame
    RefPtr<ParticleSystem> p = add(d);
    p->setPosition(100, 100);
    frames(10);
    p->setPosition(100000, 100000);
    frames(1);
    const auto quads = drawn();
    ASSERT_FALSE(quads.empty());
    std::size_t nearHome = 0;
    // Corner 0 lies half the size of 10 to the left of the particle's centre: 100 - 5 = 95.
    for (const Quad& q : quads) nearHome += std::fabs(q.corners[0].pos.x - 95) < 1 ? 1 : 0;
    EXPECT_GE(nearHome, 9u);  // everything emitted before the move is still drawn at home
}

TEST_F(ParticleSystemTest, SizesScaleWithTheNode) {
    RefPtr<ParticleSystem> p = add(burst(ParticleDefinition::kForever));
    p->setPosition(50, 50);
    p->setScale(0.5f);
    frames(3);
    const auto quads = drawn();
    ASSERT_FALSE(quads.empty());
    // The start size of 10 times the node's scale of 0.5 gives a width of 5.
    EXPECT_NEAR(quads[0].corners[1].pos.x - quads[0].corners[0].pos.x, 5.0f, 1e-3);
}

TEST_F(ParticleSystemTest, MissingFileGivesAnEmptyNodeThatLeaves) {
    RefPtr<ParticleSystem> p = ParticleSystem::create("no-such-effect.plist");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isEmpty());
    EXPECT_TRUE(logged("no-such-effect.plist"));
    scene->addChild(p);
    frames(2);
    EXPECT_EQ(p->getParent(), nullptr);
}

}  // namespace
}  // namespace tiplow
