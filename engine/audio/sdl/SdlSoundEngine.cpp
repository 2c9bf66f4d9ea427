// SDL2_mixer sound: effect ids mapped onto mixer channels, music streamed from MP3.
#include "engine/audio/sdl/SdlSoundEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/null/NullSoundEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "engine/core/Log.h"
#include "engine/core/Texture.h"

namespace tiplow {

namespace {

// Plays effects on a pool of mixer channels and music on one separate stream. An effect gets an
// id, a cached chunk from chunkFor() and a channel from freeChannel(). channelOwner_ maps channel
// to id and idToChannel_ maps id to channel, so starting, stopping and update() have to keep the
// two in step. The pool starts at 16 channels and doubles when all are busy (16, 32, 64, 128,
// 256); at the cap a new effect is silent.
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;

// NaN is caught first because std::clamp would pass it through, and rounding NaN to an integer
// gives no usable value.
float clampVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
// Scales 0..1 to the mixer's 0..128, rounding to nearest: 0.5 gives 64, and 0.3 gives 38.4, so 38.
int mixerVolume(float v) { return int(std::lround(clampVolume(v) * MIX_MAX_VOLUME)); }

// The same events the null backend reports, so a listener sees what the game asked for.
void report(nlohmann::json event) {
    if (EventSink* sink = Engine::get().events()) sink->emit(std::move(event));
}

}  // namespace

void SdlSoundEngine::ChunkDeleter::operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }

// Each failure path closes only what was opened before it, then hands back a null engine, so the
// caller gets a usable object either way.
std::unique_ptr<SoundEngine> SdlSoundEngine::create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logf("No audio device (%s): the game runs silent", SDL_GetError());
        return std::make_unique<NullSoundEngine>();
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logf("No audio device (%s): the game runs silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<NullSoundEngine>();
    }
    return std::unique_ptr<SoundEngine>(new SdlSoundEngine());
}

SdlSoundEngine::SdlSoundEngine() {
    channelOwner_.assign(std::size_t(Mix_AllocateChannels(kFirstChannels)), 0);
}

SdlSoundEngine::~SdlSoundEngine() {
    // Playback halts before chunks and music are freed, and both are freed while the device is
    // still open; closing the audio comes after.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A failed load is cached as null too, so a missing file is searched for once and later calls
// return null at once. The cache keeps ownership of the chunk.
Mix_Chunk* SdlSoundEngine::chunkFor(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second.get();
    const std::string path = Engine::get().textures().resolve(file);
    Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
    if (!chunk && reported_.insert(file).second) {
        if (path.empty()) logf("Sound not found: %s", file.c_str());
        else logf("Sound cannot be decoded: %s (%s)", file.c_str(), Mix_GetError());
    }
    chunks_.emplace(file, std::unique_ptr<Mix_Chunk, ChunkDeleter>(chunk));
    return chunk;
}

// When all channels are busy the old count is the index of the first new one: with 16 busy the
// pool grows to 32 and channel 16 is returned. Gives -1 at the cap or if the mixer grants no more.
int SdlSoundEngine::freeChannel() {
    for (std::size_t c = 0; c < channelOwner_.size(); ++c)
        if (!Mix_Playing(int(c))) return int(c);
    const int have = int(channelOwner_.size());
    if (have >= kMaxChannels) return -1;
    const int now = Mix_AllocateChannels(std::min(kMaxChannels, have * 2));
    channelOwner_.resize(std::size_t(now), 0);
    // New channels start at full volume.
    for (int c = have; c < now; ++c) applyEffectsVolume(c);
    return now > have ? have : -1;
}

void SdlSoundEngine::applyEffectsVolume(int channel) const { Mix_Volume(channel, mixerVolume(effectsVolume_)); }

SoundEngine::EffectId SdlSoundEngine::playEffect(const std::string& file, bool loop) {
    // 0 marks an unowned slot in channelOwner_, so the counter skips it when it wraps.
    if (++lastId_ == 0) ++lastId_;
    const EffectId id = lastId_;
    report({{"ev", "effect"}, {"file", file}, {"loop", loop}, {"id", id}});
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return id;  // silence, but still a fresh id
    const int channel = freeChannel();
    if (channel < 0) return id;
    // A finished effect's id may still point at this channel: it must not stop the new one.
    if (const EffectId old = channelOwner_[std::size_t(channel)]) idToChannel_.erase(old);
    applyEffectsVolume(channel);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        // The previous owner's id is already erased, so the slot must not keep naming it.
        channelOwner_[std::size_t(channel)] = 0;
        return id;
    }
    channelOwner_[std::size_t(channel)] = id;
    idToChannel_[id] = channel;
    return id;
}

void SdlSoundEngine::stopEffect(EffectId id) {
    report({{"ev", "effect_stop"}, {"id", id}});
    auto it = idToChannel_.find(id);
    if (it == idToChannel_.end()) return;
    const int channel = it->second;
    idToChannel_.erase(it);
    if (channelOwner_[std::size_t(channel)] == id) {
        channelOwner_[std::size_t(channel)] = 0;
        Mix_HaltChannel(channel);
    }
}

void SdlSoundEngine::stopAllEffects() {
    report({{"ev", "effects_stop_all"}});
    Mix_HaltChannel(-1);
    idToChannel_.clear();
    std::fill(channelOwner_.begin(), channelOwner_.end(), 0);
}

void SdlSoundEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    report({{"ev", "effects_volume"}, {"value", eventNumber(volume)}});
    // Channel -1 means every allocated channel, so effects already playing change at once.
    Mix_Volume(-1, mixerVolume(effectsVolume_));
}

void SdlSoundEngine::playMusic(const std::string& file, bool loop) {
    report({{"ev", "music"}, {"file", file}, {"loop", loop}});
    // The old stream is halted and freed before the new file is looked up, so a missing file
    // leaves silence, not the previous track.
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    const std::string path = Engine::get().textures().resolve(file);
    music_ = path.empty() ? nullptr : Mix_LoadMUS(path.c_str());
    if (!music_) {
        if (reported_.insert(file).second) {
            if (path.empty()) logf("Music not found: %s", file.c_str());
            else logf("Music cannot be decoded: %s (%s)", file.c_str(), Mix_GetError());
        }
        return;
    }
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    // The music call counts plays, so 1 is once; the channel call above counts extra repeats, so
    // there 0 is once.
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlSoundEngine::stopMusic() {
    report({{"ev", "music_stop"}});
    // The stream stays loaded in music_ until the next playMusic() or the destructor frees it.
    Mix_HaltMusic();
}

void SdlSoundEngine::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    report({{"ev", "music_volume"}, {"value", eventNumber(volume)}});
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

void SdlSoundEngine::update() {
    // Finished effects give their ids up, so a later stop of them is a no-op.
    for (auto it = idToChannel_.begin(); it != idToChannel_.end();) {
        // A looping effect keeps its channel playing, so its id stays until it is stopped.
        if (!Mix_Playing(it->second)) {
            channelOwner_[std::size_t(it->second)] = 0;
            it = idToChannel_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tiplow
