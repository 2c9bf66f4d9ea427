// The particle effect node.
#include "engine/particles/ParticleSystem.h"

#include <cmath>

#include "engine/core/DrawContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Sprite.h"

namespace tiplow {

namespace {

// Turns an effect file into a node that runs a particle emitter and draws its particles as
// textured quads. Creation loads the definition and texture; if the definition cannot be loaded
// the node has no emitter, and the methods check for that before using it. Each update first tells
// the emitter where the node is and how it is scaled, then advances it, and may end by taking the
// node out of the tree. Drawing picks the space that matches the position type, so it has to agree
// with the placement done in update.
Vec2 axisScales(const AffineTransform& t) { return {std::hypot(t.a, t.b), std::hypot(t.c, t.d)}; }

// Clamps before scaling, since a value outside 0 to 255 would wrap in a byte. Rounds to nearest,
// so 0.5 becomes 128; fmax turns NaN into 0.
std::uint8_t channel(float v) { return std::uint8_t(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255)); }

}  // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    const std::string path = Engine::get().textures().resolve(plistFile);
    if (path.empty()) {
        logf("Particles: effect \"%s\" not found", plistFile.c_str());
        return makeRef<ParticleSystem>(plistFile);
    }
    std::optional<ParticleDefinition> definition = ParticleDefinition::load(path);
    if (!definition) return makeRef<ParticleSystem>(plistFile);  // load() logged why
    // The file name as the caller gave it, not the resolved path, becomes the node's name.
    return createWithDefinition(std::move(*definition), plistFile);
}

RefPtr<ParticleSystem> ParticleSystem::createWithDefinition(ParticleDefinition def,
                                                            const std::string& name) {
    RefPtr<ParticleSystem> system = makeRef<ParticleSystem>(name);
    TextureCache& textures = Engine::get().textures();
    // An embedded image wins over the file name, which then serves only as the cache key. With
    // neither name nor key, an effect called "fire" uses "fire#texture".
    if (!def.textureImageData.empty()) {
        const std::string key = def.textureFileName.empty() ? name + "#texture" : def.textureFileName;
        system->texture_ = textures.addPng(key, def.textureImageData);
    } else if (!def.textureFileName.empty()) {
        system->texture_ = textures.get(def.textureFileName);
    }
    Random& random = Engine::get().random();
    // Must come after the texture lookup, because the move empties def. The lambda holds the
    // engine's generator by reference, so that generator has to outlive the emitter.
    system->emitter_ = std::make_unique<ParticleEmitter>(std::move(def), [&random] { return random.symmetric(); });
    return system;
}

ParticleSystem::ParticleSystem(std::string name) : name_(std::move(name)) {
    setAnchorPoint({0.5f, 0.5f});
}

std::string ParticleSystem::imageName() const { return texture_ ? texture_->name() : ""; }

void ParticleSystem::setDuration(float s) {
    if (emitter_) emitter_->setDuration(s);
}
// An empty node reports 0 rather than -1, so it does not look endless.
float ParticleSystem::getDuration() const { return emitter_ ? emitter_->definition().duration : 0; }
void ParticleSystem::setStartSize(float s) {
    if (emitter_) emitter_->setStartSize(s);
}
void ParticleSystem::setEndSize(float s) {
    if (emitter_) emitter_->setEndSize(s);
}
void ParticleSystem::setStartSizeVar(float v) {
    if (emitter_) emitter_->setStartSizeVariance(v);
}
void ParticleSystem::setEndSizeVar(float v) {
    if (emitter_) emitter_->setEndSizeVariance(v);
}
void ParticleSystem::setPositionType(ParticlePositionType type) {
    if (emitter_) emitter_->setPositionType(type);
}
void ParticleSystem::stopSystem() {
    if (emitter_) emitter_->stop();
}
void ParticleSystem::resetSystem() {
    if (emitter_) emitter_->reset();
}
bool ParticleSystem::isActive() const { return emitter_ && emitter_->isActive(); }
std::size_t ParticleSystem::getParticleCount() const { return emitter_ ? emitter_->particleCount() : 0; }

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Without this the node gets no update calls, so it would neither emit nor remove itself.
    scheduleUpdate();
}

