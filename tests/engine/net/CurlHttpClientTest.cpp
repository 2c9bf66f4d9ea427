// The libcurl client against a local server: answers, failures, time-outs, hand-over to the
// main thread, target lifetime and shutdown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "TestHttpServer.h"
#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/curl/CurlHttpClient.h"

namespace tiplow {
namespace {

using namespace std::chrono_literals;
using test::TestHttpServer;

// Sends real requests through the client and checks what comes back on the main thread. A worker
// thread does the transfer and queues the completion, which runs when a test drains the engine's
// queue. request() builds a probe that writes the result into an Outcome owned by the test, so
// that Outcome must outlive the drain. drainUntil waits for completions to run, while waitFor
// leaves them queued so that a test can look at the state in between. The sink collects the event
// reported for each hand-over.
struct RecordingSink : EventSink {
    std::vector<nlohmann::json> events;
    void emit(nlohmann::json event) override { events.push_back(std::move(event)); }
};

// A bare counted object, used to see through a weak reference how long the client holds a target.
struct Probe : Ref {};

struct Outcome {
    // A count, not a flag, so that a completion run twice is caught.
    int runs = 0;
    HttpResponse response;
    std::thread::id thread;
    // Taken inside the completion, because the target may be released right after it.
    bool targetAlive = false;
};

class CurlHttpClientTest : public ::testing::Test {
protected:
    // A proxy set in the environment must not stand between the client and the local server.
    static void SetUpTestSuite() { ::setenv("no_proxy", "127.0.0.1", 1); }
    void SetUp() override {
        // The queue belongs to the engine and is shared by the tests, so leftovers would spoil the
        // counts of pending tasks.
        queue().drain();
        Engine::get().setEventSink(&sink_);
    }
    void TearDown() override {
        // The engine holds the address of a member of this fixture, so it must let go before the
        // fixture is destroyed.
        Engine::get().setEventSink(nullptr);
        queue().drain();
    }

    static MainThreadQueue& queue() { return Engine::get().mainThread(); }

    // Generous limits: on a loaded machine a local answer can still take a while.
    static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is checked before the clock, so one that already holds returns at once and
        // one that comes true during the last sleep still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    // Drains on the calling thread before each check, so completions run here and may safely write
    // to the test's locals.
    static bool drainUntil(const std::function<bool()>& done,
                           std::chrono::milliseconds limit = 20s) {
        return waitFor(
            [&] {
                queue().drain();
                return done();
            },
            limit);
    }

    static HttpRequest request(std::string url, Outcome& outcome, RefPtr<Ref> target = nullptr) {
        HttpRequest r;
        r.url = std::move(url);
        r.tag = "probe";
        r.target = target;
        // Weak on purpose: a strong reference in the completion would keep the target alive by
        // itself and hide a client that lets go too early.
        WeakRef<Ref> watched(target.get());
        // The outcome is captured by reference, so it must not move or die while the request is
        // open.
        r.onComplete = [&outcome, watched](const HttpResponse& response) {
            ++outcome.runs;
            outcome.response = response;
            outcome.thread = std::this_thread::get_id();
            outcome.targetAlive = !watched.expired();
        };
        return r;
    }

