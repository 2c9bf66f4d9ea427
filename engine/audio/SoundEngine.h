// Sound effects and background music.
#pragma once

#include <string>

namespace tiplow {

// Effect ids are unique for the whole run and never 0. Stopping a finished or stale id does
// nothing (it never stops a newer sound). Volumes are 0..1.
//
// What a real backend must guarantee: it hands out ids from a run-wide counter and never
// reuses one, even when its mixer recycles channels, so it keeps its own map from id to
// channel and drops an id when that effect ends or is stopped; stopEffect() of an id that is
// not in the map (finished, stopped, stopAll'ed, never issued) does nothing; stopAllEffects()
// leaves music alone and stopMusic() leaves effects alone; a file that cannot be opened or
// decoded is logged once and plays as silence, still returning a fresh id; no device at start
// means the platform installs the null backend instead, with one log line.
class SoundEngine {
public:
    using EffectId = unsigned int;

    virtual ~SoundEngine() = default;

    virtual EffectId playEffect(const std::string& file, bool loop) = 0;
    virtual void stopEffect(EffectId id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    [[nodiscard]] virtual float effectsVolume() const = 0;

    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    [[nodiscard]] virtual float musicVolume() const = 0;

    // Called once per frame on the main thread (streaming, finished-effect bookkeeping).
    virtual void update() {}
};

}  // namespace tiplow
