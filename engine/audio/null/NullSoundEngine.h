// Sound engine that plays nothing but reports every call as an event (headless runs, tests, and
// the fallback when no audio device opens).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>

#include "engine/audio/SoundEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"

namespace tiplow {

// Events carry the volume as the game passed it; the remembered volume is clamped to 0..1 as a
// real device would apply it. Main thread only.
class NullSoundEngine final : public SoundEngine {
public:
    EffectId playEffect(const std::string& file, bool loop) override {
        // Skipping 0 on wrap-around keeps 0 free as "no effect" for callers.
        if (++lastId_ == 0) ++lastId_;
        if (loop) loops_.insert(lastId_);
        report({{"ev", "effect"}, {"file", file}, {"loop", loop}, {"id", lastId_}});
        return lastId_;
    }

    // Stale or unknown ids are still reported: the event records what the game asked for.
    void stopEffect(EffectId id) override {
        loops_.erase(id);
        report({{"ev", "effect_stop"}, {"id", id}});
    }

    void stopAllEffects() override {
        loops_.clear();
        report({{"ev", "effects_stop_all"}});
    }

    // Looping effects started and not stopped: the handles a real device would still hold
    // (a one-shot effect here ends as it starts).
    [[nodiscard]] std::size_t playingLoopCount() const { return loops_.size(); }

    void setEffectsVolume(float volume) override {
        effectsVolume_ = clampVolume(volume);
        report({{"ev", "effects_volume"}, {"value", eventNumber(volume)}});
    }
    [[nodiscard]] float effectsVolume() const override { return effectsVolume_; }

    void playMusic(const std::string& file, bool loop) override {
        report({{"ev", "music"}, {"file", file}, {"loop", loop}});
    }

    void stopMusic() override { report({{"ev", "music_stop"}}); }

    void setMusicVolume(float volume) override {
        musicVolume_ = clampVolume(volume);
        report({{"ev", "music_volume"}, {"value", eventNumber(volume)}});
    }
    [[nodiscard]] float musicVolume() const override { return musicVolume_; }

private:
    static void report(nlohmann::json event) {
        if (EventSink* sink = Engine::get().events()) sink->emit(std::move(event));
    }

    [[nodiscard]] static float clampVolume(float volume) {
        return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    }

    EffectId lastId_ = 0;
    std::unordered_set<EffectId> loops_;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
};

}  // namespace tiplow
