// Sound effects and music through SDL2_mixer (the desktop backend).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/SoundEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace tiplow {

// Decoded effects are kept by file name for the whole run; files are found through the
// texture cache's search folders, so a drop-in art folder overrides sounds too. Effects get
// their own channels, more being allocated when all are busy. Main thread only.
class SdlSoundEngine final : public SoundEngine {
public:
    // Opens the audio device. With no device: one log line and the null backend.
    static std::unique_ptr<SoundEngine> create();

    ~SdlSoundEngine() override;
    SdlSoundEngine(const SdlSoundEngine&) = delete;
    SdlSoundEngine& operator=(const SdlSoundEngine&) = delete;

    EffectId playEffect(const std::string& file, bool loop) override;
    void stopEffect(EffectId id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    [[nodiscard]] float effectsVolume() const override { return effectsVolume_; }

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    [[nodiscard]] float musicVolume() const override { return musicVolume_; }

    void update() override;

    // Effects still sounding (for tests).
    [[nodiscard]] std::size_t playingEffects() const { return idToChannel_.size(); }
    [[nodiscard]] int channelCount() const { return int(channelOwner_.size()); }

private:
    SdlSoundEngine();
    Mix_Chunk* chunkFor(const std::string& file);
    int freeChannel();
    void applyEffectsVolume(int channel) const;

    struct ChunkDeleter {
        void operator()(Mix_Chunk* c) const;
    };
    std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> chunks_;  // null: silent
    std::set<std::string> reported_;   // files already logged as missing or broken
    std::map<EffectId, int> idToChannel_;
    std::vector<EffectId> channelOwner_;  // 0: channel free of any live effect of ours
    EffectId lastId_ = 0;
    Mix_Music* music_ = nullptr;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
};

}  // namespace tiplow
