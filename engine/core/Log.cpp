// The engine's debug log and message-box hook.
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/Engine.h"

namespace tiplow {

// Passes text to the sinks held by the Engine, looked up at each call: logf() formats and hands
// over to log(), and messageBox() falls back to log() when it has no sink of its own.
void log(const std::string& text) {
    // With an empty sink the line is dropped.
    if (const auto& sink = Engine::get().logSink()) sink(text);
}

void logf(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    log(buffer);
}

void messageBox(const std::string& title, const std::string& text) {
    if (const auto& sink = Engine::get().messageBoxSink()) {
        sink(title, text);
    } else {
        log("[message box] " + title + ": " + text);
    }
}

}  // namespace tiplow
