// The desktop program end to end in a virtual X display: splash and title on screen as the
// software renderer draws them, a mouse click on play opens the chooser, the back key and
// tiny windows work, the window tells X its title, icon and minimum size, fullscreen works
// under a real window manager, and with no display or no GL it exits with a clear message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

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
// The smallest window the program lets a window manager make.
constexpr int kMinW = 240, kMinH = 320;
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
        xvfb_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "Xvfb", "-displayfd", "1", "-screen", "0", screen_, "-nolisten", "tcp"});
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

    // Reads events until one matches; the events read are kept for the failure message. The
    // game prints events every frame, so the patience bounds the whole wait, not each line.
    std::optional<nlohmann::json> waitUntil(
        ChildProcess& p, const std::function<bool(const nlohmann::json&)>& match) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto line = p.readLine(kPatience);
            if (!line) break;
            seen_ += *line + "\n";
            auto j = nlohmann::json::parse(*line, nullptr, false);
            if (j.is_object() && match(j)) return j;
        }
        return std::nullopt;
    }
    bool waitFor(ChildProcess& p, const std::string& ev, const std::string& key,
                 const std::string& value) {
        return bool(waitUntil(p, [&](const nlohmann::json& j) {
            return j.value("ev", "") == ev &&
                   (key.empty() ||
                    (j.contains(key) && (j[key] == value || j[key].dump() == value)));
        }));
    }
    // The id of the game's window, once it is mapped.
    std::string windowId() const {
        std::string id = tool("xdotool search --sync --name 'Tiplow Spa Salon' | head -1");
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        return id;
    }

    std::string screen_ = "800x1100x24";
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
    const std::string window = windowId();
    ASSERT_FALSE(window.empty());
    const int x = int(261.3 * kW / 768), y = int((1024 - 465.1) * kH / 1024);
    tool("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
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

// The camera through the GL renderer's read-back: a click on it in the spa keeps a photo of the
// spa in looks/ beside the settings file.
TEST_F(DesktopEndToEnd, AClickOnTheCameraInTheSpaKeepsAPhotoBesideTheSettings) {
    ChildProcess game({kProgram, "--fixed-step", "--events", "--window", "600x800", "--settings",
                       path("settings.json")},
                      env());
    ASSERT_TRUE(game.started());
    const std::string window = windowId();
    ASSERT_FALSE(window.empty());
    auto click = [&](double dx, double dy) {
        tool("xdotool mousemove --window " + window + " " + std::to_string(int(dx * kW / 768)) + " " +
             std::to_string(int((1024 - dy) * kH / 1024)) + " click 1");
    };
    // Each click once the screen's buttons have come in, counted in game time: a loaded
    // machine draws fewer frames a second, and a click before then does nothing.
    auto sceneSettled = [&](const char* name, double seconds) {
        const auto scene = waitUntil(game, [&](const nlohmann::json& j) {
            return j.value("ev", "") == "scene" && j["name"] == name;
        });
        if (!scene) return false;
        const double settled = (*scene)["t"].get<double>() + seconds;
        return bool(waitUntil(game, [&](const nlohmann::json& j) { return j.value("t", 0.0) >= settled; }));
    };
    ASSERT_TRUE(sceneSettled("MainView", 1.0)) << seen_ << game.errors();
    click(261.3, 465.1);
    ASSERT_TRUE(sceneSettled("LevelScreen", 2.0)) << seen_ << game.errors();
    click(384, 821);
    ASSERT_TRUE(sceneSettled("SpaView", 0.5)) << seen_ << game.errors();
    // Inside the camera whatever size the display's density gives it (100 to 200 points).
    click(555, 950);
    const auto photo = waitUntil(game, [](const nlohmann::json& j) { return j.value("ev", "") == "photo"; });
    ASSERT_TRUE(photo) << seen_ << game.errors();
    EXPECT_EQ((*photo)["count"], 1);
    EXPECT_EQ((*photo)["w"], 300);  // the 600 x 800 frame, halved
    EXPECT_EQ((*photo)["h"], 400);
    const auto kept = loadPng(path("looks/look-00000001.png"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width(), 300);
    EXPECT_GT(distinctColours(*kept), 40u) << "the photo is blank or only the flash";
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(), 0) << game.errors();
}

// Nothing acts on these without a window manager, but X keeps them for the one that will.
TEST_F(DesktopEndToEnd, TellsXItsTitleIconAndMinimumSize) {
    if (!test::onPath("xprop"))
        GTEST_SKIP() << "xprop is not installed (apt-get install x11-utils)";
    ChildProcess game(
        {kProgram, "--events", "--window", "600x800", "--settings", path("settings.json")}, env());
    ASSERT_TRUE(game.started());
    // The icon comes from the pack after the window opens; by the first frame it is set.
    ASSERT_TRUE(waitFor(game, "first_frame", "", "")) << seen_ << game.errors();
    const std::string window = windowId();
    ASSERT_FALSE(window.empty());

    const std::string hints = tool("xprop -id " + window + " _NET_WM_NAME WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("_NET_WM_NAME(UTF8_STRING) = \"Tiplow Spa Salon\""), std::string::npos)
        << hints;
    const std::string minimum =
        "minimum size: " + std::to_string(kMinW) + " by " + std::to_string(kMinH);
    EXPECT_NE(hints.find(minimum), std::string::npos) << hints;

    // _NET_WM_ICON is width, height, then one ARGB value a pixel: the title's play button.
    const std::string icon =
        tool("xprop -id " + window + " -notype -f _NET_WM_ICON 32c _NET_WM_ICON");
    const auto equals = icon.find('=');
    ASSERT_NE(equals, std::string::npos) << icon;
    std::vector<std::uint32_t> argb;
    std::istringstream values(icon.substr(equals + 1));
    for (std::string v; std::getline(values, v, ',');) argb.push_back(std::uint32_t(std::stoul(v)));
    const auto art = loadPng(std::string(TIPLOW_BINARY_DIR) + "/assets/play-button.png");
    ASSERT_TRUE(art);
    ASSERT_GE(argb.size(), 2u);
    ASSERT_EQ(argb[0], std::uint32_t(art->width()));
    ASSERT_EQ(argb[1], std::uint32_t(art->height()));
    ASSERT_EQ(argb.size(), 2 + art->pixels().size() / 4);
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 2 < argb.size(); ++i) {
        const std::uint8_t* p = &art->pixels()[i * 4];
        const std::uint32_t want = std::uint32_t(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
        if (argb[i + 2] != want) ++differing;
    }
    EXPECT_EQ(differing, 0u) << "icon pixels that are not the play button's";

    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(), 0) << game.errors();
}

