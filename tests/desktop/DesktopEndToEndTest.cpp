// The desktop program end to end in a virtual X display: splash and title on screen as the
// software renderer draws them, a mouse click on play opens the chooser, the back key and
// tiny windows work, and with no display or no GL it exits with a clear message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Texture.h"
#include "tests/desktop/ChildProcess.h"

namespace tiplow {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;

const std::string kProgram = std::string(TIPLOW_BINARY_DIR) + "/tiplow";
const std::string kHeadless = std::string(TIPLOW_BINARY_DIR) + "/tiplow-headless";
constexpr int kW = 600, kH = 800;
// A loaded CI machine under the sanitizers is slow to start: generous, never tight.
constexpr double kPatience = 90;

RefPtr<Texture> loadPng(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, bytes)) return nullptr;
    return Texture::decodePng(path, bytes.data(), bytes.size());
}

// Share of pixels whose colour differs by more than `tolerance` in some channel.
double differingShare(const Texture& a, const Texture& b, int tolerance) {
    if (a.width() != b.width() || a.height() != b.height()) return 1.0;
    std::size_t off = 0;
    const auto& pa = a.pixels();
    const auto& pb = b.pixels();
    for (std::size_t i = 0; i < pa.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(pa[i + c]) - int(pb[i + c])) > tolerance) {
                ++off;
                break;
            }
    return double(off) / double(pa.size() / 4);
}

// A blank or single-colour frame has almost no distinct colours.
std::size_t distinctColours(const Texture& t) {
    std::vector<bool> seen(1 << 15);
    std::size_t n = 0;
    const auto& p = t.pixels();
    for (std::size_t i = 0; i < p.size(); i += 4) {
        const unsigned key = (p[i] >> 3) << 10 | (p[i + 1] >> 3) << 5 | (p[i + 2] >> 3);
        if (!seen[key]) {
            seen[key] = true;
            ++n;
        }
    }
    return n;
}

class DesktopEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!test::onPath(tool)) GTEST_SKIP() << tool << " is not installed (apt-get install xvfb xdotool imagemagick)";
        ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
        dir_ = fs::temp_directory_path() / ("tiplow-desktop-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // -displayfd picks a free display and writes its number: no clash with parallel tests.
        xvfb_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "800x1100x24", "-nolisten", "tcp"});
        const auto number = xvfb_->readLine(30);
        ASSERT_TRUE(number) << "Xvfb did not start: " << xvfb_->errors();
        display_ = "DISPLAY=:" + *number;
    }
    void TearDown() override {
        xvfb_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::vector<std::string> env() const { return {display_, "SDL_AUDIODRIVER=dummy", "XAUTHORITY=/dev/null"}; }
    std::string tool(const std::string& command) const {
        const std::string line = display_ + " " + command + " 2>&1";
        std::string out;
        if (FILE* p = popen(line.c_str(), "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        return out;
    }

    // Reads events until one matches; the events read are kept for the failure message.
    bool waitFor(ChildProcess& p, const std::string& ev, const std::string& key, const std::string& value) {
        while (auto line = p.readLine(kPatience)) {
            seen_ += *line + "\n";
            const auto j = nlohmann::json::parse(*line, nullptr, false);
            if (j.is_object() && j.value("ev", "") == ev && (key.empty() || (j.contains(key) && (j[key] == value || j[key].dump() == value))))
                return true;
        }
        return false;
    }

    fs::path dir_;
    std::unique_ptr<ChildProcess> xvfb_;
    std::string display_;
    std::string seen_;
};

TEST_F(DesktopEndToEnd, ShowsSplashAndTitleThenAClickOnPlayOpensTheChooser) {
    ChildProcess game({kProgram, "--fixed-step", "--events", "--window", "600x800", "--settings",
                       path("settings.json"), "--shot-at", "1.0", path("splash.png"), "--shot-at", "3.5",
                       path("title.png")},
                      env());
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(waitFor(game, "shot", "file", path("title.png"))) << seen_ << game.errors();

    // The software renderer's picture of the same two moments.
    std::ofstream(path("script")) << "wait 1.0\nshot " << path("splash-soft.png") << "\nwait 2.5\nshot "
                                  << path("title-soft.png") << "\n";
    ASSERT_TRUE(test::runToEnd({kHeadless, "--frame", "600x800", "--script", path("script")}, kPatience));
    for (const char* shot : {"splash", "title"}) {
        const auto gl = loadPng(path(shot) + std::string(".png"));
        const auto soft = loadPng(path(shot) + std::string("-soft.png"));
        ASSERT_TRUE(gl && soft) << shot;
        ASSERT_EQ(gl->width(), kW);
        ASSERT_EQ(gl->height(), kH);
        EXPECT_GT(distinctColours(*gl), 40u) << shot << " looks blank";
        EXPECT_LT(differingShare(*gl, *soft, 24), 0.02) << shot << " differs from the software render";
    }

    // A real click at the play button: design point (261.3, 465.1) of 768 x 1024, y up.
    const std::string id = tool("xdotool search --sync --name 'Tiplow Spa Salon' | head -1");
    ASSERT_FALSE(id.empty());
    const int x = int(261.3 * kW / 768), y = int((1024 - 465.1) * kH / 1024);
    tool("xdotool mousemove --window " + id.substr(0, id.size() - 1) + " " + std::to_string(x) + " " +
         std::to_string(y) + " click 1");
    ASSERT_TRUE(waitFor(game, "scene", "name", "LevelScreen")) << seen_ << game.errors();

    // What the window shows now is the chooser: a picture, and not the title any more.
    sleep(1);
    tool("import -window root " + path("chooser-screen.png"));
    const auto screen = loadPng(path("chooser-screen.png"));
    ASSERT_TRUE(screen);
    EXPECT_GT(distinctColours(*screen), 40u);

    // Shrunk to almost nothing and back: the game keeps running; then the back key (Escape)
    // returns to the title.
    const std::string window = id.substr(0, id.size() - 1);
    // (With no window manager under Xvfb the minimum size is only a hint, so the window does
    // get that small.) Then a wide window: the frame keeps 3:4 in the middle.
    tool("xdotool windowsize " + window + " 2 1");
    ASSERT_TRUE(waitFor(game, "frame", "window_w", "2")) << seen_;
    tool("xdotool windowsize " + window + " 1000 400");
    ASSERT_TRUE(waitFor(game, "frame", "x", "350")) << seen_;
    tool("xdotool windowsize " + window + " 300 400");
    tool("xdotool key --window " + window + " Escape");
    ASSERT_TRUE(waitFor(game, "scene", "name", "MainView")) << seen_ << game.errors();
    EXPECT_TRUE(game.running());

    // Closing is a clean exit.
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(), 0) << game.errors();
}

struct NoDisplayCase {
    const char* name;
    std::vector<std::string> env;
    const char* message;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class DesktopWithoutGL : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(DesktopWithoutGL, ExitsWithAClearMessage) {
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    std::vector<std::string> env = GetParam().env;
    env.push_back("SDL_AUDIODRIVER=dummy");
    // An empty DISPLAY is no display at all for SDL's X11 driver.
    ChildProcess game({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", kProgram, "--frames", "5"}, env);
    ASSERT_TRUE(game.started());
    while (game.readLine(kPatience)) {
    }
    EXPECT_EQ(game.wait(), 3);
    EXPECT_NE(game.errors().find(GetParam().message), std::string::npos) << game.errors();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopWithoutGL,
    ::testing::Values(NoDisplayCase{"NoDisplay", {}, "cannot open a window"},
                      NoDisplayCase{"NoGLContext", {"SDL_VIDEODRIVER=dummy"}, "cannot create an OpenGL ES 2 or OpenGL 2.1 context"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tiplow
