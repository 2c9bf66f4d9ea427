// Screen-view hits: the exact URL, nothing sent without an endpoint, and the answer's logging.
#include <chrono>
#include <cstdio>
#include <thread>

#include "Classes/common/GoogleAnalytics.h"
#include "Classes/screens/LevelScreen.h"
#include "Classes/screens/MainView.h"
#include "tests/game/GameTest.h"
#include "tests/game/common/RecordingHttpServer.h"
#include "engine/net/HttpClient.h"
#include "engine/net/curl/CurlHttpClient.h"

namespace gametest {
namespace {

using tiplow::Engine;

// Checks the analytics hit from the URL to the logging of its answer. The URL is tested by itself
// and as a recorded request, answers are handed straight to the completion callback, and the last
// tests use the real curl client against a local server or a dead port. The endpoint and tracking
// id are engine options, so they must be set before the hit is made. The dump stream is shared by
// the whole class, so it is set only around the code being captured.
std::string query(const std::string& size, const std::string& tid, const std::string& screen) {
    // The tracking id goes in twice, as tid and again straight after the name in cid. Without one,
    // tid is empty and cid ends in "Salon".
    return "/collect?v=1&ul=en-us&t=appview&sr=" + size +
           "&an=Tiplow%20Spa%20Salon&a=164707304&tid=" + tid + "&aid=com.zorbel.tiplowspasalon&cid=Tiplow%20Spa%20Salon" +
           tid + "&_u=.sB&av=1.0.8&_v=ma1b3&cd=" + screen + "&qt=2500&z=185";
}

class GoogleAnalyticsTest : public GameTest {
protected:
    // Sends one hit from a node of a running scene on the given window.
    void hit(const char* screen, float w = 320, float h = 480) {
        // Set before the hit, because the sr field is taken from the window size.
        director().setDesignResolutionSize(w, h);
        auto scene = tiplow::Scene::create();
        auto node = tiplow::makeRef<GoogleAnalytics>();
        scene->addChild(node.get());
        director().runWithScene(scene.get());
        node->call_google_analytics(screen);
    }

    // The body dump goes to a file so the test can read it.
    std::string captureDump(const std::function<void()>& body) {
        std::FILE* file = std::tmpfile();
        GoogleAnalytics::setDumpStream(file);
        body();
        // Detached before the file is closed, so that a later answer cannot write to a closed
        // stream.
        GoogleAnalytics::setDumpStream(nullptr);
        // Goes back to the start, which is also required between writing and reading the same
        // stream.
        std::rewind(file);
        std::string text;
        // c is an int so that a 0xFF byte is not taken for EOF. Zero bytes are kept as well, which
        // the longTag case needs.
        for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
        std::fclose(file);
        return text;
    }

