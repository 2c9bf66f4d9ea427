// Log capture through the engine's log sink.
#include "tests/engine/particles/LogCapture.h"

#include "engine/core/Engine.h"

namespace tiplow::test {

LogCapture::LogCapture() : previous_(Engine::get().logSink()) {
    Engine::get().setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    Engine::get().setLogSink(std::move(previous_));
}

}  // namespace tiplow::test
