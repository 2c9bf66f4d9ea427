// The start-up handler: launch, background and foreground, host call-backs, shared state.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Application.h"

class AppDelegate : public tiplow::Application {
public:
    // The clean-up loop visits at most this many stored names per start, whatever the host
    // wrote under "SpineResetData".
    static constexpr std::int64_t kMaxCleanUpPasses = 1000;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    bool onHostCallback(const std::string& name, const std::string& argument) override;
    [[nodiscard]] nlohmann::json globals() const override;

    // Clears "SpineDataFlag_" + the text under each number from 1000 to "SpineResetData";
    // returns the number of passes made.
    static std::int64_t cleanUpSpineData();
};
