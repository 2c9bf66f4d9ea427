// The headless runner end to end: a probe application driven by a script, and the real
// program's exit status on bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/headless/HeadlessRunner.h"

namespace tiplow::headless {
namespace {

// Targeted handlers see every finger (layers only the first), so this one reports each.
class FingerProbe : public TargetedTouchHandler {
public:
    // The comma operator logs first and then yields true, which claims the finger so that its
    // later phases come to this handler too.
    bool onTouchBegan(Touch* t) override { return note("began", t), true; }
    void onTouchMoved(Touch* t) override { note("moved", t); }
    void onTouchEnded(Touch* t) override { note("ended", t); }
    void onTouchCancelled(Touch* t) override { note("cancelled", t); }

private:
    // The text goes through the engine's log, which the runner turns into "log" events. The tests
    // compare it word for word, so the one decimal place is part of what they expect.
    static void note(const char* phase, const Touch* t) {
        logf("finger %d %s %.1f %.1f", t->id, phase, t->location.x, t->location.y);
    }
};

class ProbeLayer : public Layer {
public:
    [[nodiscard]] const char* className() const override { return "ProbeLayer"; }
    // The dispatcher is given the address of a member, so this registration has to be undone in
    // onExit before the layer can go away. The layer still receives the touches that fingers_
    // claims, after fingers_ has seen them.
    void onEnter() override {
        Layer::onEnter();
        if (TouchDispatcher* dispatcher = TouchDispatcher::current())
            dispatcher->addTargetedHandler(&fingers_, 0, false);
    }
    // Undoes onEnter in reverse order: the handler leaves first, then the base class shuts down.
    // Both methods allow for there being no current dispatcher.
    void onExit() override {
        if (TouchDispatcher* dispatcher = TouchDispatcher::current())
            dispatcher->removeTargetedHandler(&fingers_);
        Layer::onExit();
    }
    // Logs the first touch without its id. These lines therefore start with the phase, while those
    // of FingerProbe start with "finger", which keeps the two sources apart in the event list.
    void onTouchesBegan(const TouchSet& touches) override {
        logf("began %.1f %.1f", touches[0]->location.x, touches[0]->location.y);
    }
    void onTouchesEnded(const TouchSet& touches) override {
        logf("ended %.1f %.1f", touches[0]->location.x, touches[0]->location.y);
    }
    void onTouchesCancelled(const TouchSet& touches) override {
        logf("cancelled %.1f %.1f", touches[0]->location.x, touches[0]->location.y);
    }
    void onKeyBackClicked() override { log("back"); }

private:
    FingerProbe fingers_;
};

class ProbeApp : public Application {
public:
    // Builds the scene that the expected events describe: one layer at path 0 holding one sprite
    // at path 0/0. The numbers used here come back in the checks, so a change to either side needs
    // the other.
    bool applicationDidFinishLaunching() override {
        Director& director = Engine::get().director();
        director.setDesignResolutionSize(320, 480);
        RefPtr<Scene> scene = Scene::create();
        RefPtr<ProbeLayer> layer = makeRef<ProbeLayer>();
        layer->setTouchEnabled(true);
        layer->setKeypadEnabled(true);
        // The pack folder in runProbe does not exist, so this image can't be found and the sprite
        // gets the 32 x 32 placeholder.
        RefPtr<Sprite> sprite = Sprite::create("probe.png");
        sprite->setPosition(160, 240);
        layer->addChild(sprite, 3, 7);
        scene->addChild(layer);
        // Due at 0.1 s, the same moment at which the script's first wait ends.
        layer->scheduleOnce("tick", [](float) { log("tick"); }, 0.1f);
        director.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { log("background"); }
    void applicationWillEnterForeground() override { log("foreground"); }
    // Returning false tells the runner that the name is not known, and it then logs "Unknown host
    // call-back" with that name.
    bool onHostCallback(const std::string& name, const std::string& arg) override {
        if (name != "Echo") return false;
        log("echo " + arg);
        return true;
    }
    [[nodiscard]] nlohmann::json globals() const override { return {{"whichView", 1}}; }
};

// Plays a script against a new ProbeApp and returns the runner's output as one JSON value a line,
// in the order written. The exit status comes back through the second parameter.
std::vector<nlohmann::json> runProbe(const std::string& script, int& status) {
    std::ostringstream out;
    {
        // The inner block destroys the runner before the text is read, so whatever it writes up to
        // its end is included.
        Options options;
        options.launch.packDir = "/nonexistent";
        HeadlessRunner runner(options, out);
        EXPECT_TRUE(runner.start(std::make_unique<ProbeApp>()));
        status = runner.run(parseScript(script));
    }
    std::vector<nlohmann::json> events;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // The last argument turns exceptions off: a line that is not JSON gives a discarded value,
        // and the check below then shows the line itself.
        nlohmann::json ev = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(ev.is_discarded()) << line;
        events.push_back(ev);
    }
    return events;
}

// Returns the first event of this kind, with this text if one is given, or null. The pointer leads
// into the caller's vector and is good only as long as that lives. Each event must have an "ev"
// key, while "text" is looked up only after contains has found it.
const nlohmann::json* find(const std::vector<nlohmann::json>& events, const std::string& ev,
                           const std::string& text = "") {
    for (const auto& e : events)
        if (e["ev"] == ev && (text.empty() || (e.contains("text") && e["text"] == text))) return &e;
    return nullptr;
}

TEST(HeadlessRunnerTest, PlaysAScriptAndReportsWhatHappens) {
    const std::string shot = (std::filesystem::temp_directory_path() / "tiplow-runner-shot.png").string();
    // Starts at a value that no check accepts, so a status that was never set can't pass for
    // success.
    int status = -1;
    const auto events = runProbe("wait 0.1\ntap 384 512\nback\nhost Echo hi there\nhost Nobody\n"
                                 "frames 1\nglobals\ndump\nbackground\nforeground\nshot " + shot + "\n",
                                 status);
    EXPECT_EQ(status, 0);
    const auto* scene = find(events, "scene");
    ASSERT_TRUE(scene);
    EXPECT_EQ((*scene)["name"], "ProbeLayer");
    EXPECT_EQ((*scene)["t"], 0.0);
    const auto* design = find(events, "design_size");
    ASSERT_TRUE(design);
    EXPECT_EQ((*design)["w"], 320);
    const auto* tick = find(events, "log", "tick");
    ASSERT_TRUE(tick);
    // Equality on a fraction works because the events carry times rounded to three decimals.
    EXPECT_EQ((*tick)["t"], 0.1);
    // Design point (384, 512) is the centre of the 320 x 480 window.
    ASSERT_TRUE(find(events, "log", "began 160.0 240.0"));
    const auto* ended = find(events, "log", "ended 160.0 240.0");
    ASSERT_TRUE(ended);
    // The wait takes six frames of 1/60 s, the touch begins at 0.1 and ends at 7/60 = 0.1167,
    // which is written as 0.117.
    EXPECT_EQ((*ended)["t"], 0.117);  // one frame after the touch began
    EXPECT_TRUE(find(events, "log", "back"));
    const auto* echo = find(events, "log", "echo hi there");
    ASSERT_TRUE(echo);
    EXPECT_EQ((*echo)["t"], 0.133);  // handed over to the start of the next frame
    EXPECT_TRUE(find(events, "log", "Unknown host call-back: Nobody"));
    const auto* globals = find(events, "globals");
    ASSERT_TRUE(globals);
    EXPECT_EQ((*globals)["whichView"], 1);
    EXPECT_TRUE(find(events, "log", "background"));
    EXPECT_TRUE(find(events, "log", "foreground"));

    const nlohmann::json* sprite = nullptr;
    // Only "node" events are asked for a path, as the first half of the condition guards the
    // second. The script has one dump, so one event can match.
    for (const auto& e : events)
        if (e["ev"] == "node" && e["path"] == "0/0") sprite = &e;
    ASSERT_TRUE(sprite);
    EXPECT_EQ((*sprite)["class"], "Sprite");
    EXPECT_EQ((*sprite)["image"], "probe.png");
    EXPECT_EQ((*sprite)["tag"], 7);
    EXPECT_EQ((*sprite)["z"], 3);
    EXPECT_EQ((*sprite)["world"], (nlohmann::json{160.0, 240.0}));
    // The box starts half a side from the centre on both axes: 160 - 16 = 144 and 240 - 16 = 224.
    EXPECT_EQ((*sprite)["bbox"], (nlohmann::json{144.0, 224.0, 32.0, 32.0}));  // the placeholder

    std::vector<std::uint8_t> png;
    ASSERT_TRUE(readFileBytes(shot, png));
    RefPtr<Texture> picture = Texture::decodePng("shot", png.data(), png.size());
    ASSERT_TRUE(picture);
    // The picture has the size of the runner's frame, not that of the 320 x 480 window the
    // application asked for.
    EXPECT_EQ(picture->size(), Size(768, 1024));
    std::filesystem::remove(shot);
}

TEST(HeadlessRunnerTest, FingerIdsAndCancelsReachTheDispatcher) {
    // Scripts give points on the larger canvas, so finger 1 at (192, 256) arrives at 192 * 320 /
    // 768 = 80 and 256 * 480 / 1024 = 120.
    int status = -1;
    // Design points of the 768 x 1024 canvas; the probe's window is 320 x 480.
    const auto events = runProbe("down 384 512\ndown 192 256 1\nmove 192 128 1\ncancel 192 128 1\n"
                                 "up 384 512 0\ndown 384 512 7\ncancel 0 0 7\n",
                                 status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> touches;
    // Keeps just the touch lines, in order. Searching backwards from position 0 finds a word only
    // at the very start of the text, so "finger 1 began" is not also taken for a "began" line.
    for (const auto& e : events) {
        if (e["ev"] != "log") continue;
        const std::string text = e["text"];
        for (const char* word : {"finger ", "began ", "moved ", "ended ", "cancelled "})
            if (text.rfind(word, 0) == 0) touches.push_back(text);
    }
    // For each phase the targeted handler comes before the layer. Once finger 0 is up, the layer
    // takes finger 7, so what it follows is the first finger down and not a fixed id.
    const std::vector<std::string> expected{
        "finger 0 began 160.0 240.0", "began 160.0 240.0",
        "finger 1 began 80.0 120.0",  // the layer follows finger 0 only
        "finger 1 moved 80.0 60.0",   "finger 1 cancelled 80.0 60.0",
        "finger 0 ended 160.0 240.0", "ended 160.0 240.0",
        "finger 7 began 160.0 240.0", "began 160.0 240.0",
        "finger 7 cancelled 0.0 0.0", "cancelled 0.0 0.0",
    };
    EXPECT_EQ(touches, expected);
}

TEST(HeadlessRunnerTest, AScriptErrorStopsWithStatusTwo) {
    int status = -1;
    // The parser accepts any file name, so this error appears while the script is running, when
    // the picture can't be written. It still has to carry the line of the command that failed.
    const auto events = runProbe("wait 0.1\nshot /nonexistent-dir/x.png\nwait 1\n", status);
    EXPECT_EQ(status, 2);
    const auto* error = find(events, "error");
    ASSERT_TRUE(error);
    EXPECT_EQ((*error)["line"], 2);
}

// Runs the real program with `args` and no input; its standard output and exit status.
int runProgram(const std::string& args, std::string& out) {
    // The arguments reach the shell as they stand, so spaces separate words. Input from /dev/null
    // ends at once, which keeps a program that reads its standard input from waiting for ever.
    const std::string command =
        std::string(TIPLOW_BINARY_DIR) + "/tiplow-headless " + args + " 2>/dev/null </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // The output has been read to its end by now. Closing earlier could cut the program off in the
    // middle of writing.
    const int status = pclose(pipe);
    // The exit code has a meaning only after a normal exit. Any other ending gives -1, which
    // matches neither of the codes the tests want, 0 and 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The real program: bad input never crashes or hangs, it reports and exits with 2.
TEST(HeadlessProgramTest, BadInputExitsWithStatusTwo) {
    const std::string scratch = (std::filesystem::temp_directory_path() / "tiplow-bad.txt").string();
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // program opens it. Its second line is the bad one, hence "line":2 below.
    std::ofstream(scratch) << "wait 1\nfly away\n";
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"--script " + scratch, "\"line\":2"},
        {"--script /nonexistent/script.txt", "cannot read script"},
        {"--frame 0x0 --script " + scratch, "--frame"},
        {"--bogus", "unknown option"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(runProgram(c.args, out), 2) << c.args << "\n" << out;
        // This is a search in raw text, so it relies on the JSON being written without a space
        // after the colon.
        EXPECT_NE(out.find("\"ev\":\"error\""), std::string::npos) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    std::filesystem::remove(scratch);
}

TEST(HeadlessProgramTest, HelpListsOptionsAndCommandsAndRunsNothing) {
    std::string out;
    EXPECT_EQ(runProgram("--help", out), 0);
    for (const char* item : {"--script FILE", "--frame WxH", "cancel X Y [ID]", "drag X1 Y1 X2 Y2 N"})
        EXPECT_NE(out.find(item), std::string::npos) << item << "\n" << out;
    // Not one event in the output shows that no run was started.
    EXPECT_EQ(out.find("\"ev\""), std::string::npos) << out;
}

}  // namespace
}  // namespace tiplow::headless
