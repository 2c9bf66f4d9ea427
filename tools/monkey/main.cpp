// tiplow-monkey: plays N random events against the game on the headless platform and reports
// faults, the share of events per scene, peak counts per scene, peak RSS and time.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/platform/headless/HeadlessRunner.h"
#include "tools/monkey/Monkey.h"

namespace {

const char* kUsage =
    "usage: tiplow-monkey [--events N] [--seed N] [--record FILE] [runner options]\n"
    "  --events N     inputs to deliver: touch phases, keys, app switches, host calls (default 10000)\n"
    "  --seed N       seed of the monkey and of the game's random source (default 1)\n"
    "  --record FILE  write every command as a tiplow-headless script, to replay a run\n"
    "  runner options (--pack, --assets, --settings, --store, --frame, ...) are passed on\n"
    "exit status: 0 no fault, 1 faults (listed), 2 bad options; a crash or sanitizer report\n"
    "ends the process with the monkey's position on standard error\n";

// Reads a whole decimal argument into `out` and returns whether it was acceptable. An empty string
// fails on `*text`, and anything left after the digits fails on `*end`: "500" passes, "500x" stops
// at the x and is refused. `out` is written even on failure, so callers use it only after a true
// result.
bool parseCount(const char* text, unsigned long long& out) {
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return *text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long events = 10000, seed = 1;
    std::string recordFile;
    // Argument list for the runner's own parser, shaped like argv, so the program name has to come
    // first.
    std::vector<char*> passOn{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option of ours given last, without a value, fails this test and drops through to the
        // final branch, leaving the runner's parser to judge it.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--events" && hasValue) {
            // The comma expression prints the usage text, then yields 2 as the exit status.
            if (!parseCount(argv[++i], events)) return std::fputs(kUsage, stderr), 2;
        } else if (arg == "--seed" && hasValue) {
            // The seed has to fit the 32-bit field in MonkeyOptions. A number too big for strtoull
            // comes back as its maximum, so this bound refuses it too.
            if (!parseCount(argv[++i], seed) || seed > 0xffffffffull) return std::fputs(kUsage, stderr), 2;
        } else if (arg == "--record" && hasValue) {
            recordFile = argv[++i];
        } else {
            passOn.push_back(argv[i]);
        }
    }
    // `passOn` holds bare pointers, so both strings must stay alive and unchanged until
    // parseOptions has run. The seed is passed on even when it was not given, so the runner and
    // the monkey share the default of 1 as well.
    const std::string seedText = std::to_string(seed);
    std::string seedFlag = "--seed";
    passOn.push_back(seedFlag.data());
    passOn.push_back(const_cast<char*>(seedText.c_str()));

    tiplow::headless::Options options;
    std::string error;
    bool help = false;
    if (!tiplow::headless::parseOptions(int(passOn.size()), passOn.data(), options, error, help)) {
        std::fprintf(stderr, "tiplow-monkey: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    std::ofstream record;
    if (!recordFile.empty()) record.open(recordFile, std::ios::binary);

    // Installed before the runner exists, so that construction and start-up are covered too.
    monkey::installDeathReport();
    const auto started = std::chrono::steady_clock::now();
    // Locals are destroyed in reverse order: the monkey goes first, then the runner, then the
    // record stream the monkey writes to. Keep the declarations in this order.
    tiplow::headless::HeadlessRunner runner(options, std::cout);
    monkey::MonkeyOptions monkeyOptions;
    monkeyOptions.seed = std::uint32_t(seed);
    monkeyOptions.record = record.is_open() ? &record : nullptr;
    monkey::Monkey monkey(runner, monkeyOptions);
    runner.setEventSink(&monkey);
    if (!runner.start(tiplow::createApplication())) {
        std::fputs("tiplow-monkey: the game did not start\n", stderr);
        return 1;
    }
    monkey.play(events);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Counts 60 frames to the second: 36000 frames make 10 virtual minutes.
    const double virtualMinutes = double(monkey.frames()) / 60.0 / 60.0;
    std::printf("monkey: seed %llu, %llu events, %llu frames (%.0f virtual minutes), %.1f s, peak RSS %.1f MB\n",
                seed, static_cast<unsigned long long>(monkey.eventsPlayed()),
                static_cast<unsigned long long>(monkey.frames()), virtualMinutes, seconds,
                double(usage.ru_maxrss) / 1024.0);
    std::printf("%-14s %7s %9s %7s %9s %10s %8s %7s %9s %6s\n", "scene", "visits", "events", "share", "gestures",
                "peak nodes", "actions", "timers", "textures", "loops");
    for (const auto& [name, s] : monkey.scenes()) {
        std::printf("%-14s %7llu %9llu %6.2f%% %9llu %10zu %8zu %7zu %9zu %6zu\n", name.c_str(),
                    static_cast<unsigned long long>(s.visits), static_cast<unsigned long long>(s.events),
                    monkey.eventsPlayed() ? 100.0 * double(s.events) / double(monkey.eventsPlayed()) : 0.0,
                    static_cast<unsigned long long>(s.gestures),
                    s.peak.nodes, s.peak.actions, s.peak.timers, s.peak.textures, s.peak.loops);
    }
    // A copy, because the monkey hands out a const reference and the checks below add faults of
    // their own.
    std::vector<std::string> faults = monkey.faults();
    // Reaching every activity is part of the job: a run long enough to do so that misses one
    // has lost its aim (or the chooser has lost a card).
    if (events >= 20000) {
        for (const char* scene : {"SpaView", "MakeUpView", "HairSalon", "DressUpView"}) {
            auto it = monkey.scenes().find(scene);
            // The 2% is of the events asked for: with 20000, a scene with 400 passes (400 * 50 =
            // 20000) and one with 399 fails. The end() test comes first because a scene never
            // visited has no entry to read.
            if (it == monkey.scenes().end() || it->second.events * 50 < events)
                faults.push_back(std::string(scene).append(" got under 2% of the events"));
        }
    }
    std::printf("faults: %zu\n", faults.size());
    for (const std::string& f : faults) std::printf("  %s\n", f.c_str());
    // Puts the report out before the monkey and the runner are torn down on return.
    std::fflush(stdout);
    return faults.empty() ? 0 : 1;
}
