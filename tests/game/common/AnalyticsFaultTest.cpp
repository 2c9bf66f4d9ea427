// The analytics hits against an endpoint that fails in every way it can, through the real curl
// client while the game's frames run: no frame waits for the network, the answer kept stays
// small, nothing crashes and each failed hit is logged once.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "Classes/common/GoogleAnalytics.h"
#include "Classes/screens/MainView.h"
#include "tests/game/common/FaultHttpServer.h"
#include "tests/game/GameTest.h"
#include "engine/net/curl/CurlHttpClient.h"

namespace gametest {
namespace {

using namespace std::chrono_literals;
using Mode = FaultHttpServer::Mode;
using tiplow::Engine;

long peakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Fault {
    const char* name;
    Mode mode;
    bool failed;         // the hit completes as failed (no HTTP answer)
    long status;         // else the status it completes with
    const char* reason;  // part of the error text of a failed hit
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

const Fault kFaults[] = {
    {"refused", Mode::Refuse, true, 0, "onnect"},
    {"hanging_past_the_time_out", Mode::Hang, true, 0, "timed out"},
    {"server_error", Mode::ServerError, false, 500, ""},
    {"redirecting_forever_is_not_followed", Mode::RedirectForever, false, 302, ""},
    {"garbage", Mode::Garbage, true, 0, ""},
    {"hundred_megabytes_announced", Mode::HugeBody, true, 0, "larger than"},
    {"hundred_megabytes_in_chunks", Mode::HugeChunked, true, 0, "larger than"},
};

class AnalyticsFault : public GameTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(AnalyticsFault, NoFrameWaitsMemoryStaysBoundedEachFailureLoggedOnce) {
    const Fault& f = GetParam();
    FaultHttpServer server(f.mode);
    const tiplow::CurlHttpOptions options{.connectTimeout = 2s, .totalTimeout = 1500ms, .maxBodyBytes = 64 * 1024};
    tiplow::EngineServices services;
    services.http = std::make_unique<tiplow::CurlHttpClient>(options);
    Engine::get().install(std::move(services));
    Engine::get().setOption("analytics-endpoint", server.endpoint());
    Engine::get().setOption("tracking-id", "UA-5-5");
    std::FILE* dump = std::tmpfile();
    GoogleAnalytics::setDumpStream(dump);
    const long rssBefore = peakRssKiB();

    // The title's own hit, and a second one while it runs: both wait on the one worker.
    run(MainView::scene().get());
    wait(0.5);
    auto second = tiplow::makeRef<GoogleAnalytics>();
    layer()->addChild(second.get());
    second->call_google_analytics("Tiplow_Spa_SpaView");

    // A hang would hold a frame for seconds; 100 ms only absorbs a loaded sanitizer build.
    std::chrono::steady_clock::duration longest{};
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    int framesRun = 0;
    while (count("log", {{"text", "POST test1 completed"}}) < 2 && std::chrono::steady_clock::now() < deadline) {
        const auto start = std::chrono::steady_clock::now();
        frames(1);
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
        ++framesRun;
        std::this_thread::sleep_for(1ms);
    }
    const long rssGrowthKiB = peakRssKiB() - rssBefore;
    GoogleAnalytics::setDumpStream(nullptr);
    const long dumped = std::ftell(dump);
    std::fclose(dump);
    const double longestMs = std::chrono::duration<double, std::milli>(longest).count();
    std::printf("%s: %d frames, longest %.2f ms, peak RSS +%ld KiB, %ld bytes dumped, %lld body bytes sent\n",
                f.name, framesRun, longestMs, rssGrowthKiB, dumped, server.bodyBytesSent());

    ASSERT_EQ(count("log", {{"text", "POST test1 completed"}}), 2u) << "both hits complete";
    EXPECT_LT(longestMs, 100.0);
    EXPECT_EQ(layerName(), "MainView");
    EXPECT_LE(dumped, 2 * (64 * 1024 + 64)) << "the answer kept is capped";
    EXPECT_LT(rssGrowthKiB, 48 * 1024) << "a 100 MB answer is never held";
    if (f.mode != Mode::Refuse) {
        EXPECT_EQ(server.requests(), 2) << "one request per hit: no retry, no redirect";
    }

    // The game's own lines for each completion and nothing else: no line per retry, per
    // redirect or per frame.
    std::vector<std::string> reasons;
    std::size_t lines = 0;
    for (const json& e : events("log")) {
        const std::string text = e["text"];
        if (text.rfind("Texture: ", 0) == 0) continue;  // this test runs without the asset pack
        ++lines;
        if (text.rfind("error buffer: ", 0) == 0) reasons.push_back(text);
    }
    EXPECT_EQ(lines, 2u * (f.failed ? 5 : 3));
    if (f.failed) {
        ASSERT_EQ(reasons.size(), 2u);
        for (const std::string& r : reasons) EXPECT_NE(r.find(f.reason), std::string::npos) << r;
    } else {
        EXPECT_EQ(count("log", {{"text", std::string("response code: ").append(std::to_string(f.status))}}), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, AnalyticsFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
