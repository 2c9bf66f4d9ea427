// The make-up table through tiplow-headless, from the title: choices that carry over the walk
// to the hair salon and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/ScriptRun.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kScripts = fs::path(TIPLOW_SOURCE_DIR) / "tests" / "e2e" / "makeup";
const fs::path kRunner = fs::path(TIPLOW_BINARY_DIR) / "tiplow-headless";

TEST(MakeUpScripts, HairChosenHereIsStillWornAfterTheSalonAndBack) {
    const e2e::ScriptRun run = e2e::runScript(kRunner, kScripts / "walk.script");
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> scenes;
    for (const json& e : run.find("scene")) scenes.push_back(e["name"]);
    const std::vector<std::string> walk{"SplashScreen", "MainView",  "LevelScreen",
                                        "MakeUpView",   "HairSalon", "MakeUpView"};
    // Compares the whole list, so an extra, missing or reordered scene fails. MakeUpView appears
    // twice, and the checks below depend on the second visit being the last scene.
    EXPECT_EQ(scenes, walk);
    const std::vector<json> globals = run.find("globals");
    ASSERT_EQ(globals.size(), 2u);
    EXPECT_EQ(globals[0]["flagHairNo"], 2);
    EXPECT_EQ(globals[1]["flagHairNo"], 2);
    EXPECT_EQ(globals[1]["whichView"], 3);
    // Each scene event overwrites the index, so after the loop it points at the last one, the
    // return to MakeUpView.
    std::size_t back = 0;  // the second visit's scene event
    for (std::size_t i = 0; i < run.events.size(); ++i)
        if (run.events[i].value("ev", "") == "scene") back = i;
    bool wearsIt = false;
    // Starting the search at that index leaves out nodes dumped during the first visit, which
    // could show the same hair and pass the test wrongly.
    for (const json& n : run.find("node", json::object(), back))
        if (n["image"] == "hair_ (3).png" && n["visible"] == true) wearsIt = true;
    EXPECT_TRUE(wearsIt);
}

TEST(MakeUpScripts, BadTouchesAndTheBackKeyMidSlideLeaveCleanly) {
    const e2e::ScriptRun run = e2e::runScript(kRunner, kScripts / "bad_input.script");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.find("error").empty());
    const std::vector<json> globals = run.find("globals");
    // Both events must be there, though only the first one's values are compared below.
    ASSERT_EQ(globals.size(), 2u);
    EXPECT_EQ(globals[0]["Which_Page1"], 5) << "a drag past the last page stays on it";
    EXPECT_EQ(globals[0]["flagHairNo"], 2);
    // Taking the last scene checks that the back key really led out of the make-up table, even
    // when pressed during a slide.
    EXPECT_EQ(run.find("scene").back()["name"], "LevelScreen");
}

}  // namespace
