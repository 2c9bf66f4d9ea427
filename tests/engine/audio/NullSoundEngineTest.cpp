// Tests of the null sound engine: effect ids and the events that report each call.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/null/NullSoundEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"

namespace tiplow {
namespace {

using nlohmann::json;

// Keeps the events in the order they arrive, so a test can compare the whole list or pick one by
// index.
struct RecordingSink : EventSink {
    void emit(json event) override { events.push_back(std::move(event)); }
    std::vector<json> events;
};

class NullSoundEngineTest : public testing::Test {
protected:
    // The shared engine is handed the address of sink_, which dies with the fixture. TearDown
    // therefore clears it, or a later test would send its events to a destroyed object.
    void SetUp() override { Engine::get().setEventSink(&sink_); }
    void TearDown() override { Engine::get().setEventSink(nullptr); }
    RecordingSink sink_;
    NullSoundEngine sound_;
};

// The set spans all three rounds, so an id repeated after a stop, or after the stop of every
// effect, fails on the insert.
TEST_F(NullSoundEngineTest, IdsAreNonZeroAndNeverReusedEvenAfterStops) {
    std::set<SoundEngine::EffectId> seen;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i) {
            const SoundEngine::EffectId id = sound_.playEffect("Shower.mp3", i % 2 == 0);
            EXPECT_NE(id, 0u);
            EXPECT_TRUE(seen.insert(id).second) << "id " << id << " handed out twice";
            // Stops ids at i = 0, 7, 14 up to 49. Even i are loops and odd i one-shots, so both
            // kinds get stopped.
            if (i % 7 == 0) sound_.stopEffect(id);
        }
        sound_.stopAllEffects();
        // The set is sorted, so this is the lowest id handed out, already stopped in the first
        // round.
        sound_.stopEffect(*seen.begin());  // stale: must not disturb the counter
    }
    EXPECT_EQ(seen.size(), 150u);
}

// The repeated stops matter here: the second stop of the shower must leave the count at 1, and
// stopping the dryer after the stop of every effect must leave it at 0 instead of taking it below
// zero.
TEST_F(NullSoundEngineTest, CountsLoopsUntilStoppedAndIgnoresOneShots) {
    const SoundEngine::EffectId shower = sound_.playEffect("Shower.mp3", true);
    const SoundEngine::EffectId dryer = sound_.playEffect("Dryer.mp3", true);
    sound_.playEffect("Tap.mp3", false);
    EXPECT_EQ(sound_.playingLoopCount(), 2u);
    sound_.stopEffect(shower);
    sound_.stopEffect(shower);  // stale
    EXPECT_EQ(sound_.playingLoopCount(), 1u);
    sound_.playEffect("Shower.mp3", true);
    sound_.stopAllEffects();
    EXPECT_EQ(sound_.playingLoopCount(), 0u);
    sound_.stopEffect(dryer);
    EXPECT_EQ(sound_.playingLoopCount(), 0u);
}

// One table row: the calls to make on a fresh engine, and the complete list of events they must
// cause. The name also becomes part of the test's name.
struct CallCase {
    const char* name;
    std::function<void(SoundEngine&)> calls;
    std::vector<json> expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CallCase& c, std::ostream* out) {
    *out << c.name;
}

class NullSoundEngineEvents : public NullSoundEngineTest,
                              public testing::WithParamInterface<CallCase> {};

// Comparing whole vectors checks number, order and fields together, so an extra event or an extra
// field fails too.
TEST_P(NullSoundEngineEvents, ReportEachCallWithExactFields) {
    GetParam().calls(sound_);
    EXPECT_EQ(sink_.events, GetParam().expected);
}

// Each row runs with its own fixture, so effect ids start at 1 in every case. The names feed the
// generator at the end, and GoogleTest needs them to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, NullSoundEngineEvents,
    testing::Values(
        CallCase{"EffectsCarryFileLoopAndId",
                 [](SoundEngine& s) {
                     s.playEffect("Click.mp3", false);
                     s.playEffect("Dryer Loop.mp3", true);
                 },
                 {{{"ev", "effect"}, {"file", "Click.mp3"}, {"loop", false}, {"id", 1}},
                  {{"ev", "effect"}, {"file", "Dryer Loop.mp3"}, {"loop", true}, {"id", 2}}}},
        CallCase{"StaleStopIsStillReported",
                 [](SoundEngine& s) {
                     // The inner call returns id 1 and the outer one stops it. The next two stops
                     // name an ended effect and an id never given out, yet both must be reported.
                     s.stopEffect(s.playEffect("a.mp3", true));
                     s.stopEffect(1);
                     s.stopEffect(99);
                 },
                 {{{"ev", "effect"}, {"file", "a.mp3"}, {"loop", true}, {"id", 1}},
                  {{"ev", "effect_stop"}, {"id", 1}},
                  {{"ev", "effect_stop"}, {"id", 1}},
                  {{"ev", "effect_stop"}, {"id", 99}}}},
        CallCase{
            "StopAll", [](SoundEngine& s) { s.stopAllEffects(); }, {{{"ev", "effects_stop_all"}}}},
        CallCase{"MusicPlayAndStop",
                 [](SoundEngine& s) {
                     s.playMusic("Background.mp3", true);
                     s.stopMusic();
                 },
                 {{{"ev", "music"}, {"file", "Background.mp3"}, {"loop", true}},
                  {{"ev", "music_stop"}}}},
        CallCase{"VolumesShowTheirShortestDecimal",
                 [](SoundEngine& s) {
                     s.setEffectsVolume(0.5f);
                     // 0.3f widened to double is about 0.3000000119, which is not equal to the
                     // expected 0.3. The engine has to report the short decimal, not the plain
                     // widened value.
                     s.setMusicVolume(0.3f);
                     s.setMusicVolume(0.0f);
                 },
                 {{{"ev", "effects_volume"}, {"value", 0.5}},
                  {{"ev", "music_volume"}, {"value", 0.3}},
                  {{"ev", "music_volume"}, {"value", 0.0}}}}),
    [](const testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

// What is remembered and what is reported differ: 1.5 is stored as 1.0 but the event still says
// 1.5.
TEST_F(NullSoundEngineTest, VolumesAreRememberedWithinZeroToOneAndReportedAsGiven) {
    struct Case {
        float given;
        float remembered;
    };
    const Case cases[] = {
        {0.3f, 0.3f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) {
        // Clearing per case keeps index 0 as the effects event and the expected size at two.
        sink_.events.clear();
        sound_.setEffectsVolume(c.given);
        sound_.setMusicVolume(c.given);
        EXPECT_EQ(sound_.effectsVolume(), c.remembered) << c.given;
        EXPECT_EQ(sound_.musicVolume(), c.remembered) << c.given;
        ASSERT_EQ(sink_.events.size(), 2u);
        // NaN is not equal to itself, so the comparison would fail even for a correct report.
        if (!std::isnan(c.given)) {
            EXPECT_EQ(static_cast<float>(sink_.events[0]["value"].get<double>()), c.given);
        }
    }
}

// Uses no fixture, so no sink is set. The second id is 2, which shows that stopping everything
// does not restart the numbering.
TEST(NullSoundEngine, WorksWithNobodyListening) {
    Engine::get().setEventSink(nullptr);
    NullSoundEngine sound;
    EXPECT_EQ(sound.playEffect("x.mp3", false), 1u);
    sound.stopAllEffects();
    EXPECT_EQ(sound.playEffect("x.mp3", false), 2u);
}

}  // namespace
}  // namespace tiplow
