// The camera and look-book through tiplow-headless: with --camera the scene gets every touch
// that does not begin on the buttons exactly as without it; the book pauses and resumes the
// scene as the background does; a refused write loses only that photo, with a gentle sound.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kRunner = fs::path(TIPLOW_BINARY_DIR) / "tiplow-headless";
const fs::path kMonkey = fs::path(TIPLOW_BINARY_DIR) / "tiplow-monkey";

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Standard output of a shell command (standard error dropped).
std::string output(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 65536> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

std::vector<json> events(const std::string& lines) {
    std::vector<json> out;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line, nullptr, false));
    return out;
}

std::vector<json> without(std::vector<json> all, const std::vector<std::string>& kinds) {
    std::vector<json> out;
    for (json& e : all)
        if (std::find(kinds.begin(), kinds.end(), e.value("ev", "")) == kinds.end()) out.push_back(std::move(e));
    return out;
}

// Every gesture of a recorded script that begins where the camera or the book sit (the top
// right of the top edge; in any scene, to keep the filter simple) is taken out, whole.
std::string withoutGesturesOnTheButtons(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    bool dropped[10] = {};
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string verb;
        double x = 0, y = 0;
        int id = 0;
        words >> verb >> x >> y >> id;
        const bool onButtons = x >= 380 && y >= 890;
        if (verb == "down" && id >= 0 && id < 10) {
            dropped[id] = onButtons;
            if (onButtons) continue;
        } else if ((verb == "move" || verb == "up" || verb == "cancel") && id >= 0 && id < 10) {
            if (dropped[id]) continue;
        } else if ((verb == "tap" || verb == "drag") && onButtons) {
            continue;
        }
        out << line << '\n';
    }
    return out.str();
}

class CameraRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tiplow-camera-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string run(const std::string& script, const std::string& options) {
        const fs::path file = folder_ / "run.script";
        writeText(file, script);
        std::string command = "'";
        command += kRunner.string() + "' " + options + " --script '" + file.string() + "'";
        return output(command);
    }

    fs::path folder_;
};

TEST_F(CameraRun, ARecordedMonkeyRunGivesTheSameEventsWithTheCameraOnAndOff) {
    for (const int seed : {3, 11}) {
        const fs::path recorded = folder_ / "monkey.script";
        std::string command = "'";
        command += kMonkey.string() + "' --events 6000 --seed " + std::to_string(seed) + " --record '" +
                   recorded.string() + "'";
        (void)output(command);
        const std::string script = withoutGesturesOnTheButtons(readText(recorded));
        ASSERT_GT(script.size(), 1000u);
        const std::string seedFlag = " --seed " + std::to_string(seed);
        const std::string off = run(script, seedFlag);
        const std::string on = run(script, "--camera" + seedFlag);
        // The monkey must have played in the activities, or this shows nothing.
        int activities = 0;
        for (const char* scene : {"SpaView", "MakeUpView", "HairSalon", "DressUpView"})
            activities += off.find(std::string("\"name\":\"") + scene + "\"") != std::string::npos;
        EXPECT_GE(activities, 2) << "seed " << seed;
        EXPECT_GT(off.size(), 10000u);
        EXPECT_EQ(on, off) << "seed " << seed;
    }
}

TEST_F(CameraRun, TheBookPausesAndResumesTheSceneExactlyAsTheBackgroundDoes) {
    const fs::path spa = fs::path(TIPLOW_SOURCE_DIR) / "tests/e2e/spa";
    const std::string enter = readText(spa / "enter.script");
    const std::string play = readText(spa / "play.script");
    // Mid-gesture and mid-animation: a finger is down on the brush when the book opens.
    const std::string before = enter + "down 285 249\nmove 400 400\nwait 0.4\n";
    const std::string after = "wait 0.5\n" + play + "dump\n";
    const std::string viaBook = run(before + "book\nwait 2\nbook\n" + after, "--camera");
    const std::string viaBackground = run(before + "background\nwait 2\nforeground\n" + after, "--camera");
    const auto book = events(viaBook), background = events(viaBackground);
    ASSERT_GT(book.size(), 100u);
    EXPECT_EQ(without(book, {"book_open", "book_close"}), background);
    std::size_t opened = 0;
    for (const json& e : book) opened += e.value("ev", "") == "book_open";
    EXPECT_EQ(opened, 1u);
}

