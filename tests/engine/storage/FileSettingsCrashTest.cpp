// Kills a process at random moments while it flushes and checks the file is never broken.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/storage/file/FileSettings.h"
#include "tests/engine/storage/SettingsTestSupport.h"

namespace tiplow {
namespace {

using Values = MemorySettings::Values;

// About fifty keys of every type; `variant` changes every value, never the set of keys.
Values payload(int variant) {
    Values values;
    for (int i = 0; i < 52; ++i) {
        const std::string key =
            "SpineDataFlag_" + std::to_string(i) + (i % 5 == 0 ? " \xC3\xA9\n" : "");
        switch (i % 4) {
            case 0:
                values[key] = (variant == 0) == (i % 8 == 0);
                break;
            case 1:
                values[key] = static_cast<long long>(i * 1000 + variant);
                break;
            case 2:
                values[key] = 0.5f * static_cast<float>(i) + static_cast<float>(variant);
                break;
            default:
                values[key] = std::string(200, static_cast<char>('a' + variant)) + key;
                break;
        }
    }
    return values;
}

void store(UserSettings& settings, const Values& values) {
    for (const auto& [key, value] : values) testing_support::writeValue(settings, key, value);
}

// Flushes the two payloads in turn until killed; tells the parent once the first flush is done.
[[noreturn]] void flushForever(const std::string& path, int readyFd, const Values& a,
                               const Values& b) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    FileSettings settings(path);
    for (unsigned round = 0;; ++round) {
        store(settings, round % 2 == 0 ? b : a);
        settings.flush();
        if (round == 0) {
            const char ready = 'r';
            if (::write(readyFd, &ready, 1) != 1) ::_exit(3);
            ::close(readyFd);
        }
    }
}

class FileSettingsCrash : public testing_support::SettingsTestFolder {};

TEST_F(FileSettingsCrash, KillAtAnyMomentLeavesTheOldOrTheNewContents) {
    const Values a = payload(0);
    const Values b = payload(1);
    ASSERT_NE(a, b);
    {
        FileSettings settings(path_);
        store(settings, a);
        settings.flush();
    }
    std::mt19937 random(20261222);  // fixed, so a failing round can be replayed
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    int sawA = 0;
    int sawB = 0;
    for (int round = 0; round < 200; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            flushForever(path_, ready[1], a, b);
        }
        ::close(ready[1]);
        char signal = 0;
        const bool started = ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the child failed before its first flush, status " << status;

        Values found;
        int skipped = 0;
        ASSERT_TRUE(FileSettings::decode(readFile(path_), found, skipped)) << "round " << round;
        ASSERT_EQ(skipped, 0) << "round " << round;
        if (found == a) {
            ++sawA;
        } else {
            ASSERT_EQ(found, b) << "round " << round << " left neither payload";
            ++sawB;
        }
    }
    // Both outcomes must occur, or the kills never landed between flushes.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
    // The next start clears what a killed flush left behind.
    FileSettings settings(path_);
    EXPECT_EQ(filesInFolder(), 1);
    RecordProperty("kills_leaving_a", sawA);
    RecordProperty("kills_leaving_b", sawB);
}

}  // namespace
}  // namespace tiplow
