// Kills tiplow-headless with SIGKILL at random moments of start-up and play while it writes its
// stored settings, then reads the file with the engine's reader: it must always hold the state
// after some whole number of the game's writes (each key its old or its new value, never a mix
// the game would mis-read). TIPLOW_KILL_RUNS sets the number of kills (200 by default).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/storage/file/FileSettings.h"
#include "tests/e2e/crash/RunnerProcess.h"

namespace {

using nlohmann::json;
using tiplow::FileSettings;
using Value = tiplow::MemorySettings::Value;
using Values = tiplow::MemorySettings::Values;
namespace fs = std::filesystem;
using crashtest::readFile;
using crashtest::writeFile;
using namespace std::chrono_literals;

// What a second start finds: four clean-up passes to make, and every key the game writes
// holding another value than the one it will write. The language keys are only ever read.
Values oldValues() {
    Values v;
    v["SpineResetData"] = 1003LL;
    for (int i = 0; i < 4; ++i) {
        const std::string name(1, char('a' + i));
        v[std::to_string(1000 + i)] = name;
        v["SpineDataFlag_" + name] = true;
    }
    v["SpineIndex"] = 7LL;
    v["IsAppOpenFirsTime_Spine"] = true;
    v["AdScaleRatio"] = 0.25f;
    v["Scale_Ratio"] = 2.5f;
    v["Ad_Gravity_Bottom"] = false;
    v["OpenFirstTime"] = true;
    v["openLevel"] = false;
    v["isAdColonyAdAvailable"] = false;
    v["IsLocalAppLanguage"] = true;
    v["MyMultiLanguageID"] = 3LL;
    return v;
}

// The value a `setting` event reports, typed as the file keeps it.
Value eventValue(const json& e) {
    const std::string type = e["type"];
    if (type == "bool") return e["value"].get<bool>();
    if (type == "int") return e["value"].get<long long>();
    if (type == "float") return float(e["value"].get<double>());
    return e["value"].get<std::string>();
}

std::string show(const Value& v) {
    switch (v.index()) {
        case 0: return std::get<bool>(v) ? "true" : "false";
        case 1: return std::to_string(std::get<long long>(v));
        case 2: return std::to_string(std::get<float>(v));
        default: return std::string("\"").append(std::get<std::string>(v)).append("\"");
    }
}

// Keys whose value is neither the old one nor the last one written.
std::string mixedKeys(const Values& found, const Values& before, const Values& after) {
    std::string out;
    std::set<std::string> keys;
    for (const auto* m : {&found, &before, &after})
        for (const auto& [k, v] : *m) keys.insert(k);
    for (const std::string& k : keys) {
        const auto f = found.find(k), b = before.find(k), a = after.find(k);
        const bool isOld = b == before.end() ? f == found.end() : (f != found.end() && f->second == b->second);
        const bool isNew = a == after.end() ? f == found.end() : (f != found.end() && f->second == a->second);
        if (!isOld && !isNew) out.append(k).append("=").append(f == found.end() ? "(missing)" : show(f->second)).append(" ");
    }
    return out;
}

class SettingsKill : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / std::string("tiplow-kill-").append(std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The title, the chooser, the whole spa until its panel unfolds, then a host call-back.
        std::string script;
        for (const char* part : {"enter.script", "play.script"})
            script += readFile(fs::path(TIPLOW_SOURCE_DIR) / "tests/e2e/spa" / part);
        script += "host isAdColonyAdAvailable\nwait 0.1\n";
        script_ = folder_ / "play.script";
        writeFile(script_, script);
        oldText_ = FileSettings::encode(oldValues());
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_, script_;
    std::string oldText_;
};

TEST_F(SettingsKill, EveryKillLeavesTheStateAfterAWholeNumberOfWrites) {
    // A full run, never killed, gives the game's writes in order and how long it takes.
    const fs::path reference = folder_ / "reference.json";
    writeFile(reference, oldText_);
    const auto start = std::chrono::steady_clock::now();
    crashtest::RunnerProcess full({"--settings", reference.string(), "--script", script_.string()});
    ASSERT_TRUE(full.started());
    full.readUntil(nullptr, 120s);
    ASSERT_EQ(full.wait(), 0);
    const auto fullRun = std::chrono::steady_clock::now() - start;

    std::vector<Values> states{oldValues()};  // states[k]: after the first k writes
    std::size_t startUpWrites = 0;
    for (const json& e : full.events) {
        if (e.value("ev", "") == "scene" && startUpWrites == 0) startUpWrites = states.size() - 1;
        if (e.value("ev", "") != "setting") continue;
        Values next = states.back();
        next[e["key"].get<std::string>()] = eventValue(e);
        states.push_back(std::move(next));
    }
    const std::size_t writes = states.size() - 1;
    ASSERT_GT(startUpWrites, 8u) << "start-up writes its keys before the splash shows";
    ASSERT_GT(writes, startUpWrites + 2) << "the chooser, the spa and the host call-back write too";
    {
        Values found;
        int skipped = 0;
        ASSERT_TRUE(FileSettings::decode(readFile(reference), found, skipped));
        ASSERT_EQ(found, states.back()) << "a run to the end keeps every write";
    }

    const char* runsText = std::getenv("TIPLOW_KILL_RUNS");
    const int runs = runsText ? std::max(1, std::atoi(runsText)) : 200;
    const unsigned seed = 20260113;  // fixed, so a failing round can be replayed
    const int workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::atomic<int> next{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    std::map<std::size_t, int> landed;  // kills by the number of writes the file kept
    int reloads = 0;

    auto worker = [&](int id) {
        const fs::path path = folder_ / std::string("w").append(std::to_string(id)) / "settings.json";
        fs::create_directories(path.parent_path());
        for (int round; (round = next++) < runs;) {
            std::mt19937 random(seed + unsigned(round));
            writeFile(path, oldText_);
            crashtest::RunnerProcess child({"--settings", path.string(), "--script", script_.string()});
            if (!child.started()) {
                std::lock_guard lock(mutex);
                failures.push_back("could not start the runner");
                return;
            }
            // Three kills in four land just after a write is reported, inside or right after its
            // flush; the rest at a moment drawn over the whole run.
            if (round % 4 != 3) {
                const std::size_t target = std::uniform_int_distribution<std::size_t>(0, writes - 1)(random);
                std::size_t seen = 0;
                child.readUntil([&](const json& e) { return e.value("ev", "") == "setting" && seen++ == target; }, 60s);
                std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
            } else {
                const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(fullRun);
                child.readUntil(nullptr, std::chrono::microseconds(std::uniform_int_distribution<long long>(0, limit.count())(random)));
            }
            child.kill();
            child.wait();

            Values found;
            int skipped = 0;
            const bool loaded = FileSettings::decode(readFile(path), found, skipped);
            const auto at = std::find(states.begin(), states.end(), found);
            // Built by appending: g++ 12 at -O2 misreads "literal" + std::string&& as an overlap.
            const std::string name = std::string("round ").append(std::to_string(round));
            std::string failure;
            if (!loaded || skipped != 0) {
                failure = name + ": the file does not load";
            } else if (at == states.end()) {
                failure = name + ": no state of the game; keys neither old nor new: " +
                          mixedKeys(found, states.front(), states.back());
            }
            // Now and then the game itself starts on what was left: no recovery, and its start-up
            // writes are all there after it.
            bool reloaded = false;
            if (failure.empty() && round % 25 == 0) {
                const fs::path quit = path.parent_path() / "quit.script";
                writeFile(quit, "settings\n");
                crashtest::RunnerProcess again({"--settings", path.string(), "--script", quit.string()});
                again.readUntil(nullptr, 60s);
                const int status = again.wait();
                bool recovered = false;
                for (const json& e : again.events)
                    recovered |= e.value("ev", "") == "log" && e.value("text", "").rfind("settings:", 0) == 0;
                Values after;
                const bool readable = FileSettings::decode(readFile(path), after, skipped);
                if (status != 0 || recovered || !readable || after.at("SpineResetData") != Value(1000LL) ||
                    after.at("IsLocalAppLanguage") != Value(true) || after.at("MyMultiLanguageID") != Value(3LL))
                    failure = name + ": the game mis-read what the kill left";
                reloaded = true;
            }
            std::lock_guard lock(mutex);
            if (!failure.empty()) failures.push_back(failure);
            if (at != states.end()) ++landed[std::size_t(at - states.begin())];
            reloads += reloaded;
        }
        // The next start clears what a killed flush left behind.
        crashtest::RunnerProcess last({"--settings", path.string(), "--script", "/dev/null"});
        last.readUntil(nullptr, 60s);
        last.wait();
        int temporaries = 0;
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            temporaries += entry.path().filename().string().rfind("settings.json.tmp-", 0) == 0;
        std::lock_guard lock(mutex);
        if (temporaries != 0 || !fs::exists(path))
            failures.push_back(std::string("worker ").append(std::to_string(id)).append(": a killed flush left its temporary file"));
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) threads.emplace_back(worker, i);
    for (std::thread& t : threads) t.join();

    for (const std::string& f : failures) ADD_FAILURE() << f;
    int duringStartUp = 0, duringPlay = 0, untouched = 0;
    for (const auto& [kept, kills] : landed) {
        if (kept == 0) {
            untouched += kills;
        } else if (kept <= startUpWrites) {
            duringStartUp += kills;
        } else {
            duringPlay += kills;
        }
    }
    std::printf("%d kills: %d before the first write, %d during start-up (%zu writes), %d during play (%zu writes); "
                "%d restarts on the left file\n",
                runs, untouched, duringStartUp, startUpWrites, duringPlay, writes - startUpWrites, reloads);
    // Both phases must be hit, or the kills never landed where the writes are.
    EXPECT_GT(duringStartUp, runs / 10);
    EXPECT_GT(duringPlay, runs / 20);
    RecordProperty("kills", runs);
    RecordProperty("kills_during_start_up", duringStartUp);
    RecordProperty("kills_during_play", duringPlay);
}

}  // namespace
