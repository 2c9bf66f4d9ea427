// Fuzz target: the stored-settings file format. Whatever a file holds, decoding must not fail
// badly, and what it decodes to must survive being written and read back unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "engine/storage/file/FileSettings.h"
#include "fuzz/FuzzSupport.h"

namespace {

using tiplow::MemorySettings;

bool same(const MemorySettings::Value& a, const MemorySettings::Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* x = std::get_if<float>(&a)) {
        const float y = std::get<float>(b);
        return (std::isnan(*x) && std::isnan(y)) || *x == y;
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tiplow::fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    MemorySettings::Values values;
    int skipped = 0;
    if (!tiplow::FileSettings::decode(text, values, skipped)) return 0;
    TIPLOW_FUZZ_CHECK(skipped >= 0);

    MemorySettings::Values again;
    int skippedAgain = 0;
    TIPLOW_FUZZ_CHECK(tiplow::FileSettings::decode(tiplow::FileSettings::encode(values), again,
                                                   skippedAgain));
    TIPLOW_FUZZ_CHECK(skippedAgain == 0);
    TIPLOW_FUZZ_CHECK(again.size() == values.size());
    for (const auto& [key, value] : values) {
        const auto it = again.find(key);
        TIPLOW_FUZZ_CHECK(it != again.end() && same(value, it->second));
    }
    return 0;
}