// Fullscreen and the minimum size need a window manager to honour them. jwm is small and
// follows the EWMH; a landscape screen makes fullscreen letterbox the portrait frame.
class DesktopUnderAWindowManager : public DesktopEndToEnd {
protected:
    static constexpr int kScreenW = 1280, kScreenH = 720, kWindowW = 450, kWindowH = 600;

    DesktopUnderAWindowManager() { screen_ = "1280x720x24"; }
    void SetUp() override {
        for (const char* tool : {"jwm", "xprop"})
            if (!test::onPath(tool))
                GTEST_SKIP() << tool << " is not installed (apt-get install jwm x11-utils)";
        DesktopEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // An empty configuration: no panel taking screen space, no keys of its own.
        std::ofstream(path("jwmrc")) << "<?xml version=\"1.0\"?><JWM></JWM>\n";
        wm_ = std::make_unique<ChildProcess>(std::vector<std::string>{"jwm", "-f", path("jwmrc")},
                                             env());
        // A window mapped before the manager took over the screen would be adopted later, not
        // managed from the start as a player's is.
        ASSERT_TRUE(until([&] {
            return tool("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                   std::string::npos;
        })) << "jwm did not start: "
            << wm_->errors();
    }
    void TearDown() override {
        wm_.reset();
        DesktopEndToEnd::TearDown();
    }

    // Polls for what X shows, which follows the game's events by a frame or more.
    bool until(const std::function<bool()>& done) const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
        for (; std::chrono::steady_clock::now() < deadline; usleep(100'000))
            if (done()) return true;
        return false;
    }

    // After `key` (none: the start with --fullscreen) the game says it is in or out of
    // fullscreen and reports the window's new size; the frame it draws keeps the art's shape.
    std::optional<nlohmann::json> toggle(ChildProcess& game, const std::string& window,
                                         const char* key, bool on) {
        if (key) tool("xdotool key --window " + window + " " + key);
        const auto toggled = waitUntil(game, [](const nlohmann::json& j) {
            return j.value("ev", "") == "fullscreen" ||
                   (j.value("ev", "") == "log" &&
                    j.value("text", "").starts_with("fullscreen refused"));
        });
        if (!toggled) {
            ADD_FAILURE() << "no fullscreen event after " << (key ? key : "--fullscreen") << "\n"
                          << seen_;
            return std::nullopt;
        }
        if ((*toggled)["ev"] == "log") {
            EXPECT_TRUE(game.running()) << "a refused toggle stopped the game";
            ADD_FAILURE() << "jwm honours fullscreen, yet " << (*toggled)["text"];
            return std::nullopt;
        }
        if ((*toggled)["on"] != on) {
            ADD_FAILURE() << "fullscreen " << (*toggled)["on"] << " after " << key;
            return std::nullopt;
        }
        const int w = on ? kScreenW : kWindowW, h = on ? kScreenH : kWindowH;
        auto frame = waitUntil(game, [&](const nlohmann::json& j) {
            return j.value("ev", "") == "frame" && j["window_w"] == w && j["window_h"] == h;
        });
        if (!frame) {
            ADD_FAILURE() << "no " << w << " x " << h << " window after "
                          << (key ? key : "--fullscreen") << "\n"
                          << seen_;
            return std::nullopt;
        }
        const int fw = (*frame)["w"], fh = (*frame)["h"], fx = (*frame)["x"], fy = (*frame)["y"];
        EXPECT_TRUE(fw == w || fh == h) << *frame;
        EXPECT_GE(double(fw) / fh, 2.0 / 3.0 - 0.01) << *frame;
        EXPECT_LE(double(fw) / fh, 3.0 / 4.0 + 0.01) << *frame;
        EXPECT_EQ(fx, (w - fw) / 2) << *frame;
        EXPECT_EQ(fy, (h - fh) / 2) << *frame;
        if (on) {
            // The whole screen is the game's: plum bars at both edges and beside the frame,
            // the picture between them.
            const int columns[] = {0, fx - 1, fx + fw, kScreenW - 1};
            const bool shown = until([&] {
                tool("import -window root " + path("screen.png"));
                const auto shot = loadPng(path("screen.png"));
                if (!shot || shot->width() != kScreenW || shot->height() != kScreenH) return false;
                for (int x : columns)
                    for (int y : {0, kScreenH / 2, kScreenH - 1}) {
                        const std::uint8_t* p =
                            &shot->pixels()[(std::size_t(y) * kScreenW + x) * 4];
                        if (std::abs(p[0] - 43) > 3 || std::abs(p[1] - 23) > 3 ||
                            std::abs(p[2] - 54) > 3)
                            return false;
                    }
                return distinctColours(*shot) > 40;
            });
            if (!shown) {
                ADD_FAILURE() << "the screen does not show the letterboxed game after "
                              << (key ? key : "--fullscreen");
                return std::nullopt;
            }
        }
        return frame;
    }

    std::unique_ptr<ChildProcess> wm_;
};

TEST_F(DesktopUnderAWindowManager, FullscreenCoversTheScreenAndF11AndAltEnterToggleIt) {
    ChildProcess game({kProgram, "--events", "--fullscreen", "--window",
                       std::to_string(kWindowW) + "x" + std::to_string(kWindowH), "--settings",
                       path("settings.json")},
                      env());
    ASSERT_TRUE(game.started());
    const std::string window = windowId();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(toggle(game, window, nullptr, true));
    const auto title = waitUntil(game, [](const nlohmann::json& j) {
        return j.value("ev", "") == "scene" && j["name"] == "MainView";
    });
    ASSERT_TRUE(title) << seen_ << game.errors();
    ASSERT_TRUE(toggle(game, window, "F11", false));
    const auto frame = toggle(game, window, "F11", true);
    ASSERT_TRUE(frame);

    // A click on play through the bars' offset, once the button has bounced in (game time):
    // design point (261.3, 465.1) of 768 x 1024, y up.
    const double settled = (*title)["t"].get<double>() + 1.0;
    ASSERT_TRUE(
        waitUntil(game, [&](const nlohmann::json& j) { return j.value("t", 0.0) >= settled; }));
    const int fw = (*frame)["w"], fh = (*frame)["h"], fx = (*frame)["x"], fy = (*frame)["y"];
    const int x = fx + int(261.3 * fw / 768), y = fy + int((1024 - 465.1) * fh / 1024);
    tool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    ASSERT_TRUE(waitFor(game, "scene", "name", "LevelScreen")) << seen_ << game.errors();

    // Back in the window, the manager keeps it at its minimum size at least.
    ASSERT_TRUE(toggle(game, window, "alt+Return", false));
    tool("xdotool windowsize " + window + " 100 100");
    ASSERT_TRUE(waitUntil(game, [](const nlohmann::json& j) {
        return j.value("ev", "") == "frame" && j["window_w"] == kMinW && j["window_h"] == kMinH;
    })) << seen_;
    ASSERT_TRUE(toggle(game, window, "alt+Return", true));
    EXPECT_TRUE(game.running());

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
