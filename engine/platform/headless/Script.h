// The headless runner's script: one command per line, parsed and checked before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tiplow::headless {

struct Command {
    enum class Kind {
        Wait, Frames, Down, Move, Up, Cancel, Tap, Drag, Back, Background, Foreground, Host,
        Seed, Dump, Globals, Settings, Shot, Quit, Camera, Book
    };
    Kind kind;
    int line = 0;                 // 1-based line in the script
    std::vector<double> numbers;  // the command's numeric arguments, in order (not the finger)
    int finger = 0;               // down, move, up, cancel: the touch id, 0..9
    std::string name;             // host call-back name, or the shot's file
    std::string argument;         // host call-back argument (rest of the line)
};

// Bounds the parser enforces, so the runner can convert and loop without checking again.
inline constexpr long kMaxFramesPerCommand = 6'000'000;  // a little over a day of play
inline constexpr std::uint32_t kMaxSeed = 0xffffffffu;

struct ScriptError {
    int line = 0;
    std::string text;
};

struct Script {
    std::vector<Command> commands;
    std::optional<ScriptError> error;  // the first bad line; nothing should run then
};

// Blank lines and lines starting with '#' are skipped.
Script parseScript(const std::string& text);

}  // namespace tiplow::headless
