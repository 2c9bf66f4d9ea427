// Fixture for the face spa: the real asset pack, a fixed seed, the spa running past its 3 s
// touch lock, and touches given in the spa layer's own coordinates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Classes/common/ActivityRegistry.h"
#include "Classes/panels/BMSMenu.h"
#include "Classes/common/Globals.h"
#include "Classes/panels/MyScroll.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/activities/spa/SpaView.h"
#include "engine/core/Random.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture.h"
#include "engine/particles/ParticleSystem.h"
#include "tests/game/GameTest.h"

namespace spatest {

using tiplow::Vec2;

// The first seed whose fresh random source satisfies `wanted`.
inline std::uint32_t seedWhere(const std::function<bool(tiplow::Random&)>& wanted) {
    for (std::uint32_t s = 1;; ++s) {
        tiplow::Random r(s);
        if (wanted(r)) return s;
    }
}

class SpaTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        tiplow::Engine::get().textures().setSearchPaths({TIPLOW_ASSET_DIR});
        tiplow::Engine::get().random().seed(1);
        whichView = ActivityRegistry::kSpa;
        run(SpaView::scene().get());
        spa = layerAs<SpaView>();
        ASSERT_NE(spa, nullptr);
        touchIn(spa);
        if (!startPlaying()) return;
        wait(3.1);
        // A child's first touch: it only unlocks the shelf's paging.
        tapAt({160, 300});
        frames(1);
    }
    // Past the slide-in, the touch lock and a first touch, unless a test wants the very start.
    virtual bool startPlaying() const { return true; }


    [[nodiscard]] static Vec2 design(float x, float y) { return designPoint(x, y); }
    // Where a shelf tool stands when its page rests on screen (page space = layer space then).
    [[nodiscard]] Vec2 toolCentre(int code) const {
        const tiplow::Rect r = spa->toolRect[std::size_t(code / 100 - 1)][std::size_t(code % 100)];
        return {r.midX(), r.midY()};
    }
    // Turns the shelf to `page` and lets it rest (the page check and AutoAction run).
    void goToPage(int page) {
        spa->shelf()->moveToPage(page);
        wait(0.6);
        ASSERT_EQ(Which_Page1, page);
    }
    // Long press on the tool: after 1 s its held copy is under the finger. The finger stays down.
    void pickUp(int code) {
        if (Which_Page1 != code / 100) goToPage(code / 100);
        wait(0.7);  // past the 0.6 s that follows a touch on a tool
        down(toolCentre(code));
        wait(1.05);
        ASSERT_TRUE(spa->isHeld(code)) << code;
    }
    // The touch point that puts the hit area (offset from the finger) on `target`.
    [[nodiscard]] static Vec2 aimed(Vec2 target, float dx, float dy) {
        return {target.x - dx * POSX(), target.y - dy * POSY()};
    }
    [[nodiscard]] std::size_t childrenWithImage(const std::string& image) const {
        std::size_t n = 0;
        for (const auto& child : spa->getChildren())
            if (child->imageName() == image) ++n;
        return n;
    }

    SpaView* spa = nullptr;
};

}  // namespace spatest
