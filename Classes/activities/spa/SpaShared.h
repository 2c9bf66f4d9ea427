// What the spa's own sources share and nothing outside the spa needs: action tags, the sounds
// more than one tool plays, and two small helpers.
#pragma once

#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace spa {

// Action tags, so a repeated start replaces an action instead of stacking a second one. All
// in one place, so no two of them meet on a node.
constexpr int kBlinkTag = 41;
constexpr int kHopTag = 42;
constexpr int kFadeOutTag = 43;
constexpr int kSlideTag = 44;
constexpr int kPluckAnimTag = 45;
constexpr int kPutBackTag = 46;

constexpr const char* kClick = "SFX_Cucumber pik.mp3";
constexpr const char* kPickSound = "SFX_Cucumber pik out.mp3";
constexpr const char* kSparkle = "SFX_face clean sparcle.mp3";

inline tiplow::SoundEngine& sound() {
    return tiplow::Engine::get().sound();
}

// An action that puts `node` at `at` when a sequence reaches it.
inline tiplow::RefPtr<tiplow::Action> place(tiplow::Node* node, tiplow::Vec2 at) {
    return tiplow::CallFunc::create([node, at] { node->setPosition(at); });
}

}  // namespace spa
