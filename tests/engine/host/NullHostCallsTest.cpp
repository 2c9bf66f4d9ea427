// The fallback host backend: each call is reported as a `host` event and none succeeds.
#include <gtest/gtest.h>

#include <vector>

#include "engine/host/null/NullHostCalls.h"

namespace tiplow {
namespace {

// Collects the JSON events that the host backend sends through the engine's shared sink, so a test
// can compare them whole and in order. The backend is never given the sink directly: it has to be
// installed in the engine before the calls and taken out again before the local sink dies.
struct RecordingSink : EventSink {
    std::vector<nlohmann::json> events;
    void emit(nlohmann::json event) override { events.push_back(std::move(event)); }
};

TEST(NullHostCallsTest, ReportsEachCallAndMakesNone) {
    RecordingSink sink;
    Engine::get().setEventSink(&sink);
    NullHostCalls host;
    const std::string app = "com/zorbel/tiplowspasalon/tiplowspasalon";

    EXPECT_FALSE(host.callStatic(app, "showMore", "()Lcom/zorbel/tiplowspasalon/tiplowspasalon;"));
    EXPECT_FALSE(host.callStatic(app, "call_multilang", "(Ljava/lang/String;)V", "10"));
    EXPECT_FALSE(host.callStatic(app, "call_multilang", "(Ljava/lang/String;)V",
                                 ""));  // empty is still given

    const std::vector<nlohmann::json> expected = {
        {{"ev", "host"}, {"class", app}, {"method", "showMore"}},
        {{"ev", "host"}, {"class", app}, {"method", "call_multilang"}, {"arg", "10"}},
        {{"ev", "host"}, {"class", app}, {"method", "call_multilang"}, {"arg", ""}},
    };
    EXPECT_EQ(sink.events, expected);

    // From here the recorder is detached, so the call below must neither crash nor add an event.
    // The unchanged count shows the latter.
    Engine::get().setEventSink(nullptr);
    EXPECT_FALSE(host.callStatic(app, "hideMore", "()V"));  // nobody listening is fine
    EXPECT_EQ(sink.events.size(), expected.size());
}

}  // namespace
}  // namespace tiplow
