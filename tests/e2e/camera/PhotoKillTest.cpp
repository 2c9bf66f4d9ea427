// Kills tiplow-headless with SIGKILL at random moments while it takes photo after photo, then
// reads the look-book back: every photo file is whole, the book loads without skipping one,
// and no photo the runner reported as kept is missing (beyond the 60 the book holds).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Texture.h"
#include "engine/overlay/LookBook.h"
#include "tests/e2e/crash/RunnerProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(PhotoKill, EveryKillLeavesAReadableBookWithEveryReportedPhoto) {
    const fs::path folder = fs::temp_directory_path() / ("tiplow-photo-kill-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string script = crashtest::readFile(fs::path(TIPLOW_SOURCE_DIR) / "tests/e2e/spa/enter.script");
    for (int i = 0; i < 80; ++i) script += "camera\nframes 2\n";
    const fs::path scriptFile = folder / "photos.script";
    crashtest::writeFile(scriptFile, script);
    const fs::path settings = folder / "settings.json";
    const fs::path looks = folder / "looks";

    const char* runsText = std::getenv("TIPLOW_KILL_RUNS");
    const int runs = runsText ? std::max(1, std::atoi(runsText)) : 6;
    std::mt19937 random(20261225);
    std::size_t kept = 0;  // photos in the book: those kept before plus those the run reported
    for (int run = 0; run < runs; ++run) {
        crashtest::RunnerProcess runner(
            {"--camera", "--settings", settings.string(), "--script", scriptFile.string()});
        ASSERT_TRUE(runner.started());
        // Wait for a random number of photos to be reported, then a random moment more.
        const int photos = int(random() % 12);
        int seen = 0;
        runner.readUntil(
            [&](const nlohmann::json& e) { return e.value("ev", "") == "photo" && ++seen > photos; }, 60s);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        runner.kill();
        runner.wait();
        int reported = 0;
        for (const auto& e : runner.events) reported += e.value("ev", "") == "photo";
        kept += std::size_t(reported);

        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(looks)) {
            std::uint64_t number = 0;
            if (!tiplow::LookBook::parseFileName(entry.path().filename().string(), number)) continue;
            ++files;
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(tiplow::readFileBytes(entry.path().string(), bytes));
            EXPECT_TRUE(tiplow::Texture::decodePng("kill", bytes.data(), bytes.size()))
                << "run " << run << ": " << entry.path() << " is not whole";
        }
        tiplow::LookBook book(looks.string());
        book.load();
        // A kill between a photo's rename and its event leaves one photo more than reported.
        const std::size_t cap = tiplow::LookBook::kCapacity;
        EXPECT_GE(book.count(), std::min(kept, cap)) << "run " << run;
        EXPECT_LE(book.count(), std::min(kept + 1, cap)) << "run " << run;
        kept = book.count();
        EXPECT_LE(files, tiplow::LookBook::kCapacity + 1) << "run " << run;  // one may be mid-drop
    }
    fs::remove_all(folder);
}

}  // namespace
