// The fallback HTTP backend: reports each request and fails it on a later frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/EventSink.h"
#include "engine/net/null/NullHttpClient.h"

namespace tiplow {
namespace {

// Follows one request through the null backend, from send to the failure handed over by the
// main-thread queue. The queue and the sink slot belong to the shared engine, so the test empties
// the first before it starts and clears the second when done.
struct RecordingSink : EventSink {
    std::vector<nlohmann::json> events;
    void emit(nlohmann::json event) override { events.push_back(std::move(event)); }
};

struct Probe : Ref {};

TEST(NullHttpClientTest, ReportsRequestAndFailsItOnTheNextDrain) {
    MainThreadQueue& queue = Engine::get().mainThread();
    // Leftover tasks would spoil the count of 1 expected from the later drain.
    queue.drain();
    RecordingSink sink;
    Engine::get().setEventSink(&sink);

    NullHttpClient client;
    int runs = 0;
    HttpResponse seen;
    bool targetAliveDuring = false;
    WeakRef<Ref> watched;
    {
        RefPtr<Ref> target = makeRef<Probe>();
        watched = target.get();
        HttpRequest request;
        // The .invalid ending is reserved and does not resolve.
        request.url = "http://example.invalid/collect?v=1";
        request.method = HttpRequest::Method::Post;
        request.tag = "POST test1";
        request.target = target;
        request.onComplete = [&](const HttpResponse& response) {
            ++runs;
            seen = response;
            targetAliveDuring = !watched.expired();
        };
        client.send(std::move(request));
    }
    // The completion must not run inside send, where a caller may not be ready for it.
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(watched.expired());

    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(targetAliveDuring);
    // The target is released once its completion has run.
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(seen.failed);
    EXPECT_EQ(seen.statusCode, 0);
    EXPECT_EQ(seen.tag, "POST test1");
    EXPECT_EQ(seen.errorText, "HTTP not supported on this platform");

    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0], (nlohmann::json{{"ev", "http"},
                                              {"method", "POST"},
                                              {"url", "http://example.invalid/collect?v=1"},
                                              {"tag", "POST test1"}}));
    // The sink is a local, so the engine must drop its address before the test returns.
    Engine::get().setEventSink(nullptr);
}

}  // namespace
}  // namespace tiplow
