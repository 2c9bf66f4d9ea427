// Long sessions of random tool use in each activity: what the scene holds (nodes, actions,
// timers, textures, sound loops) must level off instead of growing with play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/common/ActivityRegistry.h"
#include "Classes/common/Globals.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/platform/headless/HeadlessRunner.h"
#include "tools/monkey/Monkey.h"

namespace {

// Plays one activity for thirty simulated minutes with a fixed seed and samples the monkey's
// counts every ten seconds. The samples are then cut into thirds, and for each kind of count the
// last third is compared with the earlier ones by peak and by floor. The monkey is kept from
// leaving, so growth cannot be hidden by a scene change.
constexpr double kSessionMinutes = 30;
constexpr double kSampleSeconds = 10;

struct Session {
    const char* scene;
    int activity;
};

void PrintTo(const Session& s, std::ostream* out) { *out << s.scene; }

// The member pointer lets one loop check every kind of count.
struct Series {
    const char* name;
    std::size_t monkey::Counts::*field;
};
constexpr Series kSeries[] = {
    {"nodes", &monkey::Counts::nodes},       {"actions", &monkey::Counts::actions},
    {"timers", &monkey::Counts::timers},     {"textures", &monkey::Counts::textures},
    {"sound loops", &monkey::Counts::loops},
};

class BoundedGrowth : public ::testing::TestWithParam<Session> {};

TEST_P(BoundedGrowth, LevelsOffOverThirtyMinutesOfPlay) {
    const Session& session = GetParam();
    tiplow::headless::Options options;
    std::ostringstream unused;
    tiplow::headless::HeadlessRunner runner(options, unused);
    monkey::MonkeyOptions monkeyOptions;
    monkeyOptions.seed = 7;
    // With this off the monkey sends no back key, keeps its random points off the panel where it
    // can, and never ends a visit by itself.
    monkeyOptions.leaveScenes = false;
    monkey::Monkey player(runner, monkeyOptions);
    // The sink is set before the start so that the player hears of the first scene. The player is
    // declared after the runner, so it is destroyed first and can still detach itself.
    runner.setEventSink(&player);
    ASSERT_TRUE(runner.start(tiplow::createApplication()));
    // 150 frames are 2.5 s, and the splash lasts 2.0 s.
    runner.advanceFrames(150);  // past the splash
    whichView = session.activity;
    tiplow::Engine::get().director().replaceScene(ActivityRegistry::create(session.activity).get());
    runner.advanceFrames(2);
    ASSERT_EQ(player.sceneName(), session.scene);

    const std::uint64_t start = player.frames() > 0 ? player.frames() : runner.frame();
    const auto framesOf = [](double seconds) { return std::uint64_t(seconds * 60); };
    std::vector<monkey::Counts> samples;
    while (runner.frame() - start < framesOf(kSessionMinutes * 60)) {
        player.play(50);
        ASSERT_EQ(player.sceneName(), session.scene) << "the monkey left the activity";
        // A batch of 50 events may pass several sampling times. With 3 samples taken and 3700
        // frames gone, the marks at 2400, 3000 and 3600 are all due and get the same counts, which
        // keeps the index in step with time.
        while (runner.frame() - start >= framesOf(kSampleSeconds * double(samples.size() + 1)))
            samples.push_back(player.counts());
    }
    EXPECT_TRUE(player.faults().empty()) << player.faults().front();

    // Play leaves spikes (a burst, a shower of cut hair) that come and go; what is never given
    // back raises the floor and, in the end, the peaks. So the last third must neither peak
    // above everything before it nor sit on a higher floor (tenth percentile) than the middle.
    const std::size_t third = samples.size() / 3;
    // Thirty minutes give about 180 samples, so 60 in each third; below 10 the tenth percentile
    // would be just the minimum.
    ASSERT_GE(third, 10u);
    auto window = [&](const Series& s, std::size_t from, std::size_t to) {
        std::vector<std::size_t> v;
        for (std::size_t i = from; i < to; ++i) v.push_back(samples[i].*s.field);
        // Sorted, so back() is the peak and the element at size / 10 is the floor.
        std::sort(v.begin(), v.end());
        return v;
    };
    for (const Series& s : kSeries) {
        const std::vector<std::size_t> before = window(s, 0, 2 * third), middle = window(s, third, 2 * third),
                                       last = window(s, 2 * third, samples.size());
        const std::size_t floorMiddle = middle[middle.size() / 10], floorLast = last[last.size() / 10];
        // A tenth of the value, but at least 3: a peak of 200 may rise to 220, one of 12 to 15.
        auto allowance = [](std::size_t v) { return std::max<std::size_t>(3, v / 10); };
        std::string trace;
        // Keeps roughly 30 values in the message: 180 samples give a step of 6.
        for (std::size_t i = 0; i < samples.size(); i += std::max<std::size_t>(1, samples.size() / 30))
            trace.append(std::to_string(samples[i].*s.field)).append(" ");
        const std::string where = std::string(s.name).append(" in ").append(session.scene).append(", samples every 10 s (thinned): ").append(trace);
        EXPECT_LE(last.back(), before.back() + allowance(before.back())) << "peak of " << where;
        EXPECT_LE(floorLast, floorMiddle + allowance(floorMiddle)) << "floor of " << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Activities, BoundedGrowth,
                         ::testing::Values(Session{"SpaView", ActivityRegistry::kSpa},
                                           Session{"MakeUpView", ActivityRegistry::kMakeUp},
                                           Session{"HairSalon", ActivityRegistry::kHairSalon},
                                           Session{"DressUpView", ActivityRegistry::kDressUp}),
                         [](const ::testing::TestParamInfo<Session>& info) { return std::string(info.param.scene); });

}  // namespace
