// Particle emission and motion in gravity and radius modes.
#include "engine/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tiplow {
namespace {

// Simulates one effect's particles: each update ages and moves the live ones, drops the dead, then
// emits as many as the rate and the free room allow. A particle's start values and per-second
// changes are drawn at birth, so later steps only add them up and need no more random numbers.
// Motion is kept as an offset from the emission point, and the emitter position and scale come in
// only when an offset is converted for drawing. The owner has to set both before each update,
// because newborn particles record the current position as their origin.
constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Stand-in until a caller plugs in the engine's seedable source: xorshift32, fixed seed.
ParticleEmitter::RandomSource defaultRandom() {
    // The state lives in the closure, so emitters that use this source all draw the same sequence.
    // The seed must not be zero: xorshift maps zero to zero and would return -1 for ever.
    return [state = std::uint32_t{0x9e3779b9u}]() mutable {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(double(state) / double(0xffffffffu) * 2.0 - 1.0);
    };
}

// Each channel varies by its own random number and is then clamped: base 0.8, variance 0.5 and a
// draw of 1 give 1.3, stored as 1.
ParticleColor varied(const ParticleColor& base, const ParticleColor& variance, float r0, float r1,
                     float r2, float r3) {
    return {clamp01(base.r + variance.r * r0), clamp01(base.g + variance.g * r1),
            clamp01(base.b + variance.b * r2), clamp01(base.a + variance.a * r3)};
}

}  // namespace

ParticleEmitter::ParticleEmitter(ParticleDefinition definition, RandomSource random)
    : def_(std::move(definition)), random_(random ? std::move(random) : defaultRandom()) {
    // Read from def_, since the parameter has been moved from by now. update() never fills past
    // maxParticles, so the array does not reallocate later.
    particles_.reserve(std::size_t(std::max(def_.maxParticles, 0)));
}

void ParticleEmitter::setRandomSource(RandomSource random) {
    random_ = random ? std::move(random) : defaultRandom();
}

void ParticleEmitter::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
}

bool ParticleEmitter::isActive() const {
    // Any negative duration counts as endless here. A duration of 0 is over at once and emits
    // nothing.
    return !stopped_ && (def_.duration < 0.0f || elapsed_ < double(def_.duration));
}

void ParticleEmitter::reset() {
    // Clearing keeps the reserved storage. The random source is not rewound, so a second run
    // continues its sequence.
    particles_.clear();
    elapsed_ = 0.0;
    emitCarry_ = 0.0;
    stopped_ = false;
}

void ParticleEmitter::update(float dt) {
    // Written as a negated test so that a NaN step is rejected along with zero and negative ones.
    if (!(dt > 0.0f)) return;

    // Swap-remove keeps the array dense; draw order among particles does not matter.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0f) {
            // The last particle moves into this slot, so i stays put and the next pass ages the
            // moved one. Advancing i here would make it miss a step.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        advance(p, dt);
        ++i;
    }

    // Emission follows ageing, so a newborn is first drawn at its birth state and first moves on
    // the next update.
    if (isActive()) {
        // Only the part of this step that lies inside the duration emits, so a burst gives
        // rate x duration particles whatever the frame length.
        double window = dt;
        // With duration 0.5, rate 100 and a single step of 2 seconds, the window is 0.5 and 50
        // particles are due.
        if (def_.duration >= 0.0f) window = std::min(window, double(def_.duration) - elapsed_);
        emitCarry_ += double(def_.effectiveEmissionRate()) * window;
        // The unsigned subtraction cannot wrap, because emission is limited to the room and the
        // count therefore never exceeds maxParticles.
        const std::size_t room = std::size_t(std::max(def_.maxParticles, 0)) - particles_.size();
        // A full system drops what it could not emit instead of bursting once room appears.
        // The carry is compared before it is converted: a file may ask for a rate (or a
        // lifespan so short) that no integer holds, even an infinite one.
        std::size_t count = room;
        // At rate 6 and steps of 0.25 s, 1.5 particles fall due: the first step emits 1 and keeps
        // 0.5, the second reaches 2 and emits 2.
        if (emitCarry_ < double(room)) {
            const double whole = std::floor(emitCarry_);
            count = std::size_t(whole);
            emitCarry_ -= whole;
        } else {
            emitCarry_ = 0.0;
        }
        emit(count);
    }
    elapsed_ += dt;
}

void ParticleEmitter::emit(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        particles_.emplace_back();
        initParticle(particles_.back());
    }
}

