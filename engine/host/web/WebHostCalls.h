// Host backend of the browser page: calls are reported as the null backend does, and the
// activity's exit request (the title's back key) lets the browser go back past the page.
#pragma once

#include <functional>
#include <utility>

#include "engine/host/null/NullHostCalls.h"

namespace tiplow {

class WebHostCalls final : public HostCalls {
public:
    // `leave` runs on the main thread, inside the game's call.
    explicit WebHostCalls(std::function<void()> leave) : leave_(std::move(leave)) {}

    bool callStatic(const std::string& classPath, const std::string& method, const std::string& signature,
                    const std::optional<std::string>& argument = std::nullopt) override {
        reporter_.callStatic(classPath, method, signature, argument);
        // On Android the activity's getInstance is how the title screen hands the app back.
        if (method == "getInstance" && leave_) {
            leave_();
            return true;
        }
        return false;
    }

private:
    NullHostCalls reporter_;
    std::function<void()> leave_;
};

}  // namespace tiplow
