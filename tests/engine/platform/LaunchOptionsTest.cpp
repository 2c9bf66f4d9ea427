// The launch options every platform shares: flags, environment, and what they do to the engine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Random.h"
#include "engine/core/Texture.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/storage/UserSettings.h"
#include "tests/support/EngineFixture.h"

namespace tiplow {
namespace {

// Follows launch options from their sources to the engine: words go through parse, variables
// through readEnvironment, and apply then hands the collected fields to the engine's settings,
// textures, random numbers and options. parseAll plays the part of a platform's command line loop.
// It puts a program name first, calls parse at each index and stops at the first result that is
// not Taken. Since the loop steps by one word, parse itself has to move the index past a flag's
// value.
LaunchOptions::Parsed parseAll(LaunchOptions& o, std::vector<std::string> words, std::string& error) {
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (auto& w : words) argv.push_back(w.data());
    for (int i = 1; i < int(argv.size()); ++i) {
        const auto r = o.parse(int(argv.size()), argv.data(), i, error);
        if (r != LaunchOptions::Parsed::Taken) return r;
    }
    return LaunchOptions::Parsed::Taken;
}

TEST(LaunchOptionsTest, TakesTheSharedFlagsAndLeavesTheRest) {
    LaunchOptions o;
    std::string error;
    EXPECT_EQ(parseAll(o, {"--assets", "art", "--store", "a=int:1", "--store", "b=bool:true", "--seed",
                           "4294967295", "--analytics-endpoint", "http://127.0.0.1:9", "--tracking-id", "UA-1"},
                       error),
              LaunchOptions::Parsed::Taken);
    EXPECT_EQ(o.assetsDir, "art");
    EXPECT_EQ(o.stores, (std::vector<std::string>{"a=int:1", "b=bool:true"}));
    EXPECT_TRUE(o.seedGiven);
    // This is the largest 32-bit unsigned value, which would not survive a trip through a signed
    // int.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.trackingId, "UA-1");
    // An unknown flag is no error here: NotShared gives it back to the caller to deal with.
    EXPECT_EQ(parseAll(o, {"--window", "3x4"}, error), LaunchOptions::Parsed::NotShared);
}

TEST(LaunchOptionsTest, RefusesBadValues) {
    // In turn: below zero, one above the 32-bit limit, no digits, an empty value, and a flag that
    // is the last word, so its value is absent.
    const std::vector<std::vector<std::string>> cases = {
        {"--seed", "-1"}, {"--seed", "4294967296"}, {"--seed", "x"}, {"--seed", ""}, {"--assets"}};
    for (const auto& words : cases) {
        LaunchOptions o;
        std::string error;
        EXPECT_EQ(parseAll(o, words, error), LaunchOptions::Parsed::Failed) << words[0];
        EXPECT_NE(error.find(words[0]), std::string::npos) << error;
    }
}

TEST(LaunchOptionsTest, EnvironmentGivesDefaultsThatFlagsOverride) {
    setenv("TIPLOW_ASSETS", "/from/env", 1);
    setenv("TIPLOW_TRACKING_ID", "UA-env", 1);
    LaunchOptions o;
    o.readEnvironment();
    // The variables go before the checks, so they can't leak into later tests and the options must
    // hold their own copies.
    unsetenv("TIPLOW_ASSETS");
    unsetenv("TIPLOW_TRACKING_ID");
    std::string error;
    parseAll(o, {"--tracking-id", "UA-flag"}, error);
    EXPECT_EQ(o.assetsDir, "/from/env");
    EXPECT_EQ(o.trackingId, "UA-flag");
}

using LaunchOptionsApplyTest = test::EngineFixture;

TEST_F(LaunchOptionsApplyTest, AppliesStoresSearchPathsSeedAndEngineOptions) {
    LaunchOptions o;
    o.assetsDir = "drop-in";
    // An entry is name=type:value, split at the first = and the first : after it, so the second
    // value keeps its own: "a b=c:d".
    o.stores = {"SpineResetData=int:1002", "name=string:a b=c:d"};
    o.seed = 7;
    o.seedGiven = true;
    o.analyticsEndpoint = "http://127.0.0.1:9";
    std::string error;
    ASSERT_TRUE(o.apply(Engine::get(), "pack", error)) << error;
    Engine& engine = Engine::get();
    EXPECT_EQ(engine.settings().getInteger("SpineResetData"), 1002);
    EXPECT_EQ(engine.settings().getString("name"), "a b=c:d");
    EXPECT_EQ(engine.textures().searchPaths(), (std::vector<std::string>{"drop-in", "pack"}));
    EXPECT_EQ(engine.option("analytics-endpoint"), "http://127.0.0.1:9");
    // Comparing first draws works only while nothing takes a number from the engine between apply
    // and this line.
    EXPECT_EQ(engine.random().next(), Random(7).next());

    // In turn: no =, an empty name, a value that is no integer, a float that is not a number, a
    // bool other than true or false, and an unknown type.
    for (const char* bad : {"novalue", "=int:1", "k=int:x", "k=float:nan", "k=bool:yes", "k=colour:red"}) {
        LaunchOptions b;
        b.stores = {bad};
        EXPECT_FALSE(b.apply(Engine::get(), "pack", error)) << bad;
    }
}

}  // namespace
}  // namespace tiplow
