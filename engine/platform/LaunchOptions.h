// The launch options every platform takes the same way (command-line flags, environment
// variables, or a page address turned into flags) and how they are applied to the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tiplow {

class Engine;

struct LaunchOptions {
    std::string assetsDir;     // --assets, TIPLOW_ASSETS: drop-in art searched before the pack
    std::string packDir;       // --pack: the generated pack; empty = the platform's default
    std::string settingsFile;  // --settings, TIPLOW_SETTINGS; empty = the platform's default
    std::vector<std::string> stores;  // --store KEY=TYPE:VALUE, written before start-up
    std::uint32_t seed = 0;           // --seed
    bool seedGiven = false;
    std::string analyticsEndpoint;  // --analytics-endpoint, TIPLOW_ANALYTICS_ENDPOINT
    std::string trackingId;         // --tracking-id, TIPLOW_TRACKING_ID

    // Takes the values of the environment variables that are set (flags given later win).
    void readEnvironment();

    enum class Parsed { NotShared, Taken, Failed };
    // If argv[i] is one of the shared flags, takes it and its value (advancing i); Failed comes
    // with a message in `error`.
    Parsed parse(int argc, char** argv, int& i, std::string& error);

    // Writes the stores (then flushes), sets the texture search paths (the drop-in folder, then
    // `pack`), the seed and the engine options "analytics-endpoint" and "tracking-id". False,
    // with a message, on a malformed store.
    bool apply(Engine& engine, const std::string& pack, std::string& error) const;
};

}  // namespace tiplow
