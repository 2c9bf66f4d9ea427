// The launch options every platform shares.
#include "engine/platform/LaunchOptions.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Texture.h"
#include "engine/storage/StoreOption.h"

namespace tiplow {

namespace {
// An unset variable and one set to an empty string both leave `out` as it was, so an earlier value
// survives.
void fromEnvironment(const char* name, std::string& out) {
    const char* v = std::getenv(name);
    if (v && *v) out = v;
}
}  // namespace

void LaunchOptions::readEnvironment() {
    fromEnvironment("TIPLOW_ASSETS", assetsDir);
    fromEnvironment("TIPLOW_SETTINGS", settingsFile);
    fromEnvironment("TIPLOW_ANALYTICS_ENDPOINT", analyticsEndpoint);
    fromEnvironment("TIPLOW_TRACKING_ID", trackingId);
}

LaunchOptions::Parsed LaunchOptions::parse(int argc, char** argv, int& i, std::string& error) {
    const std::string arg = argv[i];
    // The five text flags differ only in the member they fill, so one pointer picks it and they
    // share the path below.
    std::string* text = arg == "--assets"               ? &assetsDir
                        : arg == "--pack"               ? &packDir
                        : arg == "--settings"           ? &settingsFile
                        : arg == "--analytics-endpoint" ? &analyticsEndpoint
                        : arg == "--tracking-id"        ? &trackingId
                                                        : nullptr;
    // Returns before `i` moves, so the caller can test the same argument against its own flags.
    if (!text && arg != "--store" && arg != "--seed") return Parsed::NotShared;
    if (i + 1 >= argc) {
        error = arg + " needs a value";
        return Parsed::Failed;
    }
    // Leaves `i` on the value, and the caller's loop then steps past it: "--seed 7" at index 1
    // returns with `i` at 2.
    const std::string value = argv[++i];
    if (text) {
        *text = value;
    } else if (arg == "--store") {
        stores.push_back(value);
    } else {
        char* end = nullptr;
        const unsigned long long s = std::strtoull(value.c_str(), &end, 10);
        // strtoull accepts a minus sign and wraps the result, so the sign is tested separately.
        // `*end` catches trailing text, as in "12x"; an empty value needs its own test because
        // `*end` is then the terminator too.
        if (value.empty() || *end || value[0] == '-' || s > 0xffffffffULL) {
            error = "--seed expects a whole number, got: " + value;
            return Parsed::Failed;
        }
        seed = std::uint32_t(s);
        seedGiven = true;
    }
    return Parsed::Taken;
}

bool LaunchOptions::apply(Engine& engine, const std::string& pack, std::string& error) const {
    // Stores are written in command-line order. A malformed one stops here, with the earlier ones
    // already written and the search paths, seed and engine options untouched.
    for (const std::string& store : stores)
        if (!applyStoreOption(store, engine.settings(), error)) return false;
    engine.settings().flush();

    std::vector<std::string> paths;
    if (!assetsDir.empty()) paths.push_back(assetsDir);
    paths.push_back(pack);
    engine.textures().setSearchPaths(paths);
    // The flag, not the value, decides, so "--seed 0" does seed the generator.
    if (seedGiven) engine.random().seed(seed);
    engine.setOption("analytics-endpoint", analyticsEndpoint);
    engine.setOption("tracking-id", trackingId);
    return true;
}

}  // namespace tiplow
