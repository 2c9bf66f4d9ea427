// Sound effects and music through the browser's Web Audio API; the browser decodes the MP3s.
#pragma once

#include <set>
#include <string>

#include "engine/audio/SoundEngine.h"
#include "engine/audio/null/NullSoundEngine.h"

namespace tiplow {

// Each file is read from the preloaded pack once and handed to the page, which decodes it in
// the background; a sound asked for before its decoding ends starts when it is ready (unless
// it was stopped meanwhile). Ids and the play-out table live on the page: an effect leaves the
// table when it ends, so stopping it later does nothing. Browsers keep audio locked until the
// first touch, click or key: the page makes its AudioContext then (files decode before it; loops
// and music asked for before it start in it). Main thread only.
class WebSoundEngine final : public SoundEngine {
public:
    // False when the browser has no Web Audio (the platform then installs the null backend).
    static bool available();

    WebSoundEngine();

    EffectId playEffect(const std::string& file, bool loop) override;
    void stopEffect(EffectId id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    [[nodiscard]] float effectsVolume() const override { return reporter_.effectsVolume(); }

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    [[nodiscard]] float musicVolume() const override { return reporter_.musicVolume(); }

    // More of the pack has arrived (the page streams it): a file that was missing may be there
    // now, and music asked for before its file came starts (a loop has no moment to miss).
    void filesArrived();

private:
    // True when the page has (or is decoding) the file; a file that cannot be read is logged
    // once and plays as silence.
    bool ensureLoaded(const std::string& file);

    // Hands out the run-wide ids, clamps the volumes and reports every call as an event,
    // exactly as the headless runs do.
    NullSoundEngine reporter_;
    std::set<std::string> loaded_;
    std::set<std::string> missing_;
    std::string musicWaiting_;  // music asked for while its file was missing ("" when none)
    bool musicWaitingLoops_ = false;
};

}  // namespace tiplow
