// Where the engine reports what it does, as structured events (one JSON object each).
// The headless runner prints them as JSON lines; other platforms drop them.
#pragma once

#include <nlohmann/json.hpp>

namespace tiplow {

class EventSink {
public:
    virtual ~EventSink() = default;
    // `event` holds at least "ev"; the sink adds the time stamp.
    virtual void emit(nlohmann::json event) = 0;
};

}  // namespace tiplow
