// The particle simulation: emission rate, duration, motion, interpolation, position types.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/core/Random.h"
#include "engine/particles/ParticleEmitter.h"

namespace tiplow {
namespace {

// Fixed step for the whole simulation, so the expected counts and positions below can be worked
// out by hand. A rate of 60 per second gives one particle per frame.
constexpr float kFrame = 1.0f / 60.0f;

// Variances contribute nothing: every random draw is 0.
ParticleEmitter::RandomSource noVariance() {
    // A drawn value scales the variance around the base value, so a constant 0 leaves the base
    // values as they are and makes the results exact.
    return [] { return 0.0f; };
}

// A plain gravity emitter: long-lived, motionless particles.
ParticleDefinition still(int maxParticles = 100, float lifespan = 10.0f) {
    // Speed and accelerations keep their defaults, and emissionRate stays unset, so the rate
    // follows from the arguments: 100 / 10 = 10 particles per second by default.
    ParticleDefinition d;
    d.maxParticles = maxParticles;
    d.particleLifespan = lifespan;
    d.startParticleSize = 8.0f;
    return d;
}

void run(ParticleEmitter& emitter, float seconds) {
    // Rounds to the nearest whole frame, because a quotient that lands just under 30 would be
    // truncated to 29. For example, 0.95 s becomes 57 frames.
    const int frames = int(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) emitter.update(kFrame);
}

struct RateCase {
    const char* name;
    int maxParticles;
    float lifespan;
    // Left empty, the emitter uses maxParticles / lifespan.
    std::optional<float> emissionRate;
    // Rows with -1 emit for the whole run.
    float duration;
    float seconds;
    int expected;
};

TEST(ParticleEmitter, EmitsAtItsRateWithFractionsCarriedOver) {
    // Expected is rate times emitting time: 100 / 20 = 5 per second for 2 s gives 10, and 0.7 per
    // second for 3 s gives 2.1, so 2. In the 0.01 s row, 600 per second gives 6, where a full
    // frame would give 10. Where particles are emitted, the lifespan exceeds the run, so none die
    // before the count.
    const RateCase cases[] = {
        {"maxParticles / lifespan", 100, 20.0f, std::nullopt, -1.0f, 2.0f, 10},
        {"fractional rate per frame", 1000, 10.0f, std::nullopt, -1.0f, 1.5f, 150},
        {"rate below one per frame", 7, 10.0f, std::nullopt, -1.0f, 3.0f, 2},
        {"explicit emission rate", 500, 100.0f, 30.0f, -1.0f, 2.0f, 60},
        {"capped by maxParticles", 25, 100.0f, 1000.0f, -1.0f, 1.0f, 25},
        {"stops at the duration", 1000, 10.0f, std::nullopt, 0.5f, 2.0f, 50},
        {"duration inside one frame", 6000, 10.0f, std::nullopt, 0.01f, 1.0f, 6},
        {"zero lifespan emits nothing", 10, 0.0f, std::nullopt, -1.0f, 1.0f, 0},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleDefinition d = still(c.maxParticles, c.lifespan);
        d.emissionRate = c.emissionRate;
        d.duration = c.duration;
        ParticleEmitter emitter(d, noVariance());
        run(emitter, c.seconds);
        // One particle of tolerance absorbs rounding in the summed frame times. Dropping the
        // fraction in each frame would miss by far more: at 0.7 per second nothing would ever be
        // emitted.
        EXPECT_NEAR(double(emitter.particleCount()), c.expected, 1.0);
    }
}

// Rates no integer holds, which the reader accepts: up to FLT_MAX, or maxParticles over a
// lifespan so short that the quotient is infinite. They fill the system, nothing more.
TEST(ParticleEmitter, AHugeOrInfiniteRateFillsTheSystemAndKeepsEmitting) {
    ParticleDefinition huge = still(10, 0.5f);
    // One frame asks for about 1.7e28 particles, more than any integer type holds, so the amount
    // has to be limited before it is converted to a count.
    huge.emissionRate = 1e30f;
    ParticleDefinition infinite = still(10, 1e-40f);
    // Checks the premise of the second case: 10 / 1e-40 is 1e41, beyond the largest float. A
    // lifespan of exactly 0 would not do, since it gives a rate of 0.
    ASSERT_TRUE(std::isinf(infinite.effectiveEmissionRate()));
    for (const ParticleDefinition& d : {huge, infinite}) {
        ParticleEmitter emitter(d, noVariance());
        emitter.update(kFrame);
        EXPECT_EQ(emitter.particleCount(), 10u);
        run(emitter, 1.0f);
        // A lifespan of 1e-40 s is far shorter than a frame, so the count stays at 10 only if an
        // update leaves newly emitted particles in place of the expired ones.
        EXPECT_EQ(emitter.particleCount(), 10u);
    }
    ParticleEmitter refills(huge, noVariance());
    run(refills, 2.0f);  // particles die at 0.5 s and are replaced at once
    EXPECT_EQ(refills.particleCount(), 10u);
}

TEST(ParticleEmitter, SteadyStateStaysWithinMaxParticlesWithoutReallocating) {
    ParticleEmitter emitter(still(60, 1.0f), noVariance());
    run(emitter, 0.1f);
    // Taken when only about 6 of 60 particles exist. The address can stay the same up to the full
    // count only if the room for maxParticles is there from the beginning.
    const Particle* storage = emitter.particles().data();
    std::size_t most = 0;
    // 600 frames are 10 s, or ten lifespans, at one birth and about one death per frame. The peak
    // is tracked because an overshoot within the run would not show in the final count.
    for (int i = 0; i < 600; ++i) {
        emitter.update(kFrame);
        most = std::max(most, emitter.particleCount());
    }
    EXPECT_LE(most, 60u);
    EXPECT_GE(emitter.particleCount(), 58u);  // dying particles are replaced
    EXPECT_EQ(emitter.particles().data(), storage);
}

TEST(ParticleEmitter, FinishesOnceTheDurationIsOverAndTheLastParticleDied) {
    ParticleDefinition d = still(100, 1.0f);
    d.duration = 0.5f;
    ParticleEmitter emitter(d, noVariance());
    run(emitter, 0.5f);
    // The two states differ: isActive() ends with emission, while finished() also waits for the
    // living particles. Here about 50 are still alive.
    EXPECT_FALSE(emitter.isActive());
    EXPECT_FALSE(emitter.finished());
    const std::size_t emitted = emitter.particleCount();
    // The last particle was born just before 0.5 s and lives 1 s.
    run(emitter, 0.95f);
    // At 1.45 s only the particles born after about 0.45 s are left. The next 0.1 s passes 1.5 s,
    // when the last one dies.
    EXPECT_GT(emitter.particleCount(), 0u);
    EXPECT_LE(emitter.particleCount(), emitted);
    EXPECT_FALSE(emitter.finished());
    run(emitter, 0.1f);
    EXPECT_EQ(emitter.particleCount(), 0u);
    EXPECT_TRUE(emitter.finished());
}

TEST(ParticleEmitter, ForeverNeverFinishesUntilStopped) {
    ParticleDefinition d = still(20, 0.5f);
    d.duration = ParticleDefinition::kForever;
    ParticleEmitter emitter(d, noVariance());
    run(emitter, 120.0f);
    EXPECT_TRUE(emitter.isActive());
    EXPECT_FALSE(emitter.finished());
    EXPECT_GT(emitter.particleCount(), 0u);

    emitter.stop();
    // stop() ends emission but lets living particles run out, so the wait has to be longer than
    // their lifespan of 0.5 s.
    run(emitter, 0.6f);
    EXPECT_TRUE(emitter.finished());
}

TEST(ParticleEmitter, OverridesAfterLoadingTakeEffect) {
    ParticleDefinition d = still(1000, 10.0f);
    d.startParticleSize = 10.0f;
    d.finishParticleSize = 10.0f;
    ParticleEmitter emitter(d, noVariance());
    emitter.setDuration(0.2f);
    emitter.setStartSize(40.0f);
    // The definition's finish size of 10 would shrink the particles from 40 towards 10. With this
    // setting the end size has to follow the overridden start size, so they are still 40 after a
    // second.
    emitter.setEndSize(ParticleDefinition::kSameAsStartSize);
    run(emitter, 1.0f);
    EXPECT_FALSE(emitter.isActive());
    // 1000 / 10 = 100 per second for the overridden 0.2 s gives 20.
    EXPECT_NEAR(double(emitter.particleCount()), 20.0, 1.0);
    for (const Particle& p : emitter.particles()) EXPECT_FLOAT_EQ(p.size, 40.0f);

    // A longer duration set later reopens emission.
    emitter.setDuration(ParticleDefinition::kForever);
    EXPECT_TRUE(emitter.isActive());
}

TEST(ParticleEmitter, VariancesSpreadAroundTheBaseValues) {
    ParticleDefinition d = still(1, 10.0f);
    // With one particle allowed, the derived rate would be 0.1 per second and the first birth 10 s
    // away. At 60 per second the first frame emits it.
    d.emissionRate = 60.0f;
    d.startParticleSize = 10.0f;
    d.startParticleSizeVariance = 4.0f;
    d.particleLifespanVariance = 2.0f;
    d.sourcePositionVarianceX = 5.0f;
    d.startColor = {0.5f, 0.5f, 0.5f, 0.9f};
    d.startColorVariance = {0.2f, 0.2f, 0.2f, 0.5f};
    struct Draw {
        float value;
        float size, life, x, alpha;
    };
    // A draw of 1 gives size 10 + 4 = 14, life 10 + 2 = 12 and alpha 0.9 + 0.5 = 1.4, cut to 1. A
    // draw of -1 gives 6, 8 and 0.4. Each draw has the same value, so the order in which the
    // emitter draws does not matter.
    const Draw draws[] = {{1.0f, 14.0f, 12.0f, 5.0f, 1.0f}, {-1.0f, 6.0f, 8.0f, -5.0f, 0.4f}};
    for (const Draw& draw : draws) {
        SCOPED_TRACE(draw.value);
        ParticleEmitter emitter(d, [v = draw.value] { return v; });
        emitter.update(kFrame);
        ASSERT_EQ(emitter.particleCount(), 1u);
        const Particle& p = emitter.particles()[0];
        EXPECT_FLOAT_EQ(p.size, draw.size);
        // The full lifespan is expected after the update that emitted the particle, so a particle
        // must not age in its birth frame. Later tests rely on this when they run one update
        // before timing.
        EXPECT_FLOAT_EQ(p.timeToLive, draw.life);
        EXPECT_FLOAT_EQ(p.pos.x, draw.x);
        EXPECT_FLOAT_EQ(p.color.a, draw.alpha);  // clamped to 0..1
    }
}

TEST(ParticleEmitter, SizeColourAndRotationGoFromStartToFinish) {
    ParticleDefinition d = still(1, 1.0f);
    d.emissionRate = 60.0f;
    d.startParticleSize = 10.0f;
    d.finishParticleSize = 30.0f;
    d.startColor = {1.0f, 0.0f, 0.0f, 1.0f};
    d.finishColor = {0.0f, 0.0f, 1.0f, 0.0f};
    d.rotationStart = 0.0f;
    d.rotationEnd = 90.0f;
    ParticleEmitter emitter(d, noVariance());
    emitter.update(kFrame);
    // The update above only gives birth; these 30 frames are half of the 1 s life, so each value
    // should be midway: size 20, rotation 45.
    run(emitter, 0.5f);
    ASSERT_EQ(emitter.particleCount(), 1u);
    const Particle& p = emitter.particles()[0];
    EXPECT_NEAR(p.size, 20.0f, 1e-3);
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-4);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(p.rotation, 45.0f, 1e-3);
}

TEST(ParticleEmitter, FinishSizeMinusOneKeepsTheStartSize) {
    ParticleDefinition d = still(1, 1.0f);
    d.emissionRate = 60.0f;
    d.startParticleSize = 12.0f;
    d.finishParticleSize = ParticleDefinition::kSameAsStartSize;
    // With draws of 1, treating -1 as an ordinary size would give a finish of -1 + 50 = 49 and a
    // size of about 45 at 0.9 s. The marker therefore has to be recognised before variance is
    // applied.
    d.finishParticleSizeVariance = 50.0f;
    ParticleEmitter emitter(d, [] { return 1.0f; });
    emitter.update(kFrame);
    run(emitter, 0.9f);
    ASSERT_EQ(emitter.particleCount(), 1u);
    EXPECT_FLOAT_EQ(emitter.particles()[0].size, 12.0f + d.startParticleSizeVariance);
}

// One particle, followed for `seconds` after its birth.
Particle follow(const ParticleDefinition& base, float seconds) {
    ParticleDefinition d = base;
    // These three override whatever the caller set, and the lifespan of 10 s limits how long a
    // particle can be followed.
    d.maxParticles = 1;
    d.emissionRate = 60.0f;
    d.particleLifespan = 10.0f;
    ParticleEmitter emitter(d, noVariance());
    emitter.update(kFrame);
    run(emitter, seconds);
    EXPECT_EQ(emitter.particleCount(), 1u);
    // Returns a copy, since the emitter ends with this function. The default particle avoids
    // indexing an empty list after the check above has failed.
    return emitter.particleCount() ? emitter.particles()[0] : Particle{};
}

TEST(ParticleEmitter, GravityModeMotion) {
    ParticleDefinition up;
    up.angle = 90.0f;  // straight up, counter-clockwise from +x
    up.speed = 100.0f;
    up.gravityY = -100.0f;
    Particle p = follow(up, 1.0f);
    EXPECT_NEAR(p.pos.x, 0.0f, 1e-3);
    // Stepping at 1/60 s is off by about 100 / 120 = 0.83 from the exact 50, which the tolerance
    // of 2 covers.
    EXPECT_NEAR(p.pos.y, 100.0f - 50.0f, 2.0f);  // v·t + g·t²/2, to the stepping error
    EXPECT_NEAR(p.velocity.y, 0.0f, 1e-3);

    ParticleDefinition outward;
    // The particle needs some speed, because at the emission point itself there is no outward
    // direction for the radial acceleration to follow.
    outward.speed = 10.0f;  // along +x
    outward.radialAcceleration = 50.0f;
    p = follow(outward, 1.0f);
    EXPECT_GT(p.pos.x, 10.0f + 20.0f);  // pushed away from the emission point
    EXPECT_NEAR(p.pos.y, 0.0f, 1e-3);

    ParticleDefinition swirl;
    swirl.speed = 10.0f;
    swirl.tangentialAcceleration = 50.0f;
    p = follow(swirl, 0.5f);
    EXPECT_GT(p.pos.y, 1.0f);  // counter-clockwise from +x bends towards +y

    ParticleDefinition facing;
    facing.angle = 90.0f;
    facing.speed = 50.0f;
    facing.rotationIsDir = true;
    EXPECT_NEAR(follow(facing, 0.1f).rotation, -90.0f, 1e-3);  // clockwise degrees
}

TEST(ParticleEmitter, RadiusModeCirclesFromMaxToMinRadius) {
    ParticleDefinition d;
    d.emitterType = ParticleEmitterMode::Radius;
    d.maxParticles = 1;
    d.emissionRate = 60.0f;
    d.particleLifespan = 1.0f;
    d.maxRadius = 100.0f;
    d.minRadius = 0.0f;
    d.rotatePerSecond = 90.0f;
    ParticleEmitter emitter(d, noVariance());
    emitter.update(kFrame);
    ASSERT_EQ(emitter.particleCount(), 1u);
    EXPECT_NEAR(emitter.particles()[0].pos.x, 100.0f, 1e-3);
    EXPECT_NEAR(emitter.particles()[0].pos.y, 0.0f, 1e-3);
    // Half of the life takes the radius from 100 to 50 and turns the particle by 90 · 0.5 = 45
    // degrees, so x and y are both about 35.36.
    run(emitter, 0.5f);
    const Particle& p = emitter.particles()[0];
    EXPECT_NEAR(p.radius, 50.0f, 1e-2);
    const float half = 50.0f / std::sqrt(2.0f);  // 45 degrees, counter-clockwise
    EXPECT_NEAR(p.pos.x, half, 1e-2);
    EXPECT_NEAR(p.pos.y, half, 1e-2);
}

// Emits one motionless particle at (10, 20), then moves the emitter away.
struct MovedEmitter {
    ParticleEmitter emitter;
    explicit MovedEmitter(ParticlePositionType type, Vec2 movedTo, float scale = 1.0f)
        : emitter(
              [type] {
                  ParticleDefinition d = still(1, 10.0f);
                  d.emissionRate = 60.0f;
                  d.positionType = type;
                  return d;
              }(),
              noVariance()) {
        // Scale and position must be set before the first update, which emits the particle. The
        // second update runs after the move, and maxParticles of 1 keeps it from adding another
        // particle.
        emitter.setScale(scale, scale);
        emitter.setEmitterPosition({10.0f, 20.0f});
        emitter.update(kFrame);
        emitter.setEmitterPosition(movedTo);
        emitter.update(kFrame);
    }
    // at() checks the index, so a missing particle throws instead of reading past the end.
    const Particle& particle() const { return emitter.particles().at(0); }
};

struct PositionCase {
    const char* name;
    ParticlePositionType type;
    Vec2 movedTo;
    float scale;
    Vec2 local;
    Vec2 tracking;
};

TEST(ParticleEmitter, PositionTypeDecidesWhetherParticlesFollowTheEmitter) {
    // Local is the offset from the emitter in the node's own units: a birth at x = 10 with the
    // emitter now at 110 gives -100, or -50 at scale 2. In these rows local times scale plus the
    // emitter position gives tracking.
    const PositionCase cases[] = {
        {"free particles stay where they were emitted",
         ParticlePositionType::Free,
         {110.0f, 20.0f},
         1.0f,
         {-100.0f, 0.0f},
         {10.0f, 20.0f}},
        {"relative behaves alike in the parent's space",
         ParticlePositionType::Relative,
         {10.0f, -30.0f},
         1.0f,
         {0.0f, 50.0f},
         {10.0f, 20.0f}},
        {"free under a scaled node",
         ParticlePositionType::Free,
         {110.0f, 20.0f},
         2.0f,
         {-50.0f, 0.0f},
         {10.0f, 20.0f}},
        {"grouped particles ride along",
         ParticlePositionType::Grouped,
         {110.0f, 20.0f},
         1.0f,
         {0.0f, 0.0f},
         {110.0f, 20.0f}},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        MovedEmitter moved(c.type, c.movedTo, c.scale);
        const Vec2 local = moved.emitter.localPosition(moved.particle());
        const Vec2 tracking = moved.emitter.trackingPosition(moved.particle());
        EXPECT_FLOAT_EQ(local.x, c.local.x);
        EXPECT_FLOAT_EQ(local.y, c.local.y);
        EXPECT_FLOAT_EQ(tracking.x, c.tracking.x);
        EXPECT_FLOAT_EQ(tracking.y, c.tracking.y);
    }
}

TEST(ParticleEmitter, ParkingFarAwayLeavesFreeParticlesExactlyInPlace) {
    MovedEmitter parked(ParticlePositionType::Free, {545.0f, 5645464.0f});
    const Vec2 tracking = parked.emitter.trackingPosition(parked.particle());
    // Exact comparison on purpose. Around 5645464 neighbouring floats are 0.5 apart, so an
    // ordinary tolerance on a large offset would say little about the particle's own place.
    EXPECT_EQ(tracking.x, 10.0f);
    EXPECT_EQ(tracking.y, 20.0f);
}

TEST(ParticleEmitter, SameSeedSameParticles) {
    ParticleDefinition d = still(50, 2.0f);
    d.speed = 40.0f;
    d.speedVariance = 30.0f;
    d.angleVariance = 180.0f;
    auto positions = [&d](std::uint32_t seed) {
        Random random(seed);
        // The emitter draws through a reference to random, which is declared first and so outlives
        // it. Each call starts a new generator and emitter, leaving the seed as the only
        // difference.
        ParticleEmitter emitter(d, [&random] { return random.symmetric(); });
        run(emitter, 1.0f);
        std::vector<float> xs;
        for (const Particle& p : emitter.particles()) xs.push_back(p.pos.x);
        return xs;
    };
    EXPECT_EQ(positions(7), positions(7));
    EXPECT_NE(positions(7), positions(8));
}

TEST(ParticleEmitter, ResetStartsAfresh) {
    ParticleDefinition d = still(100, 10.0f);
    d.duration = 0.5f;
    ParticleEmitter emitter(d, noVariance());
    run(emitter, 1.0f);
    emitter.reset();
    EXPECT_EQ(emitter.particleCount(), 0u);
    EXPECT_TRUE(emitter.isActive());
    run(emitter, 1.0f);
    // 10 per second for 0.5 s gives 5. The first five live 10 s and would still count, making 10,
    // had reset() not removed them; and the duration has to start again for new ones to appear.
    EXPECT_NEAR(double(emitter.particleCount()), 5.0, 1.0);
}

}  // namespace
}  // namespace tiplow