void ParticleEmitter::initParticle(Particle& p) {
    const ParticleDefinition& d = def_;

    // A lifespan of 1 with variance 0.5 gives 0.5 to 1.5 seconds; a variance above the lifespan
    // can reach the clamp at zero.
    p.timeToLive = std::max(0.0f, d.particleLifespan + d.particleLifespanVariance * random());
    // A particle of zero life dies on its next update; its deltas are never used.
    const float perSecond = p.timeToLive > 0.0f ? 1.0f / p.timeToLive : 0.0f;

    p.origin = position_;
    p.pos = {d.sourcePositionVarianceX * random(), d.sourcePositionVarianceY * random()};

    // Drawn into named variables because the evaluation order of function arguments is
    // unspecified; this way a seeded source gives the same colors with every compiler.
    const float r0 = random(), r1 = random(), r2 = random(), r3 = random();
    p.color = varied(d.startColor, d.startColorVariance, r0, r1, r2, r3);
    const float r4 = random(), r5 = random(), r6 = random(), r7 = random();
    const ParticleColor end = varied(d.finishColor, d.finishColorVariance, r4, r5, r6, r7);
    // Difference over lifetime, so the end color is reached just as the particle dies.
    p.colorDelta = {(end.r - p.color.r) * perSecond, (end.g - p.color.g) * perSecond,
                    (end.b - p.color.b) * perSecond, (end.a - p.color.a) * perSecond};

    p.size = std::max(0.0f, d.startParticleSize + d.startParticleSizeVariance * random());
    // The marker is matched exactly, and then the end size variance is ignored too.
    if (d.finishParticleSize == ParticleDefinition::kSameAsStartSize) {
        p.sizeDelta = 0.0f;
    } else {
        const float endSize =
            std::max(0.0f, d.finishParticleSize + d.finishParticleSizeVariance * random());
        p.sizeDelta = (endSize - p.size) * perSecond;
    }

    p.rotation = d.rotationStart + d.rotationStartVariance * random();
    const float endRotation = d.rotationEnd + d.rotationEndVariance * random();
    p.rotationDelta = (endRotation - p.rotation) * perSecond;

    const float angle = (d.angle + d.angleVariance * random()) * kRadiansPerDegree;
    if (d.emitterType == ParticleEmitterMode::Gravity) {
        const float speed = d.speed + d.speedVariance * random();
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAccel = d.radialAcceleration + d.radialAccelVariance * random();
        p.tangentialAccel = d.tangentialAcceleration + d.tangentialAccelVariance * random();
        if (d.rotationIsDir) {
            // Negated because atan2 counts counter-clockwise and rotation clockwise: straight up
            // gives -90. The zero delta keeps the start and end rotation settings from turning the
            // particle off its heading.
            p.rotation = -std::atan2(p.velocity.y, p.velocity.x) / kRadiansPerDegree;
            p.rotationDelta = 0.0f;
        }
    } else {
        // The random source offset becomes the centre of the circle, and pos is then moved onto
        // its rim so the first draw is already right.
        p.centre = p.pos;
        p.angle = angle;
        p.radius = d.maxRadius + d.maxRadiusVariance * random();
        const float endRadius = d.minRadius + d.minRadiusVariance * random();
        p.radiusDelta = (endRadius - p.radius) * perSecond;
        p.angularSpeed =
            (d.rotatePerSecond + d.rotatePerSecondVariance * random()) * kRadiansPerDegree;
        p.pos = {p.centre.x + std::cos(p.angle) * p.radius,
                 p.centre.y + std::sin(p.angle) * p.radius};
    }
}

void ParticleEmitter::advance(Particle& p, float dt) const {
    if (def_.emitterType == ParticleEmitterMode::Gravity) {
        // Radial and tangential accelerations act around the particle's emission point.
        const float length = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
        Vec2 radial;
        if (length > 0.0f) radial = {p.pos.x / length, p.pos.y / length};
        // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
        const Vec2 tangential = {-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel};
        p.velocity.x += (radial.x * p.radialAccel + tangential.x + def_.gravityX) * dt;
        p.velocity.y += (radial.y * p.radialAccel + tangential.y + def_.gravityY) * dt;
        // Uses the velocity just updated, so from rest under gravityY -100 a step of 0.5 s gives a
        // speed of -50 and a move of -25.
        p.pos.x += p.velocity.x * dt;
        p.pos.y += p.velocity.y * dt;
        // A particle at a standstill keeps its last heading; atan2(0, 0) would snap it to 0
        // degrees.
        if (def_.rotationIsDir && (p.velocity.x != 0.0f || p.velocity.y != 0.0f)) {
            p.rotation = -std::atan2(p.velocity.y, p.velocity.x) / kRadiansPerDegree;
        }
    } else {
        p.angle += p.angularSpeed * dt;
        p.radius += p.radiusDelta * dt;
        // Recomputed from centre, angle and radius rather than added to, so rounding does not push
        // the particle off its path.
        p.pos = {p.centre.x + std::cos(p.angle) * p.radius,
                 p.centre.y + std::sin(p.angle) * p.radius};
    }

    p.color.r += p.colorDelta.r * dt;
    p.color.g += p.colorDelta.g * dt;
    p.color.b += p.colorDelta.b * dt;
    p.color.a += p.colorDelta.a * dt;
    p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
    p.rotation += p.rotationDelta * dt;
}

Vec2 ParticleEmitter::localPosition(const Particle& p) const {
    if (def_.positionType == ParticlePositionType::Grouped) return p.pos;
    // Undo the emitter's travel since the particle left it, in emitter units.
    const double dx = double(p.origin.x) - double(position_.x);
    const double dy = double(p.origin.y) - double(position_.y);
    // Origin x 100, emitter now at 110 and scale 2 give -5 units, which the node's transform turns
    // back into 10 behind. A zero scale skips the division and leaves out the travel on that axis.
    return {p.pos.x + (scaleX_ != 0.0f ? float(dx / scaleX_) : 0.0f),
            p.pos.y + (scaleY_ != 0.0f ? float(dy / scaleY_) : 0.0f)};
}

Vec2 ParticleEmitter::trackingPosition(const Particle& p) const {
    // Grouped particles start from where the emitter is now, the others from where it was at their
    // birth.
    const Vec2 base = def_.positionType == ParticlePositionType::Grouped ? position_ : p.origin;
    return {base.x + p.pos.x * scaleX_, base.y + p.pos.y * scaleY_};
}

}  // namespace tiplow
