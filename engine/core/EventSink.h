// Where the engine reports what it does, as structured events (one JSON object each).
// The headless runner prints them as JSON lines; other platforms drop them.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace tiplow {

class EventSink {
public:
    virtual ~EventSink() = default;
    // `event` holds at least "ev"; the sink adds the time stamp.
    virtual void emit(nlohmann::json event) = 0;
};

// A float as the shortest decimal that reads back as it, so 0.3f shows as 0.3 in an event
// rather than 0.30000001192092896 (converting the result back to float gives `value` again).
[[nodiscard]] inline double eventNumber(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        const double candidate = std::strtod(buffer, nullptr);
        if (static_cast<float>(candidate) == value) return candidate;
    }
    return static_cast<double>(value);
}

}  // namespace tiplow
