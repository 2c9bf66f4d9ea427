// The engine context's wait for a group of the asset pack: at once where the pack is whole,
// held by the platform's waiter where it streams.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace tiplow {
namespace {

struct PartWaiterReset {
    ~PartWaiterReset() { Engine::get().setPartWaiter(nullptr); }
};

TEST(EngineTest, WithoutAWaiterAPartIsPresentAndRunsInsideTheCall) {
    int ran = 0;
    Engine::get().whenPartPresent("activity-2", [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    Engine::get().whenPartPresent("activity-2", nullptr);  // nothing to run is no fault
}

TEST(EngineTest, AnInstalledWaiterDecidesWhenThePartRuns) {
    PartWaiterReset reset;
    std::vector<std::string> asked;
    std::function<void()> held;
    Engine::get().setPartWaiter([&](const std::string& part, std::function<void()> then) {
        asked.push_back(part);
        held = std::move(then);
    });
    int ran = 0;
    Engine::get().whenPartPresent("activity-5", [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(asked, std::vector<std::string>{"activity-5"});
    held();
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace tiplow
