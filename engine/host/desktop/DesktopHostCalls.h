// Host backend of the desktop window: calls are reported as the null backend does, and the
// activity's exit request (the title's back key) closes the window.
#pragma once

#include <functional>
#include <utility>

#include "engine/host/null/NullHostCalls.h"

namespace tiplow {

class DesktopHostCalls final : public HostCalls {
public:
    // `exit` runs on the main thread, inside the game's call; it should only ask the loop to end.
    explicit DesktopHostCalls(std::function<void()> exit) : exit_(std::move(exit)) {}

    bool callStatic(const std::string& classPath, const std::string& method, const std::string& signature,
                    const std::optional<std::string>& argument = std::nullopt) override {
        reporter_.callStatic(classPath, method, signature, argument);
        // On Android the activity's getInstance is how the title screen hands the app back.
        if (method == "getInstance" && exit_) {
            exit_();
            return true;
        }
        return false;
    }

private:
    NullHostCalls reporter_;
    std::function<void()> exit_;
};

}  // namespace tiplow
