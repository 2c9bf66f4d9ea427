// One frame's update of a full 500-particle system, in each emitter mode.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/particles/ParticleEmitter.h"

namespace tiplow {
namespace {

// Times a single emitter step once births and deaths have settled, using one busy definition for
// both modes so that only the emitter type differs between the two results. Each run builds its
// own emitter and random source, warms the emitter up untimed, then keeps stepping the same one,
// so every timed frame continues from the last.
constexpr float kFrame = 1.0f / 60.0f;

ParticleDefinition busyDefinition(ParticleEmitterMode mode) {
    ParticleDefinition d;
    d.emitterType = mode;
    d.maxParticles = 500;
    d.particleLifespan = 2.0f;  // 250 births a second keep the system full
    d.particleLifespanVariance = 0.5f;
    d.angle = 90.0f;
    // A spread of 180 either side of 90 covers the full circle.
    d.angleVariance = 180.0f;
    d.speed = 120.0f;
    d.speedVariance = 40.0f;
    d.gravityY = -60.0f;
    d.radialAcceleration = 10.0f;
    d.radialAccelVariance = 5.0f;
    d.tangentialAcceleration = 20.0f;
    d.tangentialAccelVariance = 5.0f;
    d.maxRadius = 120.0f;
    d.maxRadiusVariance = 20.0f;
    d.minRadius = 5.0f;
    d.rotatePerSecond = 90.0f;
    d.rotatePerSecondVariance = 30.0f;
    d.sourcePositionVarianceX = 20.0f;
    d.sourcePositionVarianceY = 20.0f;
    d.startParticleSize = 24.0f;
    d.startParticleSizeVariance = 8.0f;
    d.finishParticleSize = 4.0f;
    d.rotationEnd = 180.0f;
    d.rotationEndVariance = 90.0f;
    d.startColorVariance = {0.2f, 0.2f, 0.2f, 0.1f};
    d.finishColor = {1.0f, 0.5f, 0.8f, 0.0f};
    return d;
}

void updateFullSystem(benchmark::State& state, ParticleEmitterMode mode) {
    // The fixed seed makes runs repeatable. The emitter's callback holds a reference to this
    // object, so it must be declared first and outlive the emitter.
    Random random(1);
    ParticleEmitter emitter(busyDefinition(mode), [&random] { return random.symmetric(); });
    // 600 frames of 1/60 s make 10 s, five times the mean lifespan of 2 s.
    for (int i = 0; i < 600; ++i) emitter.update(kFrame);  // reach the steady state
    for (auto _ : state) {
        emitter.update(kFrame);
        benchmark::DoNotOptimize(emitter.particles().data());
    }
    // Reports the final count, to show how full the system was.
    state.counters["particles"] = double(emitter.particleCount());
}

void BM_UpdateGravity500(benchmark::State& state) {
    updateFullSystem(state, ParticleEmitterMode::Gravity);
}
void BM_UpdateRadius500(benchmark::State& state) {
    updateFullSystem(state, ParticleEmitterMode::Radius);
}
BENCHMARK(BM_UpdateGravity500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateRadius500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tiplow
