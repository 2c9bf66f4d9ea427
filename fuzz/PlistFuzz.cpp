// Fuzz target: particle definitions read from plist text (the plist reader, the key table and
// the embedded, gzip'd and base64'd image).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/particles/ParticleDefinition.h"
#include "engine/particles/PlistReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tiplow::fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tiplow::PlistReadResult plist = tiplow::readPlistDict(text);
    auto def = tiplow::ParticleDefinition::parse(text, "fuzz");
    // A definition can only come from a document the reader accepted.
    TIPLOW_FUZZ_CHECK(!def || plist.ok());
    if (def) {
        const float rate = def->effectiveEmissionRate();
        (void)rate;
        (void)def->texturePath();
    }
    return 0;
}