    // Frames until the completion has been logged (the real client answers on its worker).
    void framesUntilCompleted() {
        // An answer that never comes ends the wait after 30 s and leaves the checks to fail,
        // instead of hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // A failed request logs this line too, with code 0, so the wait also ends when the server
        // is down.
        while (!logged("response code: ") && std::chrono::steady_clock::now() < deadline) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

TEST_F(GoogleAnalyticsTest, UrlIsBuiltExactlyWithTheScreenNameUnencoded) {
    Engine::get().setOption("analytics-endpoint", "http://collector.test:8080");
    Engine::get().setOption("tracking-id", "UA-123-4");
    EXPECT_EQ(GoogleAnalytics::hitUrl("Tiplow_Spa_MainView", 320, 480),
              "http://collector.test:8080" + query("320x480", "UA-123-4", "Tiplow_Spa_MainView"));
    // Spaces in the screen name stay as they are, while those in the fixed fields are written as
    // %20.
    EXPECT_EQ(GoogleAnalytics::hitUrl("a screen name", 768, 1024),
              "http://collector.test:8080" + query("768x1024", "UA-123-4", "a screen name"));
}

TEST_F(GoogleAnalyticsTest, WithoutAnEndpointTheHitIsLoggedAndNotSent) {
    // Neither option is set, so the logged query has an empty tid and starts at the path, with no
    // host.
    hit("Tiplow_Spa_LevelScreen");
    EXPECT_EQ(count("http"), 0u);
    EXPECT_TRUE(logged("analytics hit not sent (no endpoint): " + query("320x480", "", "Tiplow_Spa_LevelScreen")));
}

TEST_F(GoogleAnalyticsTest, RequestCarriesTheTagAndTheTruncatedWindowSize) {
    Engine::get().setOption("analytics-endpoint", "http://127.0.0.1:1");
    // The fractions are dropped, not rounded: 768.9 must give 768, where rounding would give 769.
    hit("Tiplow_Spa_Hairsalon", 768.9f, 1024.2f);
    EXPECT_EQ(count("http", {{"method", "GET"},
                             {"tag", "POST test1"},
                             {"url", "http://127.0.0.1:1" + query("768x1024", "", "Tiplow_Spa_Hairsalon")}}),
              1u);
}

// One answer and everything it must leave behind. The response fields are filled in the order tag,
// status, body, error text, failed.
struct AnswerCase {
    const char* name;
    tiplow::HttpResponse response;
    std::vector<std::string> logs;  // in order
    bool dumped;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class Answers : public GoogleAnalyticsTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, AreLoggedLineByLine) {
    const AnswerCase& c = GetParam();
    auto node = tiplow::makeRef<GoogleAnalytics>();
    // Calls the callback directly, with no sender and no network, so the log holds only the lines
    // of this answer.
    const std::string dump = captureDump([&] { node->onHttpRequestCompleted(nullptr, &c.response); });
    std::vector<std::string> logs;
    for (const json& e : events("log")) logs.push_back(e["text"]);
    // Compares the full list, so an extra, missing or reordered line fails.
    EXPECT_EQ(logs, c.logs);
    // An empty body still gives the prefix and the newline; only a failed request dumps nothing.
    EXPECT_EQ(dump, c.dumped ? "Http Test, dump data: " + c.response.body + "\n" : "");
}

// Long enough to overflow the status line: "HTTP Status Code: 200, tag = " takes 29 of its 63
// characters, leaving room for 34 of the 200.
const std::string kLongTag(200, 'x');

// A 404 is a completed answer: it is dumped but gets no success line. A failed request adds two
// lines instead, the second with the error text. An empty tag drops the "completed" line. The
// longTag body is built with its length, or the string would stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Responses, Answers,
    ::testing::Values(
        AnswerCase{"ok", {"POST test1", 200, "GIF89a", "", false},
                   {"POST test1 completed", "response code: 200",
                    "response code: HTTP Status Code: 200, tag = POST test1", "Success. Thank You"},
                   true},
        AnswerCase{"notFound", {"POST test1", 404, "not here", "", false},
                   {"POST test1 completed", "response code: 404",
                    "response code: HTTP Status Code: 404, tag = POST test1"},
                   true},
        AnswerCase{"refused", {"POST test1", 0, "", "Connection refused", true},
                   {"POST test1 completed", "response code: 0",
                    "response code: HTTP Status Code: 0, tag = POST test1", "response failed",
                    "error buffer: Connection refused"},
                   false},
        // The status line keeps its 63 characters and the terminator, no more.
        AnswerCase{"longTag", {kLongTag, 200, std::string("a\0b", 3), "", false},
                   {kLongTag + " completed", "response code: 200",
                    ("HTTP Status Code: 200, tag = " + kLongTag).substr(0, 63).insert(0, "response code: "),
                    "Success. Thank You"},
                   true},
        AnswerCase{"noTag", {"", 200, "", "", false},
                   {"response code: 200", "response code: HTTP Status Code: 200, tag = ", "Success. Thank You"},
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GoogleAnalyticsTest, NoResponseLogsNothing) {
    auto node = tiplow::makeRef<GoogleAnalytics>();
    // A null response must return before the first line is logged.
    node->onHttpRequestCompleted(nullptr, nullptr);
    EXPECT_EQ(count("log"), 0u);
}

struct ServerCase {
    const char* name;
    int status;
    bool success;
};

void PrintTo(const ServerCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class RealServer : public GoogleAnalyticsTest, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(RealServer, ReceivesTheTitleScreenHitAndItsAnswerIsLogged) {
    const ServerCase& c = GetParam();
    // Lives outside the capture, so it is still answering while the frames run.
    RecordingHttpServer server(c.status, "body");
    tiplow::EngineServices services;
    services.http = std::make_unique<tiplow::CurlHttpClient>();
    // Replaces the HTTP service with the real client, and must happen before the scene starts,
    // since the title screen sends its hit by itself.
    Engine::get().install(std::move(services));
    Engine::get().setOption("analytics-endpoint", server.endpoint());
    Engine::get().setOption("tracking-id", "UA-9-9");
    const std::string dump = captureDump([&] {
        run(MainView::scene().get());
        // Kept inside the capture: the body is dumped on completion, which comes some frames after
        // the scene starts.
        framesUntilCompleted();
    });
    // Equality with a single entry also proves that the hit is sent only once.
    EXPECT_EQ(server.targets(), std::vector<std::string>{query("320x480", "UA-9-9", "Tiplow_Spa_MainView")});
    EXPECT_TRUE(logged("response code: HTTP Status Code: " + std::to_string(c.status) + ", tag = POST test1"));
    EXPECT_EQ(logged("Success. Thank You"), c.success);
    EXPECT_EQ(dump, "Http Test, dump data: body\n");
}

INSTANTIATE_TEST_SUITE_P(Statuses, RealServer,
                         ::testing::Values(ServerCase{"ok", 200, true}, ServerCase{"notFound", 404, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GoogleAnalyticsTest, ServerDownIsLoggedAndTheGameRunsOn) {
    tiplow::EngineServices services;
    services.http = std::make_unique<tiplow::CurlHttpClient>();
    Engine::get().install(std::move(services));
    // Relies on nothing listening on port 1, so the connection fails and no HTTP status arrives.
    Engine::get().setOption("analytics-endpoint", "http://127.0.0.1:1");
    run(LevelScreen::scene().get());
    framesUntilCompleted();
    EXPECT_TRUE(logged("response failed"));
    EXPECT_TRUE(logged("error buffer: "));
    // The failed hit must not move the player off the screen that sent it.
    EXPECT_EQ(layerName(), "LevelScreen");
}

}  // namespace
}  // namespace gametest
