// Host backend for platforms without a host application: each call is reported, none is made.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "engine/host/HostCalls.h"

namespace tiplow {

class NullHostCalls final : public HostCalls {
public:
    // The signature is not reported: the class and method already say what the game asked for.
    bool callStatic(const std::string& classPath, const std::string& method,
                    const std::string& /*signature*/,
                    const std::optional<std::string>& argument = std::nullopt) override {
        if (EventSink* sink = Engine::get().events()) {
            nlohmann::json event{{"ev", "host"}, {"class", classPath}, {"method", method}};
            if (argument) event["arg"] = *argument;
            sink->emit(std::move(event));
        }
        return false;
    }
};

}  // namespace tiplow
