// The SDL2_mixer sound backend on SDL's dummy audio device: stable ids, channels added on
// demand, stale stops that touch nothing, music apart from effects, and the null fallback.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/null/NullSoundEngine.h"
#include "engine/audio/sdl/SdlSoundEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"

namespace tiplow {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit sine of `seconds`, as a WAV file.
void writeTone(const fs::path& file, double seconds) {
    const int rate = 22050;
    // The product is truncated, so 0.05 s gives 1102 samples (from 1102.5) and 3 s gives 66150.
    const auto n = std::uint32_t(rate * seconds);
    std::ofstream out(file, std::ios::binary);
    // Both helpers write the value's bytes as they lie in memory. WAV fields are little-endian, so
    // the file is valid only from a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining headers plus 2 per
    // sample, so 1102 samples give 2240.
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    for (std::uint32_t i = 0; i < n; ++i) u16(std::uint16_t(std::int16_t(8000 * std::sin(i * 0.05))));
}

// Each test gets its own engine over two real tones, one long enough to be still playing when
// checked and one that ends almost at once.
class SdlSoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tiplow-sound-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        writeTone(dir_ / "long.wav", 3.0);
        writeTone(dir_ / "blip.wav", 0.05);
        Engine& engine = Engine::get();
        engine.reset();
        engine.textures().setSearchPaths({dir_.string()});
        engine.setLogSink([this](const std::string& line) { logs_.push_back(line); });
        // Must come before create(), because SDL reads the driver name when audio is initialised.
        // The final 1 replaces a value already in the environment.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        sound_ = SdlSoundEngine::create();
        // create() can hand back another backend, which makes the cast null. The skip then keeps
        // the test bodies from using a null sdl_.
        sdl_ = dynamic_cast<SdlSoundEngine*>(sound_.get());
        if (!sdl_) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    }
    void TearDown() override {
        // The sound engine goes first, while the log sink and the tone files still exist. The sink
        // captures this fixture, so it is detached before logs_ is destroyed.
        sound_.reset();
        Engine::get().setLogSink(nullptr);
        Engine::get().reset();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::vector<std::string> logs_;
    std::unique_ptr<SoundEngine> sound_;
    // Borrowed from sound_, so it dangles once sound_ is reset.
    SdlSoundEngine* sdl_ = nullptr;
};

TEST_F(SdlSoundEngineTest, EffectsGetFreshIdsAndChannelsAsNeeded) {
    std::vector<SoundEngine::EffectId> ids;
    // Looping keeps all 40 sounding until the counts are read, well past the 8 channels SDL_mixer
    // allocates by default.
    for (int i = 0; i < 40; ++i) ids.push_back(sound_->playEffect("long.wav", true));
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);
    EXPECT_NE(ids.front(), 0u);
    EXPECT_EQ(sdl_->playingEffects(), 40u);
    EXPECT_GE(sdl_->channelCount(), 40);
    sound_->stopEffect(ids[5]);
    EXPECT_EQ(sdl_->playingEffects(), 39u);
}

TEST_F(SdlSoundEngineTest, StoppingAFinishedEffectLeavesTheNewerOneOnItsChannelAlone) {
    const auto blip = sound_->playEffect("blip.wav", false);
    // Waiting on the mixer itself, with no update() in between: the engine has not yet seen
    // the blip end when the next effect takes its channel (the first free one).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Channel -1 asks for the number of channels playing. The deadline turns a stuck mixer into a
    // failed assertion instead of a hang.
    while (Mix_Playing(-1) > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Mix_Playing(-1), 0);
    const auto next = sound_->playEffect("long.wav", true);
    sound_->stopEffect(blip);
    // Asks the mixer rather than the engine, whose own count could be right while the wrong
    // channel was halted.
    EXPECT_EQ(Mix_Playing(-1), 1) << "a stale id stopped a newer effect";
    sound_->stopEffect(next);
    EXPECT_EQ(sdl_->playingEffects(), 0u);
    sound_->stopEffect(next);  // twice: nothing
    sound_->stopEffect(987654);  // never issued: nothing
}

TEST_F(SdlSoundEngineTest, StoppingAllEffectsLeavesTheMusicPlaying) {
    sound_->playMusic("long.wav", true);
    sound_->playEffect("long.wav", true);
    sound_->stopAllEffects();
    EXPECT_EQ(sdl_->playingEffects(), 0u);
    EXPECT_TRUE(Mix_PlayingMusic());
    sound_->stopMusic();
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(SdlSoundEngineTest, AMissingFileIsSilenceWithAFreshIdAndOneLogLine) {
    const auto a = sound_->playEffect("nowhere.mp3", false);
    const auto b = sound_->playEffect("nowhere.mp3", false);
    EXPECT_NE(a, b);
    // Two requests for the same missing file must add up to one line.
    EXPECT_EQ(std::count_if(logs_.begin(), logs_.end(),
                            [](const std::string& l) { return l.find("nowhere.mp3") != std::string::npos; }),
              1);
    sound_->playMusic("nowhere either.mp3", true);
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST(SdlSoundEngineDevice, NoAudioDeviceFallsBackOnTheNullBackendWithOneLogLine) {
    std::vector<std::string> logs;
    Engine::get().setLogSink([&](const std::string& line) { logs.push_back(line); });
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto sound = SdlSoundEngine::create();
    // The sink refers to the local logs, so it is removed before the ASSERT below can return
    // early.
    Engine::get().setLogSink(nullptr);
    EXPECT_NE(dynamic_cast<NullSoundEngine*>(sound.get()), nullptr);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("silent"), std::string::npos) << logs[0];
}

}  // namespace
}  // namespace tiplow
