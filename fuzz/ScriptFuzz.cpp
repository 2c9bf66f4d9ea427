// Fuzz target: the headless runner's script parser, and the promises the runner relies on
// when it plays what the parser accepted.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/headless/Script.h"
#include "fuzz/FuzzSupport.h"

// Parses the input once and checks the result without playing it: a rejected script must carry a
// usable error, an accepted one commands within the runner's limits. A failed check aborts the
// process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tiplow::headless::Command;
    // The explicit size keeps zero bytes inside the text; the input has no terminator.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tiplow::headless::Script script = tiplow::headless::parseScript(text);
    if (script.error) {
        TIPLOW_FUZZ_CHECK(script.error->line >= 1);
        TIPLOW_FUZZ_CHECK(!script.error->text.empty());
        return 0;
    }
    int lastLine = 0;
    for (const Command& command : script.commands) {
        // Starting from 0, this demands lines of at least 1, strictly rising, so two commands
        // cannot share one.
        TIPLOW_FUZZ_CHECK(command.line > lastLine);
        lastLine = command.line;
        TIPLOW_FUZZ_CHECK(command.finger >= 0 && command.finger <= 9);
        for (const double number : command.numbers) TIPLOW_FUZZ_CHECK(std::isfinite(number));
        if (command.kind == Command::Kind::Shot) TIPLOW_FUZZ_CHECK(!command.name.empty());
        if (command.kind == Command::Kind::Host) TIPLOW_FUZZ_CHECK(!command.name.empty());
        // What the runner converts without checking again.
        using tiplow::headless::kMaxFramesPerCommand;
        if (command.kind == Command::Kind::Seed)
            TIPLOW_FUZZ_CHECK(command.numbers[0] >= 0 && command.numbers[0] <= tiplow::headless::kMaxSeed);
        if (command.kind == Command::Kind::Frames)
            TIPLOW_FUZZ_CHECK(command.numbers[0] >= 0 && command.numbers[0] <= kMaxFramesPerCommand);
        // The limit counts frames, so the wait is scaled by 60 first: 1.5 becomes 90.
        if (command.kind == Command::Kind::Wait)
            TIPLOW_FUZZ_CHECK(command.numbers[0] >= 0 && command.numbers[0] * 60 <= kMaxFramesPerCommand);
        // The fifth number is the frame count, 10 in "drag 715 600 715 450 10"; unlike Frames,
        // zero is not allowed.
        if (command.kind == Command::Kind::Drag)
            TIPLOW_FUZZ_CHECK(command.numbers[4] >= 1 && command.numbers[4] <= kMaxFramesPerCommand);
    }
    return 0;
}
