// The game's side of the main loop: what the platform calls when the app starts, goes to the
// background, comes back, and when the host calls back. The game defines createApplication().
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace tiplow {

class Application {
public:
    virtual ~Application() = default;

    // The engine is ready (window, services); set the first scene. False aborts start-up.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // A call-back from the host application by name (e.g. a native method of the Java side),
    // already on the main thread. Returns false for an unknown name.
    virtual bool onHostCallback(const std::string& /*name*/, const std::string& /*argument*/) {
        return false;
    }

    // The game's shared state by name, for diagnostics (the headless runner's `globals`).
    [[nodiscard]] virtual nlohmann::json globals() const { return nlohmann::json::object(); }
};

// Defined by the game: the one application object of the process.
std::unique_ptr<Application> createApplication();

}  // namespace tiplow
