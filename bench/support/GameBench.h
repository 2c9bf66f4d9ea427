// What the game's scene benchmarks share: a fresh engine over the generated art, frames of the
// virtual clock, and touches sent as the platform sends them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/common/Globals.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/input/TouchDispatcher.h"

namespace gamebench {

constexpr float kFrameSeconds = 1.0f / 60.0f;

inline tiplow::Director& director() {
    return tiplow::Engine::get().director();
}

inline void runFrames(int n) {
    for (int i = 0; i < n; ++i) director().mainLoop(kFrameSeconds);
}

// Frame pixels through the dispatcher; `window` in window points.
inline void touch(
    void (tiplow::TouchDispatcher::*phase)(const tiplow::TouchDispatcher::TouchPoints&),
    tiplow::Vec2 window, int finger = 0) {
    (tiplow::TouchDispatcher::current()->*phase)({{finger, director().windowToFrame(window)}});
}

// A fresh engine with a touch dispatcher, the globals at their load values and the generated
// art in `assets` (hit tests and layouts follow the image sizes), logging nowhere.
inline void freshEngine(const std::string& assets) {
    tiplow::Engine& engine = tiplow::Engine::get();
    engine.reset();
    engine.setLogSink([](const std::string&) {});
    engine.setLayerInput(std::make_unique<tiplow::TouchDispatcher>());
    engine.textures().setSearchPaths({assets});
    engine.director().setFrameSize({768, 1024});
    resetGlobals();
}

}  // namespace gamebench
