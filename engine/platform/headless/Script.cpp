// The headless runner's script parser.
#include "engine/platform/headless/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tiplow::headless {

namespace {

// Turns script text into a list of checked commands, one line at a time. parseScript numbers and
// trims the lines, skips those with nothing to run, and gives each of the others to parseLine with
// a fresh Command. parseLine handles host and shot by hand, since their last part may hold spaces,
// and looks other words up in a table that gives the kind and the argument count. The first error
// ends parsing, and the commands read before it stay in the result, so a caller has to look at the
// error before running anything.
struct Shape {
    const char* word;
    Command::Kind kind;
    int numbers;          // count of numeric arguments
    bool finger = false;  // a finger id may follow the numbers
};

// Searched from top to bottom by exact, case-sensitive word. The words host and shot are absent
// because parseLine returns for them before it gets here.
constexpr Shape kShapes[] = {
    {"wait", Command::Kind::Wait, 1},         {"frames", Command::Kind::Frames, 1},
    {"down", Command::Kind::Down, 2, true},   {"move", Command::Kind::Move, 2, true},
    {"up", Command::Kind::Up, 2, true},       {"cancel", Command::Kind::Cancel, 2, true},
    {"tap", Command::Kind::Tap, 2},
    {"drag", Command::Kind::Drag, 5},         {"back", Command::Kind::Back, 0},
    {"background", Command::Kind::Background, 0}, {"foreground", Command::Kind::Foreground, 0},
    {"seed", Command::Kind::Seed, 1},         {"dump", Command::Kind::Dump, 0},
    {"globals", Command::Kind::Globals, 0},   {"settings", Command::Kind::Settings, 0},
    {"quit", Command::Kind::Quit, 0},         {"camera", Command::Kind::Camera, 0},
    {"book", Command::Kind::Book, 0},
};


// The whole word has to be one finite number. For "12x" strtod stops at the x, so end falls short
// of the word's end; "1e999" sets errno; "inf" and "nan" parse but fail isfinite. errno is cleared
// first because strtod leaves an old value in place on success. out may be changed even when the
// result is false.
bool parseNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return errno == 0 && end == word.c_str() + word.size() && std::isfinite(out);
}

// One digit, nothing else: an id names a finger, so "1.0" or "+1" is more likely a slip than
// meant, and 0..9 is exactly the digits.
bool parseFinger(const std::string& word, int& out) {
    if (word.size() != 1 || word[0] < '0' || word[0] > '9') return false;
    out = word[0] - '0';
    return true;
}

// The carriage return is in the set so that files with CRLF line ends parse the same. Text of
// blanks alone gives an empty string, caught before substr is asked to start at npos.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Returns nullopt when the line is good. Numbers are appended to cmd, so it has to arrive empty;
// after an error it may be half filled and the caller drops it.
std::optional<ScriptError> parseLine(const std::string& text, int line, Command& cmd) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    cmd.line = line;
    auto fail = [&](const std::string& why) { return ScriptError{line, why}; };

    if (word == "host") {
        cmd.kind = Command::Kind::Host;
        if (!(in >> cmd.name)) return fail("host: missing call-back name");
        std::string rest;
        std::getline(in, rest);
        // "host greet a b" gives the name "greet" and the argument "a b". A missing argument is no
        // error and leaves an empty string.
        cmd.argument = trimmed(rest);
        return std::nullopt;
    }
    if (word == "shot") {
        cmd.kind = Command::Kind::Shot;
        std::string rest;
        std::getline(in, rest);
        cmd.name = trimmed(rest);
        if (cmd.name.empty()) return fail("shot: missing file name");
        return std::nullopt;
    }
    for (const Shape& shape : kShapes) {
        if (word != shape.word) continue;
        cmd.kind = shape.kind;
        std::vector<std::string> args;
        for (std::string a; in >> a;) args.push_back(a);
        // With two numbers in the shape, "down 10 20 3" has three words, so the last one is the
        // finger. "down 10 20" leaves finger at its default of 0.
        const bool withFinger = shape.finger && int(args.size()) == shape.numbers + 1;
        if (int(args.size()) != shape.numbers && !withFinger) {
            // Appended piece by piece: g++ 12 at -O2 warns falsely on "literal" + std::string&&.
            std::string why = word + ": expected " + std::to_string(shape.numbers);
            if (shape.finger) why.append(" or ").append(std::to_string(shape.numbers + 1));
            return fail(why.append(" argument(s), got ").append(std::to_string(args.size())));
        }
        for (int i = 0; i < shape.numbers; ++i) {
            double v = 0;
            if (!parseNumber(args[i], v)) return fail(word + ": not a number: " + args[i]);
            cmd.numbers.push_back(v);
        }
        if (withFinger && !parseFinger(args.back(), cmd.finger))
            return fail(word + ": finger id must be a whole number 0..9, got: " + args.back());
        const bool needsCount = shape.kind == Command::Kind::Frames || shape.kind == Command::Kind::Seed;
        // numbers[0] exists here, as both kinds have one number in the table and the count has
        // been checked.
        if (needsCount && (cmd.numbers[0] < 0 || cmd.numbers[0] != std::floor(cmd.numbers[0])))
            return fail(word + ": expected a whole number >= 0");
        // The runner seeds a 32-bit generator; a larger number has no seed to become.
        if (shape.kind == Command::Kind::Seed && cmd.numbers[0] > double(kMaxSeed))
            return fail("seed: at most " + std::to_string(kMaxSeed));
        if (shape.kind == Command::Kind::Wait && cmd.numbers[0] < 0)
            return fail("wait: expected seconds >= 0");
        if (shape.kind == Command::Kind::Drag &&
            (cmd.numbers[4] < 1 || cmd.numbers[4] != std::floor(cmd.numbers[4])))
            return fail("drag: the number of moves must be a whole number >= 1");
        // A typo like "wait 1e9" must not hang the runner for days; a drag plays a frame a move.
        const double frames = shape.kind == Command::Kind::Wait     ? cmd.numbers[0] * 60
                              : shape.kind == Command::Kind::Frames ? cmd.numbers[0]
                              : shape.kind == Command::Kind::Drag   ? cmd.numbers[4]
                                                                    : 0;
        // The limit itself passes: "wait 100000" is 6,000,000 frames at 60 a second, while "wait
        // 100001" is 6,000,060 and is refused.
        if (frames > kMaxFramesPerCommand)
            return fail(word + ": at most " + std::to_string(kMaxFramesPerCommand) + " frames at once");
        return std::nullopt;
    }
    return fail("unknown command: " + word);
}

}  // namespace

Script parseScript(const std::string& text) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    // Skipped lines are counted too, so the number in an error matches the line in the script
    // file.
    for (int line = 1; std::getline(in, raw); ++line) {
        const std::string content = trimmed(raw);
        // Only a '#' at the start makes a comment. "wait 1 # pause" has three arguments and fails.
        if (content.empty() || content[0] == '#') continue;
        Command cmd{};
        if (auto error = parseLine(content, line, cmd)) {
            script.error = error;
            return script;
        }
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

}  // namespace tiplow::headless
