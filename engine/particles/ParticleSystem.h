// The particle effect node: loads a definition by file name, runs its emitter every frame
// and draws its particles; a finished effect removes itself from its parent.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Texture.h"
#include "engine/particles/ParticleEmitter.h"

namespace tiplow {

class ParticleSystem : public Node {
public:
    // Never null: a missing or malformed file logs one line and gives an empty node, which
    // removes itself once it runs.
    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    static RefPtr<ParticleSystem> createWithDefinition(ParticleDefinition definition,
                                                       const std::string& name);
    explicit ParticleSystem(std::string name);

    [[nodiscard]] const char* className() const override { return "ParticleSystem"; }
    [[nodiscard]] std::string imageName() const override;

    // Changes after loading; they take effect from the next particle emitted (duration: from
    // the start of the effect). -1 runs for ever.
    void setDuration(float seconds);
    [[nodiscard]] float getDuration() const;
    void setStartSize(float size);
    void setEndSize(float size);
    void setStartSizeVar(float variance);
    void setEndSizeVar(float variance);
    void setPositionType(ParticlePositionType type);

    void stopSystem();
    void resetSystem();
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] std::size_t getParticleCount() const;
    [[nodiscard]] bool isEmpty() const { return !emitter_; }
    [[nodiscard]] const ParticleEmitter* emitter() const { return emitter_.get(); }

    // On by default: effects the game starts and forgets must not pile up.
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }

    void onEnter() override;
    void update(float dt) override;
    void draw(DrawContext& ctx, const AffineTransform& toWorld) override;

private:
    void placeEmitter();

    std::string name_;
    std::unique_ptr<ParticleEmitter> emitter_;
    RefPtr<Texture> texture_;
    bool autoRemove_ = true;
};

}  // namespace tiplow
