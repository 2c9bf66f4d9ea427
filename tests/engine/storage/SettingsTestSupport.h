// Test helpers for the settings backends: a fresh folder per test, log capture, typed writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/storage/MemorySettings.h"

namespace tiplow::testing_support {

// Writes `value` with the setter of its type.
inline void writeValue(UserSettings& settings, const std::string& key,
                       const MemorySettings::Value& value) {
    // The case numbers follow the order of the types in `MemorySettings::Value`: bool, long long,
    // float, then text. If that order changes, change this switch too, or `std::get` throws
    // `std::bad_variant_access`.
    switch (value.index()) {
        case 0:
            settings.setBool(key, std::get<bool>(value));
            break;
        case 1:
            settings.setInteger(key, std::get<long long>(value));
            break;
        case 2:
            settings.setFloat(key, std::get<float>(value));
            break;
        default:
            settings.setString(key, std::get<std::string>(value));
            break;
    }
}

// Sets (or, given nullopt, removes) one environment variable while alive.
class ScopedEnv {
public:
    // The old value is copied before the change, since `setenv` may invalidate the pointer from
    // `getenv`. If the variable was not set, `saved_` stays empty and the destructor removes the
    // variable again.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        set(value);
    }
    ~ScopedEnv() { set(saved_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* name_;
    std::optional<std::string> saved_;
};

// Collects the engine's log lines while alive, then puts the previous sink back.
class LogCapture {
public:
    // The current sink is saved before it is replaced. The new one captures `this`, which is why
    // the object cannot be copied. Captures can be nested if they end in reverse order, and an
    // inner one keeps its lines from the outer.
    LogCapture() : previous_(Engine::get().logSink()) {
        Engine::get().setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { Engine::get().setLogSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

private:
    Engine::LogSink previous_;
};

class SettingsTestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "tiplow-settings-XXXXXX";
        // `mkdtemp` creates the folder and writes its real name over the X's in `pattern`, so the
        // path may be taken from there only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // Only a name: the file does not exist until a test or a backend writes it.
        path_ = (folder_ / "settings.json").string();
    }
    void TearDown() override {
        // With an error code `remove_all` does not throw, so a failed cleanup does not fail the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static std::string readFile(const std::filesystem::path& path) {
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeFile(const std::filesystem::path& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the helper returns. Earlier content is replaced.
        std::ofstream(path, std::ios::binary) << text;
    }
    [[nodiscard]] int filesInFolder() const {
        // Counts direct entries only; a subfolder counts as one, whatever it holds.
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder_),
                                              std::filesystem::directory_iterator()));
    }

    std::filesystem::path folder_;
    std::string path_;
};

}  // namespace tiplow::testing_support
