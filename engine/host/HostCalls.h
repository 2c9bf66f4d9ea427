// Static calls into the host application (the Java side on Android).
#pragma once

#include <optional>
#include <string>

namespace tiplow {

// A static method is looked up by class path ("com/example/App"), name and JNI signature.
// A failed lookup skips the call silently and returns false; nothing is left pending.
//
// The other direction, call-backs from the host into the game, may arrive on any thread the
// host likes. Game state is main-thread only, so a call-back copies its arguments and hands the
// work over with Engine::get().mainThread().post(...); it runs at the start of the next frame.
class HostCalls {
public:
    virtual ~HostCalls() = default;

    // Calls the method with no argument or with one string; any object result is dropped.
    virtual bool callStatic(const std::string& classPath, const std::string& method,
                            const std::string& signature,
                            const std::optional<std::string>& argument = std::nullopt) = 0;
};

}  // namespace tiplow
