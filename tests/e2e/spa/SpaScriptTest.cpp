// Plays the spa through tiplow-headless, from the title, and checks what the player would see
// and hear from the runner's JSON events. Scripts are parts joined in the order a test needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/ScriptRun.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kScripts = fs::path(TIPLOW_SOURCE_DIR) / "tests" / "e2e" / "spa";
const fs::path kRunner = fs::path(TIPLOW_BINARY_DIR) / "tiplow-headless";

// Looping effects started and never stopped (by id or by a stop of every effect).
std::vector<std::string> loopsLeft(const e2e::ScriptRun& run) {
    std::map<unsigned, std::string> live;
    for (const json& e : run.events) {
        const std::string ev = e.value("ev", "");
        if (ev == "effect" && e["loop"].get<bool>()) live[e["id"].get<unsigned>()] = e["file"];
        if (ev == "effect_stop") live.erase(e["id"].get<unsigned>());
        if (ev == "effects_stop_all") live.clear();
    }
    std::vector<std::string> files;
    for (const auto& [id, file] : live) files.push_back(file);
    return files;
}

std::string read(const std::string& name) {
    std::ifstream in(kScripts / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

e2e::ScriptRun play(const std::vector<std::string>& parts) {
    const fs::path script =
        fs::temp_directory_path() /
        std::string("spa-").append(std::to_string(::getpid())).append(".script");
    {
        std::ofstream out(script);
        for (const std::string& part : parts) out << read(part);
    }
    e2e::ScriptRun run = e2e::runScript(kRunner, script);
    fs::remove(script);
    return run;
}

// The eight treatments each end with the sparkle; the chooser's card plays one before.
std::size_t sparkles(const e2e::ScriptRun& run) {
    return run.find("effect", {{"file", "SFX_face clean sparcle.mp3"}}, run.sceneOpened("SpaView"))
        .size();
}

TEST(SpaScripts, AChildPlaysTheWholeSpaToItsEnd) {
    const e2e::ScriptRun run = play({"enter.script", "play.script"});
    ASSERT_EQ(run.status, 0);
    ASSERT_LT(run.sceneOpened("SpaView"), run.events.size());
    EXPECT_EQ(sparkles(run), 8u);
    // The panel unfolded: the first unfold stores that the levels are open.
    EXPECT_EQ(run.find("setting", {{"key", "openLevel"}, {"value", true}}).size(), 1u);
    EXPECT_TRUE(run.find("error").empty());
    EXPECT_TRUE(loopsLeft(run).empty());
}

TEST(SpaScripts, StaysFinishableAfterEveryKindOfBadTouch) {
    const e2e::ScriptRun run = play({"enter.script", "chaos.script", "play.script"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.find("scene").back()["name"], "SpaView");
    EXPECT_EQ(run.find("setting", {{"key", "openLevel"}, {"value", true}}).size(), 1u);
    EXPECT_TRUE(loopsLeft(run).empty());
}

TEST(SpaScripts, BackKeyWhileTheShowerPoursLeavesSilently) {
    const e2e::ScriptRun run = play({"enter.script", "held_back.script"});
    ASSERT_EQ(run.status, 0);
    const std::size_t spa = run.sceneOpened("SpaView");
    ASSERT_EQ(run.find("effect", {{"file", "SFX_Shower.mp3"}, {"loop", true}}, spa).size(), 1u);
    EXPECT_EQ(run.find("scene").back()["name"], "LevelScreen");
    EXPECT_TRUE(loopsLeft(run).empty());
}

TEST(SpaScripts, TouchesDuringTheSlideInDoNothing) {
    const e2e::ScriptRun run = play({"start_lock.script"});
    ASSERT_EQ(run.status, 0);
    const std::size_t spa = run.sceneOpened("SpaView");
    ASSERT_LT(spa, run.events.size());
    EXPECT_TRUE(run.find("effect", json::object(), spa).empty());
    const std::vector<json> globals = run.find("globals");
    ASSERT_EQ(globals.size(), 1u);
    EXPECT_EQ(globals[0]["Which_Page1"], 1);
}

}  // namespace
