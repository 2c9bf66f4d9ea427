// Plays the spa through tiplow-headless, from the title, and checks what the player would see
// and hear from the runner's JSON events. Scripts are parts joined in the order a test needs.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kScripts = fs::path(TIPLOW_SOURCE_DIR) / "tests" / "e2e" / "spa";
const fs::path kRunner = fs::path(TIPLOW_BINARY_DIR) / "tiplow-headless";

struct Played {
    std::vector<json> events;
    int status = -1;

    [[nodiscard]] std::vector<json> find(const std::string& ev, const json& fields = json::object(),
                                         std::size_t from = 0) const {
        std::vector<json> out;
        for (std::size_t i = from; i < events.size(); ++i) {
            const json& e = events[i];
            if (e.value("ev", "") != ev) continue;
            bool ok = true;
            for (auto it = fields.begin(); it != fields.end() && ok; ++it) ok = e.contains(it.key()) && e[it.key()] == it.value();
            if (ok) out.push_back(e);
        }
        return out;
    }
    [[nodiscard]] std::size_t sceneOpened(const std::string& name) const {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].value("ev", "") == "scene" && events[i].value("name", "") == name) return i;
        return events.size();
    }
    // Looping effects started and never stopped (by id or by a stop of every effect).
    [[nodiscard]] std::vector<std::string> loopsLeft() const {
        std::map<unsigned, std::string> live;
        for (const json& e : events) {
            const std::string ev = e.value("ev", "");
            if (ev == "effect" && e["loop"].get<bool>()) live[e["id"].get<unsigned>()] = e["file"];
            if (ev == "effect_stop") live.erase(e["id"].get<unsigned>());
            if (ev == "effects_stop_all") live.clear();
        }
        std::vector<std::string> files;
        for (const auto& [id, file] : live) files.push_back(file);
        return files;
    }
};

std::string read(const std::string& name) {
    std::ifstream in(kScripts / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Played play(const std::vector<std::string>& parts) {
    Played run;
    const fs::path script = fs::temp_directory_path() / ("spa-" + std::to_string(::getpid()) + ".script");
    {
        std::ofstream out(script);
        for (const std::string& part : parts) out << read(part);
    }
    const std::string command = "'" + kRunner.string() + "' --script '" + script.string() + "' 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string out;
    std::array<char, 65536> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    run.status = ::pclose(pipe);
    fs::remove(script);
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        json e = json::parse(out.substr(start, end - start), nullptr, false);
        if (!e.is_discarded()) run.events.push_back(std::move(e));
    }
    return run;
}

// The eight treatments each end with the sparkle; the chooser's card plays one before.
std::size_t sparkles(const Played& run) {
    return run.find("effect", {{"file", "SFX_face clean sparcle.mp3"}}, run.sceneOpened("SpaView")).size();
}

TEST(SpaScripts, AChildPlaysTheWholeSpaToItsEnd) {
    const Played run = play({"enter.script", "play.script"});
    ASSERT_EQ(run.status, 0);
    ASSERT_LT(run.sceneOpened("SpaView"), run.events.size());
    EXPECT_EQ(sparkles(run), 8u);
    // The panel unfolded: the first unfold stores that the levels are open.
    EXPECT_EQ(run.find("setting", {{"key", "openLevel"}, {"value", true}}).size(), 1u);
    EXPECT_TRUE(run.find("error").empty());
    EXPECT_TRUE(run.loopsLeft().empty());
}

TEST(SpaScripts, StaysFinishableAfterEveryKindOfBadTouch) {
    const Played run = play({"enter.script", "chaos.script", "play.script"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.find("scene").back()["name"], "SpaView");
    EXPECT_EQ(run.find("setting", {{"key", "openLevel"}, {"value", true}}).size(), 1u);
    EXPECT_TRUE(run.loopsLeft().empty());
}

TEST(SpaScripts, BackKeyWhileTheShowerPoursLeavesSilently) {
    const Played run = play({"enter.script", "held_back.script"});
    ASSERT_EQ(run.status, 0);
    const std::size_t spa = run.sceneOpened("SpaView");
    ASSERT_EQ(run.find("effect", {{"file", "SFX_Shower.mp3"}, {"loop", true}}, spa).size(), 1u);
    EXPECT_EQ(run.find("scene").back()["name"], "LevelScreen");
    EXPECT_TRUE(run.loopsLeft().empty());
}

TEST(SpaScripts, TouchesDuringTheSlideInDoNothing) {
    const Played run = play({"start_lock.script"});
    ASSERT_EQ(run.status, 0);
    const std::size_t spa = run.sceneOpened("SpaView");
    ASSERT_LT(spa, run.events.size());
    EXPECT_TRUE(run.find("effect", json::object(), spa).empty());
    const std::vector<json> globals = run.find("globals");
    ASSERT_EQ(globals.size(), 1u);
    EXPECT_EQ(globals[0]["Which_Page1"], 1);
}

}  // namespace
