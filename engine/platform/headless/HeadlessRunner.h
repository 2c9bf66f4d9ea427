// The headless platform: runs the game with a virtual clock (exactly 1/60 s a frame), feeds it
// a script of touches and keys, and reports what happens as JSON lines.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/EventSink.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/headless/Script.h"

namespace tiplow {
class TouchDispatcher;
class HostOverlay;
class SoftwareRenderer;
}

namespace tiplow::headless {

struct Options {
    LaunchOptions launch;    // --assets, --pack, --settings, --store, --seed, analytics
    std::string scriptFile;  // empty: standard input
    int frameW = 768, frameH = 1024;
    bool camera = false;     // --camera: the host's camera and look-book above the activities
};

// Parses the command line; on error returns false with a message. `help` is set for --help.
bool parseOptions(int argc, char** argv, Options& out, std::string& error, bool& help);
// The options and script commands, briefly, for --help.
[[nodiscard]] const char* usage();

// Prints each event as one JSON line with the virtual time "t".
class JsonLineSink : public EventSink {
public:
    explicit JsonLineSink(std::ostream& out) : out_(out) {}
    void emit(nlohmann::json event) override;
    void setFrame(std::uint64_t frame) { frame_ = frame; }

private:
    std::ostream& out_;
    std::uint64_t frame_ = 0;
};

class HeadlessRunner {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr float kPixelsPerMm = 160 / 25.4f;  // the density the runner stands for

    HeadlessRunner(Options options, std::ostream& out);
    ~HeadlessRunner();

    // Before start(): events go to `sink` as objects instead of JSON lines (a tool that reads
    // them, such as the monkey). The sink must outlive the runner; null restores the lines.
    void setEventSink(EventSink* sink) { events_ = sink ? sink : &sink_; }

    // Sets up the engine and starts the application. False if start-up failed (logged).
    bool start(std::unique_ptr<Application> app);
    // Runs a parsed script; returns the process exit status (0, or 2 after a script error).
    int run(const Script& script);
    // Runs one command; false after a script error (already reported).
    bool execute(const Command& cmd);

    void advanceFrames(std::uint64_t n);
    [[nodiscard]] std::uint64_t frame() const { return frame_; }
    // The camera and look-book (null without --camera).
    [[nodiscard]] HostOverlay* overlay() const { return overlay_.get(); }

private:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void touch(TouchPhase phase, double designX, double designY, int finger = 0);
    void dump();
    void installOverlay();
    void drawFrame(SoftwareRenderer& renderer, bool withOverlay);
    void reportError(int line, const std::string& text);

    Options options_;
    std::ostream& out_;
    JsonLineSink sink_;
    EventSink* events_ = &sink_;
    std::unique_ptr<Application> app_;
    TouchDispatcher* dispatcher_ = nullptr;  // owned by the engine
    std::unique_ptr<HostOverlay> overlay_;
    std::uint64_t frame_ = 0;
    bool quit_ = false;
};

}  // namespace tiplow::headless
