// Tests of the file backend: exact round trips, recovery from bad files, default location.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/storage/file/FileSettings.h"
#include "tests/engine/storage/SettingsTestSupport.h"

namespace tiplow {
namespace {

using nlohmann::json;
using Value = MemorySettings::Value;

// Equal values, with floats compared by bits so NaN and -0.0 count too.
bool sameValue(const Value& a, const Value& b) {
    // Values of different types never match, so an integer 0 that came back as a float 0 counts as
    // changed.
    if (a.index() != b.index()) return false;
    // Alternative 2 of the variant is the float; the other types compare exactly with ==.
    if (a.index() != 2) return a == b;
    const float x = std::get<float>(a);
    const float y = std::get<float>(b);
    // Any NaN matches any other, whatever its bits, since only being NaN has to survive the file.
    if (std::isnan(x) && std::isnan(y)) return true;
    // With == 0.0 and -0.0 would be equal; their bytes differ in the sign bit.
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// Text a JSON file cannot hold as it is: quotes, controls, NUL, non-ASCII, and broken UTF-8.
const std::vector<std::string> kAwkwardTexts = {
    "",
    " ",
    "two words",
    "quote \" and backslash \\",
    "line\nbreak\r\ttab",
    std::string("nul\0inside", 10),
    std::string("\0", 1),
    "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\x80",
    "\xFF\xFE lone bytes",
    "\x80 continuation first",
    "\xC0\x80 overlong NUL",
    "\xED\xA0\x80 surrogate",
    "\xF4\x90\x80\x80 above U+10FFFF",
    "truncated \xE6\x97",
    "SpineDataFlag_",
    "1000",
};

class FileSettingsTest : public testing_support::SettingsTestFolder {};

TEST_F(FileSettingsTest, AwkwardKeysAndValuesRoundTripExactly) {
    MemorySettings::Values written;
    {
        FileSettings settings(path_);
        for (std::size_t i = 0; i < kAwkwardTexts.size(); ++i) {
            // Each text is a key once and a value twice. Key i holds text 15 - i, so the empty key
            // holds "1000" and "two words" holds the truncated one. The plain "value i" keys then
            // show whether a failure lies in the value or in the key.
            settings.setString(kAwkwardTexts[i], kAwkwardTexts[kAwkwardTexts.size() - 1 - i]);
            settings.setString("value " + std::to_string(i), kAwkwardTexts[i]);
        }
        // The position in this list is the key's number: -0.0f is "float 1", which is looked up by
        // name below. JSON has no number for the infinities and NaN, so these need a form of their
        // own in the file.
        const std::vector<float> floats = {0.3f,
                                           -0.0f,
                                           0.0f,
                                           FLT_MIN,
                                           FLT_MAX,
                                           1e-45f,
                                           -FLT_MAX,
                                           1.0f / 3.0f,
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity(),
                                           std::numeric_limits<float>::quiet_NaN()};
        for (std::size_t i = 0; i < floats.size(); ++i) {
            settings.setFloat("float " + std::to_string(i), floats[i]);
        }
        // The two limits need all 64 bits; a detour through a double would round LLONG_MAX up to
        // 2^63.
        const std::vector<long long> integers = {0, -1, 1000, LLONG_MIN, LLONG_MAX};
        for (std::size_t i = 0; i < integers.size(); ++i) {
            settings.setInteger("int " + std::to_string(i), integers[i]);
        }
        settings.setBool("yes", true);
        settings.setBool("no", false);
        settings.flush();
        // Copied out before the object goes, so the reloaded values are compared with what was
        // held in memory, not with a second reading of the file.
        written = settings.values();
    }
    // The file itself must be strict JSON, or other tools (and our own loader) reject it.
    EXPECT_FALSE(json::parse(readFile(path_), nullptr, false).is_discarded());

    FileSettings reloaded(path_);
    // 50 keys: 32 strings, 11 floats, 5 integers and 2 bools. The loop below looks only for
    // written keys, so this is what catches an extra one.
    ASSERT_EQ(reloaded.values().size(), written.size());
    for (const auto& [key, value] : written) {
        const auto found = reloaded.values().find(key);
        // Fatal, because the next check dereferences the iterator. The key goes through
        // displayText since json throws when it prints broken UTF-8.
        ASSERT_NE(found, reloaded.values().end())
            << "lost key " << json(settingtext::displayText(key));
        EXPECT_TRUE(sameValue(found->second, value))
            << "key " << json(settingtext::displayText(key)) << " changed";
    }
    // These go through the getters, where the loop above read the map directly. The length of 10
    // keeps the text after the NUL, which a plain C string would cut to "nul".
    EXPECT_TRUE(std::signbit(reloaded.getFloat("float 1")));
    EXPECT_EQ(reloaded.getString("value 5"), std::string("nul\0inside", 10));
}

TEST_F(FileSettingsTest, LatestTypeOfAKeyIsWhatSurvives) {
    {
        FileSettings settings(path_);
        settings.setInteger("k", 5);
        // The string replaces the integer under the same key instead of standing beside it, hence
        // 2 values at the end: "k" and "z".
        settings.setString("k", "five");
        settings.setFloat("z", 0.0f);
        settings.flush();
        // Only the sign changes: must still count as a change worth saving.
        settings.setFloat("z", -0.0f);
        // Had this flush taken -0.0 for the 0.0 already saved, the file would keep the positive
        // zero and the signbit check below would fail.
        settings.flush();
    }
    FileSettings reloaded(path_);
    EXPECT_EQ(reloaded.getString("k"), "five");
    // An integer asked of a key that now holds a string gives 0, as a key never written does; the
    // old 5 must not show through.
    EXPECT_EQ(reloaded.getInteger("k"), 0);
    EXPECT_TRUE(std::signbit(reloaded.getFloat("z")));
    EXPECT_EQ(reloaded.getInteger("never written"), 0);
    EXPECT_EQ(reloaded.getString("never written"), "");
    // Also shows that asking for the missing key did not add it.
    EXPECT_EQ(reloaded.values().size(), 2u);
}

TEST_F(FileSettingsTest, MissingFileStartsEmptyAndFlushLeavesNoTemporaries) {
    FileSettings settings(path_);
    EXPECT_TRUE(settings.values().empty());
    settings.setBool("OpenFirstTime", false);
    settings.flush();
    // The settings file alone: whatever the flush wrote on the way has been renamed or removed.
    EXPECT_EQ(filesInFolder(), 1);
    // A temporary file left by a process killed mid-flush is cleared at the next start.
    writeFile(path_ + ".tmp-AbC123", "{ half written");
    FileSettings next(path_);
    EXPECT_FALSE(next.getBool("OpenFirstTime"));
    // A false from getBool could also be a default, so the count is what shows that the value came
    // from the file.
    EXPECT_EQ(next.values().size(), 1u);
    EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(FileSettingsTest, CreatesMissingFolders) {
    // Neither "a" nor "b" exists yet, so the flush has to make both levels.
    const std::string nested = (folder_ / "a" / "b" / "settings.json").string();
    {
        FileSettings settings(nested);
        settings.setInteger("SpineIndex", 1);
        settings.flush();
    }
    EXPECT_EQ(FileSettings(nested).getInteger("SpineIndex"), 1);
}

TEST_F(FileSettingsTest, FailedFlushIsLoggedKeepsValuesAndRetries) {
    // A regular file where the folder should be: no flush can succeed until it goes.
    writeFile(folder_ / "blocker", "x");
    const std::string blocked = (folder_ / "blocker" / "settings.json").string();
    // Made before the log capture starts, so the one line counted below comes from the flush and
    // not from loading.
    FileSettings settings(blocked);
    {
        testing_support::LogCapture log;
        settings.setInteger("myLang", 4);
        settings.flush();
        ASSERT_EQ(log.lines.size(), 1u);
        // The line has to name the file, or a player's log would not tell which path failed.
        EXPECT_NE(log.lines[0].find(blocked), std::string::npos) << log.lines[0];
    }
    EXPECT_EQ(settings.getInteger("myLang"), 4);

    std::filesystem::remove(folder_ / "blocker");
    // Nothing was set since the failed flush, so this one writes only if that failure left the
    // values marked as unsaved. It also has to make the folder where the blocker stood.
    settings.flush();
    EXPECT_EQ(FileSettings(blocked).getInteger("myLang"), 4);
}

// The contents are a std::string because the binary case begins with a NUL, which would end a C
// string at once.
struct CorruptCase {
    const char* name;
    std::string contents;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CorruptCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes the parameter through WithParamInterface because the folder fixture is already a test
// class; TestWithParam would bring in a second testing::Test base.
class CorruptFile : public testing_support::SettingsTestFolder,
                    public testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFile, IsKeptAsideLoggedAndTheGameStartsEmpty) {
    const std::string contents = GetParam().contents;
    writeFile(path_, contents);
    // An older set-aside copy must never be overwritten.
    writeFile(path_ + ".corrupt-1", "older");
    // Loading happens in the constructor, so the capture has to be in place before it.
    testing_support::LogCapture log;
    FileSettings settings(path_);

    EXPECT_TRUE(settings.values().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(path_), std::string::npos) << log.lines[0];
    // The bad file is moved away, not copied: its name is free again, and its bytes turn up
    // unchanged under the first unused number, here 2 because 1 is taken.
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(readFile(path_ + ".corrupt-1"), "older");
    EXPECT_EQ(readFile(path_ + ".corrupt-2"), contents);

    // After the bad file is set aside the same object must still save to the original path.
    settings.setInteger("SpineResetData", 1000);
    settings.flush();
    EXPECT_EQ(FileSettings(path_).getInteger("SpineResetData"), 1000);
}

// The cases run from text that does not parse to sound JSON of the wrong shape. An empty file
// counts as corrupt, though a missing one simply starts empty. NewerVersion differs from a valid
// empty file only in its number, so a version this loader does not know is set aside rather than
// half read.
INSTANTIATE_TEST_SUITE_P(
    Table, CorruptFile,
    testing::Values(CorruptCase{"Empty", ""},
                    CorruptCase{"CutShort", "{\"version\": 1, \"entries\": [{\"key\": \"a\""},
                    CorruptCase{"NotJson", "SpineIndex=1\n"},
                    CorruptCase{"BrokenUtf8",
                                "{\"version\": 1, \"entries\": [{\"key\": \"\xFF\"}]}"},
                    CorruptCase{"NotAnObject", "[1, 2, 3]"},
                    CorruptCase{"NoVersion", "{\"entries\": []}"},
                    CorruptCase{"NewerVersion", "{\"version\": 2, \"entries\": []}"},
                    CorruptCase{"EntriesNotAList", "{\"version\": 1, \"entries\": {}}"},
                    CorruptCase{"Binary", std::string("\0\x01\x02garbage", 10)}),
    [](const testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

TEST_F(FileSettingsTest, UnreadableEntriesAreSkippedTheRestKept) {
    // One good entry and seven bad ones, each bad in its own way: 1e300 is beyond FLT_MAX (about
    // 3.4e38), 18446744073709551615 is 2^64 - 1 where a long long ends at 2^63 - 1, and the three
    // hex digits of "abc" do not make whole bytes.
    writeFile(path_, R"({"version": 1, "entries": [
        {"key": "good", "type": "int", "value": 7},
        {"key": "wrongType", "type": "int", "value": "7"},
        {"key": "unknownType", "type": "colour", "value": 1},
        {"key": "tooBigForFloat", "type": "float", "value": 1e300},
        {"key": "tooBigForInt", "type": "int", "value": 18446744073709551615},
        {"key_hex": "abc", "type": "bool", "value": true},
        {"type": "bool", "value": true},
        "not an entry"
    ]})");
    testing_support::LogCapture log;
    FileSettings settings(path_);
    EXPECT_EQ(settings.values().size(), 1u);
    EXPECT_EQ(settings.getInteger("good"), 7);
    // One line sums up all seven, so a badly damaged file does not flood the log.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("7 unreadable entries"), std::string::npos) << log.lines[0];
    // Unlike a corrupt file, one with some bad entries stays where it is.
    EXPECT_TRUE(std::filesystem::exists(path_));
}

// For the three variables nullopt means not set and "" means set but empty; the table has cases
// for both, as an empty one must be passed over like a missing one.
struct PathCase {
    const char* name;
    std::optional<std::string> tiplowSettings;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class DefaultPath : public testing::TestWithParam<PathCase> {};

TEST_P(DefaultPath, FollowsTheEnvironment) {
    const PathCase& c = GetParam();
    // Named objects, so that all three settings last until defaultPath has read them; unnamed
    // temporaries would be gone at the end of their own line.
    const testing_support::ScopedEnv settings("TIPLOW_SETTINGS", c.tiplowSettings);
    const testing_support::ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
    const testing_support::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(FileSettings::defaultPath(), c.expected);
}

// The order tried is TIPLOW_SETTINGS, taken whole as the file's path, then XDG_DATA_HOME, then
// .local/share under HOME. A trailing slash must not be doubled, and a relative XDG_DATA_HOME such
// as "data" is ignored, so the file does not depend on the working directory.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultPath,
    testing::Values(PathCase{"ExplicitFileWins", "/tmp/my settings.json", "/data", "/home/kid",
                             "/tmp/my settings.json"},
                    PathCase{"XdgDataHome", std::nullopt, "/data", "/home/kid",
                             "/data/TiplowSpaSalon/settings.json"},
                    PathCase{"XdgTrailingSlash", std::nullopt, "/data/", "/home/kid",
                             "/data/TiplowSpaSalon/settings.json"},
                    PathCase{"EmptyExplicitIgnored", "", "/data", "/home/kid",
                             "/data/TiplowSpaSalon/settings.json"},
                    PathCase{"HomeWithoutXdg", std::nullopt, std::nullopt, "/home/kid",
                             "/home/kid/.local/share/TiplowSpaSalon/settings.json"},
                    PathCase{"EmptyXdgIgnored", std::nullopt, "", "/home/kid",
                             "/home/kid/.local/share/TiplowSpaSalon/settings.json"},
                    PathCase{"RelativeXdgIgnored", std::nullopt, "data", "/home/kid",
                             "/home/kid/.local/share/TiplowSpaSalon/settings.json"}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(FileSettingsTest, DefaultConstructorUsesTheEnvironmentPath) {
    {
        // Has to come before the settings object, whose constructor looks up the path.
        const testing_support::ScopedEnv chosen("TIPLOW_SETTINGS", path_);
        FileSettings settings;
        EXPECT_EQ(settings.path(), path_);
        settings.setBool("isAdColonyAdAvailable", true);
        settings.flush();
    }
    // Read back by explicit path after the variable's scope has ended, so this shows where the
    // file really went.
    EXPECT_TRUE(FileSettings(path_).getBool("isAdColonyAdAvailable"));
}

}  // namespace
}  // namespace tiplow
