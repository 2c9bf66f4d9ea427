// The game started on a settings file that a crash, a full disk or another program damaged: it
// keeps the damaged file aside (or skips the entries it cannot read), says so in one log line,
// and starts with what it could read.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/storage/file/FileSettings.h"
#include "tests/e2e/crash/RunnerProcess.h"

namespace {

using nlohmann::json;
using tiplow::FileSettings;
using Values = tiplow::MemorySettings::Values;
namespace fs = std::filesystem;
using crashtest::readFile;
using namespace std::chrono_literals;

// The text the damage cases start from: three cut or extend it, the others ignore it.
// MyMultiLanguageID matters most here, because the test later looks for that key to tell whether
// old values came through or the game started empty.
std::string goodText() {
    Values v;
    v["IsLocalAppLanguage"] = true;
    v["MyMultiLanguageID"] = 3LL;
    v["SpineResetData"] = 1000LL;
    v["1000"] = std::string("a");
    return FileSettings::encode(v);
}

// contents is a plain function pointer, so the table's lambdas can't capture anything. Each one
// runs inside its own test and builds its damaged text there.
struct Damage {
    const char* name;
    std::string (*contents)();
    bool keptAside;        // the whole file is set aside, the game starts empty
    const char* logStart;  // the one line that says so
};

// GoogleTest finds this by argument lookup and prints the case name in a failure, instead of the
// raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Lengths are passed explicitly where contents hold bytes that a C string would end at or
// miscount, as with the 300 zero bytes. Each name also becomes part of a folder name and a test
// name, so it must be unique and use only letters, digits and underscores.
const Damage kDamages[] = {
    {"truncated_in_half", [] { const std::string t = goodText(); return t.substr(0, t.size() / 2); }, true,
     "settings: "},
    {"truncated_before_the_last_brace", [] { const std::string t = goodText(); return t.substr(0, t.size() - 2); },
     true, "settings: "},
    {"empty", [] { return std::string(); }, true, "settings: "},
    {"zero_bytes_of_a_lost_write", [] { return std::string(300, '\0'); }, true, "settings: "},
    {"binary_garbage", [] { return std::string("\x89PNG\r\n\x1a\n\xff\xfe{\"entries\":", 19); }, true, "settings: "},
    {"a_later_format_version", [] { return std::string(R"({"format":"tiplow-settings","version":99,"entries":[]})"); },
     true, "settings: "},
    {"one_unreadable_entry",
     [] {
         json root = json::parse(goodText());
         // The entry claims type int but carries the text "seven", so it alone is unreadable. The
         // four good entries around it must survive, which is why this case has keptAside false.
         root["entries"].push_back({{"key", "SpineIndex"}, {"type", "int"}, {"value", "seven"}});
         return root.dump();
     },
     false, "settings: skipped 1 unreadable"},
};

class SettingsRecovery : public ::testing::TestWithParam<Damage> {};

TEST_P(SettingsRecovery, StartsLogsOnceAndLeavesALoadableFile) {
    const Damage& d = GetParam();
    // The process id and the case name keep test processes and cases that run at the same time out
    // of each other's folders.
    const fs::path folder = fs::temp_directory_path() /
                            std::string("tiplow-recovery-").append(std::to_string(::getpid())).append("-").append(d.name);
    // A failed ASSERT returns before the clean-up at the end, so a folder from an earlier run may
    // still exist. An old settings.json.corrupt-1 in it would spoil the checks on the file kept
    // aside.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "settings.json";
    const std::string damaged = d.contents();
    // The temporary stream closes at the end of the statement, so all bytes are on file before the
    // game starts. Binary mode keeps line ends and zero bytes unchanged.
    std::ofstream(path, std::ios::binary) << damaged;
    std::ofstream(folder / "quit.script") << "settings\n";

    crashtest::RunnerProcess game({"--settings", path.string(), "--script", (folder / "quit.script").string()});
    ASSERT_TRUE(game.started());
    game.readUntil(nullptr, 60s);
    EXPECT_EQ(game.wait(), 0);

    int lines = 0;
    for (const json& e : game.events) {
        // rfind with position 0 matches only at the start of the text, so a log line that merely
        // mentions settings further in is not counted.
        if (e.value("ev", "") != "log" || e.value("text", "").rfind("settings:", 0) != 0) continue;
        ++lines;
        EXPECT_EQ(e["text"].get<std::string>().rfind(d.logStart, 0), 0u) << e["text"];
    }
    EXPECT_EQ(lines, 1) << "one clear line, as a log event of the run";

    Values after;
    int skipped = 0;
    // Reads the file as the game left it, not the damaged text. It must be an ASSERT, since
    // after.at() below throws when the key is absent.
    ASSERT_TRUE(FileSettings::decode(readFile(path), after, skipped)) << "the next start reads it";
    // Also holds for the case with one unreadable entry: the game's own save no longer contains
    // it.
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(after.at("SpineResetData"), tiplow::MemorySettings::Value(1000LL)) << "start-up wrote its keys";
    // Only goodText puts this key in the file, so a count of 0 means the game began empty and 1
    // means the readable entries were kept.
    EXPECT_EQ(after.count("MyMultiLanguageID"), d.keptAside ? 0u : 1u);
    if (d.keptAside) {
        EXPECT_EQ(readFile(folder / "settings.json.corrupt-1"), damaged) << "kept aside byte for byte";
    } else {
        EXPECT_FALSE(fs::exists(folder / "settings.json.corrupt-1"));
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Damages, SettingsRecovery, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
