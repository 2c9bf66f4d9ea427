// The runner's script parser: commands it takes and the errors it reports.
#include <gtest/gtest.h>

#include "engine/platform/headless/Script.h"

namespace tiplow::headless {
namespace {

// Gives text to parseScript and checks the Script that comes back: a list of commands with kind,
// line, numbers, name, argument and finger, or an error with a line and a message. Good input is
// checked field by field, and bad input has one short script for each rule. Ranges are checked at
// this stage, so the runner gets numbers that already fit the types it turns them into.
TEST(ScriptTest, ParsesEveryCommandAndSkipsCommentsAndBlanks) {
    const Script s = parseScript(
        "# a comment\n\n  wait 2.5\nframes 3\ndown 1 2\nmove 3.5 -4\nup 5 6\ntap 7 8\n"
        "drag 0 0 10 20 4\nback\nbackground\nforeground\nhost ScaleMyView  85 \n"
        "host AdColonyVideoShown\nseed 42\ndump\nglobals\nsettings\nshot out dir/a b.png\nquit\n");
    // The message is evaluated only when the check fails, so the error is not read when there is
    // none.
    ASSERT_FALSE(s.error) << s.error->text;
    using K = Command::Kind;
    const K kinds[] = {K::Wait, K::Frames, K::Down, K::Move, K::Up, K::Tap, K::Drag, K::Back,
                       K::Background, K::Foreground, K::Host, K::Host, K::Seed, K::Dump,
                       K::Globals, K::Settings, K::Shot, K::Quit};
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(s.commands.size(), std::size(kinds));
    for (std::size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(s.commands[i].kind, kinds[i]) << i;
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[0].numbers, std::vector<double>{2.5});
    EXPECT_EQ(s.commands[3].numbers, (std::vector<double>{3.5, -4}));
    EXPECT_EQ(s.commands[10].name, "ScaleMyView");
    // Spaces before and after the argument are dropped: "  85 " becomes "85".
    EXPECT_EQ(s.commands[10].argument, "85");
    EXPECT_EQ(s.commands[11].argument, "");
    // A file name is the rest of the line, inner spaces included, and is not split into words.
    EXPECT_EQ(s.commands[16].name, "out dir/a b.png");
}

TEST(ScriptTest, TouchCommandsTakeAnOptionalFingerId) {
    using K = Command::Kind;
    const struct {
        const char* text;
        K kind;
        int finger;
    } cases[] = {
        {"down 1 2", K::Down, 0},  // no id: finger 0, so older scripts mean what they meant
        {"down 1 2 0", K::Down, 0},
        {"move 1 2 9", K::Move, 9},
        {"up 1 2 3", K::Up, 3},
        {"cancel 1 2", K::Cancel, 0},
        {"cancel 1 2 4", K::Cancel, 4},
    };
    for (const auto& c : cases) {
        // These texts have no newline at the end, so this also covers a last line that just stops.
        const Script s = parseScript(c.text);
        ASSERT_FALSE(s.error) << c.text << ": " << s.error->text;
        ASSERT_EQ(s.commands.size(), 1u) << c.text;
        EXPECT_EQ(s.commands[0].kind, c.kind) << c.text;
        EXPECT_EQ(s.commands[0].finger, c.finger) << c.text;
        // The id is stored in finger alone, and numbers holds x and y whether an id was given or
        // not.
        EXPECT_EQ(s.commands[0].numbers, (std::vector<double>{1, 2})) << c.text;
    }
}

TEST(ScriptTest, ReportsTheFirstBadLine) {
    // Each text breaks one rule, and several sit right at a limit: 4294967296 is one more than a
    // 32-bit seed can hold, and 6000001 is one frame over the longest drag. Only a part of the
    // message is compared, so the wording around it may change.
    struct Case {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"wait 1\njump 3 4\n", 2, "unknown command"},
        {"tap 1\n", 1, "expected 2"},
        {"down 1 x\n", 1, "not a number"},
        {"wait -1\n", 1, "seconds >= 0"},
        {"frames 2.5\n", 1, "whole number"},
        {"drag 0 0 1 1 0\n", 1, "whole number >= 1"},
        {"wait nan\n", 1, "not a number"},
        {"wait 1e9\n", 1, "at most"},
        // The runner turns these into a 32-bit seed and an int count of moves, a frame each.
        {"seed 4294967296\n", 1, "seed: at most 4294967295"},
        {"seed 1e300\n", 1, "seed: at most"},
        {"drag 0 0 1 1 6000001\n", 1, "drag: at most 6000000 frames"},
        {"drag 0 0 1 1 1e10\n", 1, "drag: at most"},
        {"shot\n", 1, "missing file"},
        {"host\n", 1, "missing call-back"},
        {"\n# ok\ndump extra\n", 3, "expected 0"},
        {"down 1 2 10\n", 1, "down: finger id must be a whole number 0..9, got: 10"},
        {"move 1 2 -1\n", 1, "move: finger id must be a whole number 0..9, got: -1"},
        {"up 1 2 1.5\n", 1, "up: finger id must be a whole number 0..9, got: 1.5"},
        {"cancel 1 2 thumb\n", 1, "cancel: finger id must be a whole number 0..9, got: thumb"},
        {"cancel 1\n", 1, "expected 2 or 3 argument(s), got 1"},
        {"down 1 2 3 4\n", 1, "expected 2 or 3 argument(s), got 4"},
        {"tap 1 2 1\n", 1, "expected 2 argument(s), got 3"},  // tap and drag stay finger 0
    };
    for (const Case& c : cases) {
        const Script s = parseScript(c.text);
        // Stops here if the text was accepted, since the lines below read the error.
        ASSERT_TRUE(s.error) << c.text;
        EXPECT_EQ(s.error->line, c.line) << c.text;
        EXPECT_NE(s.error->text.find(c.says), std::string::npos) << s.error->text;
    }
}

}  // namespace
}  // namespace tiplow::headless