    // GoogleTest builds a new fixture for each test, so a test's connection and request counts are
    // its own.
    TestHttpServer server_;
    RecordingSink sink_;
};

struct AnswerCase {
    const char* name;
    // A function, because the table is built before any server runs and the port is known only
    // then.
    std::function<std::string(const TestHttpServer&)> url;
    HttpRequest::Method method;
    // Set for GET as well, to show that the client leaves it out.
    const char* sentBody;
    // True when no complete answer was received. A 404 or 500 is an answer, so it counts as not
    // failed.
    bool failed;
    // 0 when the request failed, even if the server had begun to answer.
    long status;
    const char* body;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class CurlHttpAnswerTest : public CurlHttpClientTest,
                           public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CurlHttpAnswerTest, CompletesWithTheExchangeOutcome) {
    const AnswerCase& c = GetParam();
    // The 2 s total limit ends the silent-server case well inside the 20 s that drainUntil allows.
    CurlHttpClient client(
        {.connectTimeout = 5s, .totalTimeout = 2s, .maxBodyBytes = TestHttpServer::kCapBytes});
    Outcome outcome;
    HttpRequest r = request(c.url(server_), outcome);
    r.method = c.method;
    r.body = c.sentBody;
    // Copied before the request is moved into send, since the event check below still needs it.
    const std::string url = r.url;
    client.send(std::move(r));

    ASSERT_TRUE(drainUntil([&] { return outcome.runs > 0; }));
    EXPECT_EQ(outcome.runs, 1);
    EXPECT_EQ(outcome.response.failed, c.failed);
    EXPECT_EQ(outcome.response.statusCode, c.status);
    EXPECT_EQ(outcome.response.body, c.body);
    EXPECT_EQ(outcome.response.tag, "probe");
    // The error text must be empty on success and filled on failure; either mismatch fails here.
    EXPECT_EQ(outcome.response.errorText.empty(), !c.failed) << outcome.response.errorText;

    // Failed requests are reported too, and just once.
    ASSERT_EQ(sink_.events.size(), 1u);
    EXPECT_EQ(sink_.events[0],
              (nlohmann::json{{"ev", "http"},
                              {"method", c.method == HttpRequest::Method::Post ? "POST" : "GET"},
                              {"url", url},
                              {"tag", "probe"}}));
}

// Defined before the table, which keeps a pointer into it: globals in one source file are
// initialised from top to bottom.
const std::string kBodyAtCap(TestHttpServer::kCapBytes, 'b');

// The cap is inclusive: a body of exactly 1000 bytes arrives whole, one more byte gives a failure
// with status 0 and an empty body. The capitals case swaps the first four characters of the
// address, turning "http" into "HTTP".
const AnswerCase kAnswers[] = {
    {"ok_with_body", [](const TestHttpServer& s) { return s.url("/ok"); }, HttpRequest::Method::Get,
     "", false, 200, "hello"},
    {"not_found_is_still_an_answer", [](const TestHttpServer& s) { return s.url("/missing"); },
     HttpRequest::Method::Get, "", false, 404, "not here"},
    {"server_error_is_still_an_answer", [](const TestHttpServer& s) { return s.url("/broken"); },
     HttpRequest::Method::Get, "", false, 500, "oops"},
    {"scheme_in_capitals", [](const TestHttpServer& s) { return "HTTP" + s.url("/ok").substr(4); },
     HttpRequest::Method::Get, "", false, 200, "hello"},
    {"post_sends_its_body", [](const TestHttpServer& s) { return s.url("/echo"); },
     HttpRequest::Method::Post, "a=1&b=two words", false, 200, "POST a=1&b=two words"},
    {"get_sends_no_body", [](const TestHttpServer& s) { return s.url("/echo"); },
     HttpRequest::Method::Get, "ignored", false, 200, "GET "},
    {"refused_connection_fails",
     [](const TestHttpServer&) {
         return "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/ok";
     },
     HttpRequest::Method::Get, "", true, 0, ""},
    {"body_at_the_cap_is_kept_whole", [](const TestHttpServer& s) { return s.url("/body-at-cap"); },
     HttpRequest::Method::Get, "", false, 200, kBodyAtCap.c_str()},
    // A misbehaving server must not fill the memory: one byte over fails, and keeps nothing.
    {"announced_body_over_the_cap_fails", [](const TestHttpServer& s) { return s.url("/body-over-cap"); },
     HttpRequest::Method::Get, "", true, 0, ""},
    {"chunked_body_over_the_cap_fails", [](const TestHttpServer& s) { return s.url("/chunks-over-cap"); },
     HttpRequest::Method::Get, "", true, 0, ""},
    {"silent_server_hits_total_timeout", [](const TestHttpServer& s) { return s.url("/slow"); },
     HttpRequest::Method::Get, "", true, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Answers, CurlHttpAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// An announced length can be refused before the body is read, while a chunked body shows its size
// only as the bytes arrive. Both ways must end in the same message.
TEST_F(CurlHttpClientTest, BodyOverTheCapNamesTheCapInItsError) {
    CurlHttpClient client({.maxBodyBytes = TestHttpServer::kCapBytes});
    Outcome announced, chunked;
    client.send(request(server_.url("/body-over-cap"), announced));
    client.send(request(server_.url("/chunks-over-cap"), chunked));
    ASSERT_TRUE(drainUntil([&] { return announced.runs > 0 && chunked.runs > 0; }));
    for (const Outcome* o : {&announced, &chunked})
        EXPECT_EQ(o->response.errorText, "answer larger than 1000 bytes");
}

TEST_F(CurlHttpClientTest, BeyondTheWaitingBoundRequestsFailAtOnce) {
    // The 60 s limit keeps the accepted requests from timing out during the wait of at most 20 s.
    CurlHttpClient client({.totalTimeout = 60s, .maxWaiting = 3});
    // Sized once up front: the completions hold references to the elements, and growing the vector
    // would move them.
    std::vector<Outcome> outcomes(5);
    for (auto& outcome : outcomes) client.send(request(server_.url("/slow"), outcome));
    // The first request blocks the worker, so these two failures show that a refusal does not wait
    // behind it. With a bound of 3, requests 0 to 2 are taken and 3 and 4 refused; the one being
    // transferred counts too.
    ASSERT_TRUE(drainUntil([&] { return outcomes[3].runs > 0 && outcomes[4].runs > 0; }));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(outcomes[i].runs, 0) << "still waiting on the silent server";
    for (int i = 3; i < 5; ++i) EXPECT_EQ(outcomes[i].response.errorText, "too many requests waiting");
}

TEST_F(CurlHttpClientTest, OtherSchemesFailWithoutReachingTheNetwork) {
    // Most of the rejected addresses point at the test server's own port, so an attempt to connect
    // would show up in its count.
    const std::string port = std::to_string(server_.port());
    const std::string rejected[] = {
        "ftp://127.0.0.1:" + port + "/ok",
        "gopher://127.0.0.1:" + port + "/ok",
        "127.0.0.1:" + port + "/ok",  // libcurl alone would guess http here
        "httpx://127.0.0.1:" + port + "/ok",
        "file:///etc/hostname",
        "",
    };
    CurlHttpClient client;
    std::vector<Outcome> outcomes(std::size(rejected));
    for (std::size_t i = 0; i < std::size(rejected); ++i)
        client.send(request(rejected[i], outcomes[i]));
    // Sent last on the one worker: once it is answered, a rejected request would have connected.
    Outcome last;
    client.send(request(server_.url("/ok"), last));

    ASSERT_TRUE(drainUntil([&] { return last.runs > 0; }));
    for (std::size_t i = 0; i < std::size(rejected); ++i) {
        SCOPED_TRACE(rejected[i]);
        // A rejected request still completes through the queue, once, like any other.
        EXPECT_EQ(outcomes[i].runs, 1);
        EXPECT_TRUE(outcomes[i].response.failed);
        EXPECT_NE(outcomes[i].response.errorText.find("http"), std::string::npos);
    }
    // The one connection is that of the last, valid request.
    EXPECT_EQ(server_.connections(), 1);
    EXPECT_EQ(sink_.events.size(), std::size(rejected) + 1);  // every hand-over is reported
}

TEST_F(CurlHttpClientTest, CompletionsRunOnlyWhenTheMainThreadDrains) {
    // The bound equals the number of requests, so none is refused even if the worker has not
    // finished one yet.
    CurlHttpClient client({.maxWaiting = 20});
    std::vector<Outcome> outcomes(20);
    for (auto& outcome : outcomes) client.send(request(server_.url("/ok"), outcome));

    // Uses waitFor, not drainUntil: all 20 answers must be in the queue before the first
    // completion runs.
    ASSERT_TRUE(waitFor([&] { return queue().pending() == outcomes.size(); }));
    for (const auto& outcome : outcomes) EXPECT_EQ(outcome.runs, 0);

    queue().drain();
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.runs, 1);
        // The test thread did the drain, so the completions must have run on it and not on the
        // worker.
        EXPECT_EQ(outcome.thread, std::this_thread::get_id());
        EXPECT_EQ(outcome.response.statusCode, 200);
    }
}

TEST_F(CurlHttpClientTest, TargetLivesUntilItsCompletionRan) {
    CurlHttpClient client;
    Outcome outcome;
    WeakRef<Ref> watched;
    {
        RefPtr<Ref> target = makeRef<Probe>();
        watched = target.get();
        client.send(request(server_.url("/ok"), outcome, target));
    }  // the request now holds the only reference
    // A pending task means the transfer is over, so from here on it is the queued completion that
    // must keep the target alive.
    ASSERT_TRUE(waitFor([&] { return queue().pending() > 0; }));
    EXPECT_FALSE(watched.expired());

    queue().drain();
    EXPECT_EQ(outcome.runs, 1);
    EXPECT_TRUE(outcome.targetAlive);
    // The reference goes with the finished completion, although the client itself still exists.
    EXPECT_TRUE(watched.expired());
}

TEST_F(CurlHttpClientTest, DestroyingAbortsSlowTransferPromptlyAndDropsCompletions) {
    // Held by pointer so that the test can destroy it at a chosen moment and time that. The 60 s
    // limits rule out a time-out as the reason for a quick end.
    auto client = std::make_unique<CurlHttpClient>(
        CurlHttpOptions{.connectTimeout = 60s, .totalTimeout = 60s});
    Outcome answered, slow;
    WeakRef<Ref> answeredTarget, slowTarget;
    {
        RefPtr<Ref> a = makeRef<Probe>(), b = makeRef<Probe>();
        answeredTarget = a.get();
        slowTarget = b.get();
        client->send(request(server_.url("/ok"), answered, a));
        client->send(request(server_.url("/slow"), slow, b));
    }
    // The first answer waits in the queue; the second transfer is stuck on a silent server.
    ASSERT_TRUE(waitFor([&] { return queue().pending() == 1 && server_.requests() == 2; }));

    const auto start = std::chrono::steady_clock::now();
    client.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 10s) << "libcurl looks at the stop flag about once a second";

    // Checked before the drain: destroying the client must itself release the targets, both of the
    // queued completion and of the aborted transfer.
    EXPECT_TRUE(answeredTarget.expired());
    EXPECT_TRUE(slowTarget.expired());
    queue().drain();
    // Its answer had already arrived, yet the completion is dropped, so no callback runs after its
    // client is gone.
    EXPECT_EQ(answered.runs, 0);
    EXPECT_EQ(slow.runs, 0);
}

}  // namespace
}  // namespace tiplow
