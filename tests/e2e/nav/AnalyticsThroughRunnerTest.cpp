// The analytics hits of the title screen and the chooser reach a real HTTP server on 127.0.0.1
// when the headless runner plays the game, and the server's answer is logged. The runner's
// clock is virtual, so the test lets real time pass between frames until the answers are in.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/common/GoogleAnalytics.h"
#include "engine/platform/headless/HeadlessRunner.h"
#include "engine/platform/headless/Script.h"
#include "tests/game/common/RecordingHttpServer.h"

namespace {

using nlohmann::json;

// The complete request target, compared for equality, so parameter order and escaping count. Only
// the cd value differs between screens, and tid must equal the trackingId that the test sets in
// its options.
std::string hit(const std::string& screen) {
    return "/collect?v=1&ul=en-us&t=appview&sr=320x480&an=Tiplow%20Spa%20Salon&a=164707304&tid=UA-76543-2"
           "&aid=com.zorbel.tiplowspasalon&cid=Tiplow%20Spa%20SalonUA-76543-2&_u=.sB&av=1.0.8&_v=ma1b3&cd=" +
           screen + "&qt=2500&z=185";
}

// success says whether the "Success. Thank You" line is expected for this status. The other log
// lines are expected either way.
struct ServerCase {
    const char* name;
    int status;
    bool success;
};

void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class AnalyticsThroughRunner : public ::testing::TestWithParam<ServerCase> {};

TEST_P(AnalyticsThroughRunner, EachScreenSendsItsHitAndTheAnswerIsLogged) {
    gametest::RecordingHttpServer server(GetParam().status, "answer");
    tiplow::headless::Options options;
    options.launch.analyticsEndpoint = server.endpoint();
    options.launch.trackingId = "UA-76543-2";
    std::ostringstream out;
    std::FILE* dump = std::tmpfile();
    // The dump stream is static state of the class, so it is set before the runner starts and
    // reset to null once the runner is gone. Only after that is the file read and closed.
    GoogleAnalytics::setDumpStream(dump);
    {
        tiplow::headless::HeadlessRunner runner(options, out);
        ASSERT_TRUE(runner.start(tiplow::createApplication()));
        // Title at 2.0 s; play at (261.3, 465.1) once its buttons are in; the chooser 0.1 s later.
        const tiplow::headless::Script script = tiplow::headless::parseScript("wait 3.0\ntap 261.3 465.1\nwait 0.5\n");
        ASSERT_FALSE(script.error);
        ASSERT_EQ(runner.run(script), 0);
        // A steady clock is immune to changes of the system time. If the answers don't come within
        // 30 s the loop ends and the checks below fail, so the test can't hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = out.str();
            std::size_t answers = 0;
            // Counts the matches in everything printed so far. Stepping at forward by one lets the
            // next search go past the match just found.
            for (std::size_t at = 0; (at = text.find("response code: HTTP", at)) != std::string::npos; ++at) ++answers;
            // Two answers are enough: one hit for the title screen and one for the chooser.
            if (answers >= 2) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            runner.advanceFrames(1);
        }
    }
    GoogleAnalytics::setDumpStream(nullptr);

    // Order matters as well as content: the title's hit must reach the server before the
    // chooser's.
    EXPECT_EQ(server.targets(), (std::vector<std::string>{hit("Tiplow_Spa_MainView"), hit("Tiplow_Spa_LevelScreen")}));
    const std::string status =
        "response code: HTTP Status Code: " + std::to_string(GetParam().status) + ", tag = POST test1";
    int statusLines = 0, successLines = 0, completedLines = 0;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, a line that is not JSON gives a discarded value. That is no
        // object, so the next line skips it.
        const json e = json::parse(line, nullptr, false);
        if (!e.is_object() || e.value("ev", "") != "log") continue;
        // Each comparison adds 1 or 0. The texts must be equal in full, so a status line with
        // another code or tag is not counted.
        statusLines += e["text"] == status;
        successLines += e["text"] == "Success. Thank You";
        completedLines += e["text"] == "POST test1 completed";
    }
    EXPECT_EQ(statusLines, 2);
    EXPECT_EQ(completedLines, 2);
    // With status 404 both requests still log their status and completion, but no success line may
    // appear.
    EXPECT_EQ(successLines, GetParam().success ? 2 : 0);

    // The stream was last written to, and C requires a repositioning before it may be read. This
    // also moves back to the first byte.
    std::rewind(dump);
    std::string dumped;
    // c is an int so that EOF stays distinct from a byte of value 255.
    for (int c; (c = std::fgetc(dump)) != EOF;) dumped += char(c);
    std::fclose(dump);
    // The answer's body is dumped once per hit for both statuses, the 404 included.
    EXPECT_EQ(dumped, "Http Test, dump data: answer\nHttp Test, dump data: answer\n");
}

INSTANTIATE_TEST_SUITE_P(Statuses, AnalyticsThroughRunner,
                         ::testing::Values(ServerCase{"ok", 200, true}, ServerCase{"notFound", 404, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
