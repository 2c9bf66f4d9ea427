// Fixture for the hair salon: the real asset pack, a fixed seed, the salon running, and touches
// given in the salon layer's own coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Classes/common/ActivityRegistry.h"
#include "Classes/common/Globals.h"
#include "Classes/activities/salon/HairSalon.h"
#include "engine/core/Random.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture.h"
#include "engine/particles/ParticleSystem.h"
#include "tests/game/GameTest.h"

namespace salontest {

using tiplow::Vec2;

// The first seed whose fresh random source satisfies `wanted` (the tests pick seeds by what
// the next draws must be, not by magic numbers).
inline std::uint32_t seedWhere(const std::function<bool(tiplow::Random&)>& wanted) {
    for (std::uint32_t s = 1;; ++s) {
        tiplow::Random r(s);
        if (wanted(r)) return s;
    }
}

class SalonTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        tiplow::Engine::get().textures().setSearchPaths({TIPLOW_ASSET_DIR});
        tiplow::Engine::get().random().seed(1);
        whichView = ActivityRegistry::kHairSalon;
        run(HairSalon::scene().get());
        salon = layerAs<HairSalon>();
        ASSERT_NE(salon, nullptr);
        touchIn(salon);
    }

    void seed(std::uint32_t s) { tiplow::Engine::get().random().seed(s); }

    // Down at `from`, `steps` moves evenly to `to`, one frame apart, then up there.
    void drag(Vec2 from, Vec2 to, int steps) {
        down(from);
        for (int k = 1; k <= steps; ++k) {
            frames(1);
            const float t = float(k) / float(steps);
            move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        frames(1);
        up(to);
    }
    // A tap on the centre of a sprite's box in the layer.
    void tap(const tiplow::Node* node) {
        const tiplow::Rect box = node->getBoundingBox();
        const Vec2 c{box.midX(), box.midY()};
        down(c);
        frames(1);
        up(c);
    }
    // Every strand but one hidden, so a step's random draws all go to that strand.
    void isolate(tiplow::Sprite* keep) {
        for (int i = 0; i < HairSalon::kFrontCount; ++i) salon->FrontHair[i]->setVisible(salon->FrontHair[i] == keep);
        for (int j = 0; j < HairSalon::kBackCount; ++j) salon->BackHair[j]->setVisible(salon->BackHair[j] == keep);
    }
    [[nodiscard]] std::size_t childrenWithImage(const std::string& image) const {
        std::size_t n = 0;
        for (const auto& child : salon->getChildren())
            if (child->imageName() == image) ++n;
        return n;
    }

    HairSalon* salon = nullptr;
};

}  // namespace salontest
