// Cost of one durable flush of a game-sized settings file (50 keys, fsync included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/storage/file/FileSettings.h"

namespace {

// Runs in the folder named by TIPLOW_BENCH_DIR (default: the current one), so the figure is
// taken on the disk that matters rather than on a RAM-backed /tmp.
std::string benchFolder() {
    const char* chosen = std::getenv("TIPLOW_BENCH_DIR");
    std::string pattern = std::string(chosen != nullptr ? chosen : ".") + "/tiplow-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

void flushFiftyKeys(benchmark::State& state) {
    const std::string folder = benchFolder();
    tiplow::FileSettings settings(folder + "/settings.json");
    long long round = 0;
    for (auto _ : state) {
        // Values change every round, so no flush is skipped as unchanged.
        ++round;
        for (int i = 0; i < 50; ++i) {
            const std::string key = "SpineDataFlag_" + std::to_string(i);
            switch (i % 4) {
                case 0:
                    settings.setBool(key, (round + i) % 2 == 0);
                    break;
                case 1:
                    settings.setInteger(key, round * 100 + i);
                    break;
                case 2:
                    settings.setFloat(key, 0.25f * static_cast<float>(i));
                    break;
                default:
                    settings.setString(key, "item " + std::to_string(i));
                    break;
            }
        }
        settings.flush();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(flushFiftyKeys)->Unit(benchmark::kMillisecond);

}  // namespace