TEST_F(CameraRun, LeavingTheAppAndComingBackWithTheBookOpenKeepsTheScenePausedUntilItCloses) {
    const fs::path spa = fs::path(TIPLOW_SOURCE_DIR) / "tests/e2e/spa";
    const std::string before = readText(spa / "enter.script") + "down 285 249\nmove 400 400\nwait 0.4\n";
    const std::string after = "wait 0.5\n" + readText(spa / "play.script") + "dump\n";
    const std::string viaBook =
        run(before + "book\nwait 1\nbackground\nwait 0.5\nforeground\nwait 1\nbook\n" + after, "--camera");
    const std::string viaBackground = run(before + "background\nwait 2.5\nforeground\n" + after, "--camera");
    // The volumes go down and up once more around the second leave; everything else is the same.
    const std::vector<std::string> besides{"book_open", "book_close", "effects_volume", "music_volume"};
    const auto book = without(events(viaBook), besides), background = without(events(viaBackground), besides);
    ASSERT_GT(book.size(), 100u);
    EXPECT_EQ(book, background);
}

TEST_F(CameraRun, ARefusedWriteLosesThatPhotoOnlyWithAGentleSound) {
    const fs::path settings = folder_ / "settings.json";
    const std::string enter = readText(fs::path(TIPLOW_SOURCE_DIR) / "tests/e2e/spa/enter.script");
    const std::string options = "--camera --settings '" + settings.string() + "'";
    // Two photos kept, then looks/ is taken away and a plain file put in its place (as a full
    // disk refuses every write), then it comes back.
    auto first = events(run(enter + "camera\nframes 2\ncamera\nframes 2\n", options));
    ASSERT_EQ(fs::remove_all(folder_ / "looks"), 3u);  // the folder and its two photos
    writeText(folder_ / "looks", "not a folder");
    auto refused = events(run(enter + "camera\nframes 2\nbook\n", options));
    fs::remove(folder_ / "looks");
    fs::create_directories(folder_ / "looks");
    (void)first;

    std::vector<json> photos, sounds;
    for (const json& e : refused) {
        if (e.value("ev", "") == "photo") photos.push_back(e);
        if (e.value("ev", "") == "effect" && e.value("file", "").rfind("host-", 0) == 0) sounds.push_back(e["file"]);
    }
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0]["count"], 0);
    EXPECT_EQ(sounds, (std::vector<json>{"host-shutter.mp3", "host-refused.mp3"}));

    // With room again the book keeps photos as before.
    const auto again = events(run(enter + "camera\nframes 2\ncamera\nframes 2\nbook\n", options));
    std::vector<int> counts;
    for (const json& e : again)
        if (e.value("ev", "") == "photo" || e.value("ev", "") == "book_open") counts.push_back(e["count"]);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2}));
}

TEST_F(CameraRun, PhotosPersistBesideTheSettingsAndEventsReportThem) {
    const fs::path settings = folder_ / "settings.json";
    const std::string enter = readText(fs::path(TIPLOW_SOURCE_DIR) / "tests/e2e/spa/enter.script");
    // At 600 x 800 the buttons grow to 15 mm, 121 design points: the camera's centre is
    // (552.5, 949.5), the book's (417.5, 949.5).
    const std::string options = "--camera --frame 600x800 --settings '" + settings.string() + "'";
    const auto first = events(run(enter + "camera\nframes 2\ntap 552 950\nframes 2\n", options));
    std::vector<json> photos;
    for (const json& e : first)
        if (e.value("ev", "") == "photo") photos.push_back(e);
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[1]["count"], 2);
    EXPECT_EQ(photos[0]["w"], 300);  // 600 x 800 halved until it fits 512
    EXPECT_EQ(photos[0]["h"], 400);
    const auto second = events(run(enter + "tap 417 950\nframes 1\nback\nback\n", options));
    std::vector<json> book;
    for (const json& e : second)
        if (e.value("ev", "").rfind("book_", 0) == 0) book.push_back(e);
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0]["ev"], "book_open");
    EXPECT_EQ(book[0]["count"], 2);
    EXPECT_EQ(book[1]["ev"], "book_close");
}

TEST_F(CameraRun, CameraCommandsNeedTheCameraOption) {
    const auto out = events(run("camera\n", ""));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back()["ev"], "error");
}

}  // namespace
