// The particle simulation of one effect: emission, motion and ageing of its particles,
// independent of the node that draws them.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/particles/ParticleDefinition.h"

namespace tiplow {

// One live particle. What a renderer needs: ParticleEmitter::localPosition() (or
// trackingPosition()), size, rotation and color; the rest is simulation state.
struct Particle {
    Vec2 pos;               // offset from where it was emitted, emitter (node) units
    Vec2 origin;            // emitter position when emitted, tracking space (see ParticleEmitter)
    float size = 0.0f;      // diameter, emitter units
    float rotation = 0.0f;  // degrees clockwise
    ParticleColor color;
    float timeToLive = 0.0f;  // seconds

    // Per-second changes, fixed at birth.
    ParticleColor colorDelta{0.0f, 0.0f, 0.0f, 0.0f};
    float sizeDelta = 0.0f;
    float rotationDelta = 0.0f;

    // Gravity mode.
    Vec2 velocity;
    float radialAccel = 0.0f;
    float tangentialAccel = 0.0f;

    // Radius mode: pos = centre + radius · (cos angle, sin angle).
    Vec2 centre;
    float angle = 0.0f;         // radians
    float angularSpeed = 0.0f;  // radians/s
    float radius = 0.0f;
    float radiusDelta = 0.0f;  // per second
};

// Simulates the particles of one definition.
//
// Tracking space is the space whose motion emitted particles ignore: the world for the Free
// position type, the node's parent for Relative (Grouped particles ride with the node). The
// owner sets the emitter's position and scale in that space every frame before update().
// Particle motion is simulated in emitter units (the units of the definition); the node's
// own transform scales what it draws, so sizes and offsets grow with the node.
class ParticleEmitter {
public:
    // Uniform random numbers in [-1, 1].
    using RandomSource = std::function<float()>;

    // Without a random source the emitter uses a fixed-seed generator of its own.
    explicit ParticleEmitter(ParticleDefinition definition, RandomSource random = {});

    [[nodiscard]] const ParticleDefinition& definition() const { return def_; }

    // Changes applied after loading. Sizes count for particles emitted from then on; the
    // duration counts from the first update (kForever: never stops by itself).
    void setDuration(float seconds) { def_.duration = seconds; }
    void setStartSize(float size) { def_.startParticleSize = size; }
    void setStartSizeVariance(float variance) { def_.startParticleSizeVariance = variance; }
    void setEndSize(float size) { def_.finishParticleSize = size; }
    void setEndSizeVariance(float variance) { def_.finishParticleSizeVariance = variance; }
    void setPositionType(ParticlePositionType type) { def_.positionType = type; }
    void setRandomSource(RandomSource random);

    // Where the emitter is now, in tracking space (ignored for Grouped).
    void setEmitterPosition(Vec2 position) { position_ = position; }
    [[nodiscard]] Vec2 emitterPosition() const { return position_; }
    // Tracking-space units per emitter unit on each axis: the node's scale (Relative) or its
    // scale in the world (Free). Only the conversions below use it.
    void setScale(float scaleX, float scaleY);

    // Advances by `dt` seconds: ages and moves live particles, removes the dead, emits new
    // ones at the definition's rate (fractions carry over to the next update).
    void update(float dt);

    // Stops emitting; live particles play out.
    void stop() { stopped_ = true; }
    // Back to the start: no particles, emitting, elapsed time 0.
    void reset();

    // Still emitting: not stopped and the duration not over.
    [[nodiscard]] bool isActive() const;
    // No longer emitting and every particle has died.
    [[nodiscard]] bool finished() const { return !isActive() && particles_.empty(); }

    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
    [[nodiscard]] std::size_t particleCount() const { return particles_.size(); }
    [[nodiscard]] double elapsed() const { return elapsed_; }

    // A particle's position in emitter (node-local) units, for drawing under the node's
    // transform. Far-parked emitters lose float precision here; trackingPosition() does not.
    [[nodiscard]] Vec2 localPosition(const Particle& p) const;
    // A particle's position in tracking space, for drawing outside the node's transform
    // (sizes then need the scale too).
    [[nodiscard]] Vec2 trackingPosition(const Particle& p) const;

private:
    void emit(std::size_t count);
    void initParticle(Particle& p);
    void advance(Particle& p, float dt) const;
    float random() { return random_(); }

    ParticleDefinition def_;
    RandomSource random_;
    std::vector<Particle> particles_;  // reserved for maxParticles: no allocation per frame
    Vec2 position_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    double elapsed_ = 0.0;
    double emitCarry_ = 0.0;  // fraction of a particle owed to the next update
    bool stopped_ = false;
};

}  // namespace tiplow