// Needs an emitter; update() checks for one before calling.
void ParticleSystem::placeEmitter() {
    // Free particles stay where they were emitted in the world; relative ones ride with the
    // parent; grouped ones with the node itself.
    switch (emitter_->definition().positionType) {
        case ParticlePositionType::Free: {
            const AffineTransform t = nodeToWorldTransform();
            const Vec2 s = axisScales(t);
            // The anchor point is the emission point, taken through the full transform so that
            // movement of any ancestor counts.
            emitter_->setEmitterPosition(t.apply(getAnchorPointInPoints()));
            emitter_->setScale(s.x, s.y);
            break;
        }
        case ParticlePositionType::Relative:
            // A node's position is already expressed in its parent's space, so no transform is
            // needed.
            emitter_->setEmitterPosition(getPosition());
            emitter_->setScale(getScaleX(), getScaleY());
            break;
        // Nothing to set: draw() takes grouped particles from localPosition(), which uses neither
        // emitter position nor scale for them.
        case ParticlePositionType::Grouped: break;
    }
}

void ParticleSystem::update(float dt) {
    if (emitter_) {
        // Placed first so that particles born in this step start at the node's current position.
        placeEmitter();
        emitter_->update(dt);
    }
    // An endless effect stays attached even after stopSystem() and the last particle's death, so
    // resetSystem() can start it again. A timed one that is stopped early still waits for its live
    // particles.
    const bool over = !emitter_ || (emitter_->definition().duration != ParticleDefinition::kForever &&
                                     emitter_->finished());
    // Kept last because the parent may hold the final reference to this node; no member should be
    // touched after it.
    if (over && autoRemove_) removeFromParent();
}

void ParticleSystem::draw(DrawContext& ctx, const AffineTransform& toWorld) {
    // Only drawing needs the texture: an effect without one still runs, ends and removes itself on
    // time.
    if (!emitter_ || !texture_ || emitter_->particleCount() == 0) return;
    const ParticleDefinition& def = emitter_->definition();
    const bool flipV = def.yCoordFlipped == -1;

    // Where particle positions live, and how a particle's unit size maps to window points.
    AffineTransform space = toWorld;
    // Taken from the node's own transform before space is replaced below, so particle sizes follow
    // the node's scale for every position type.
    Vec2 sizeScale = axisScales(toWorld);
    if (def.positionType == ParticlePositionType::Free) {
        // Free positions come from trackingPosition() in world coordinates already; applying
        // toWorld as well would move them twice.
        space = AffineTransform::identity();
    } else if (def.positionType == ParticlePositionType::Relative) {
        space = getParent() ? getParent()->nodeToWorldTransform() : AffineTransform::identity();
    }
    const bool tracking = def.positionType != ParticlePositionType::Grouped;
    const float alpha = float(getOpacity()) / 255.0f;

    for (const Particle& p : emitter_->particles()) {
        const Vec2 centre = space.apply(tracking ? emitter_->trackingPosition(p) : emitter_->localPosition(p));
        // Half extents: size 10 at scale 2 gives 10 to each side of the centre.
        const float hw = p.size * 0.5f * sizeScale.x, hh = p.size * 0.5f * sizeScale.y;
        const double rad = double(p.rotation) * M_PI / 180.0;
        const float cs = float(std::cos(rad)), sn = float(std::sin(rad));
        // Clockwise rotation of the corner offsets, as for nodes.
        auto corner = [&](float x, float y) { return Vec2{centre.x + x * cs + y * sn, centre.y - x * sn + y * cs}; };
        Quad q;
        q.texture = texture_.get();
        // By default v is 0 at the top edge, which suits images whose first row is the top one;
        // flipV swaps the two edges.
        const float vb = flipV ? 0.0f : 1.0f, vt = flipV ? 1.0f : 0.0f;
        // Corners go bottom left, bottom right, top left, top right, and the texture coordinates
        // must keep that order.
        q.corners[0] = {corner(-hw, -hh), 0, vb};
        q.corners[1] = {corner(hw, -hh), 1, vb};
        q.corners[2] = {corner(-hw, hh), 0, vt};
        q.corners[3] = {corner(hw, hh), 1, vt};
        // Node opacity scales alpha only: opacity 128 and particle alpha 0.5 give 64.
        q.color = {channel(p.color.r), channel(p.color.g), channel(p.color.b), channel(p.color.a * alpha)};
        q.blend = def.blendFunc;
        ctx.submit(q);
    }
}

}  // namespace tiplow
