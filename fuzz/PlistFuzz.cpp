// Fuzz target: particle definitions read from plist text (the plist reader, the key table and
// the embedded, gzip'd and base64'd image), and a few frames of the emitter each accepted
// definition drives: whatever the reader lets through, the simulation has to survive.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/particles/ParticleDefinition.h"
#include "engine/particles/ParticleEmitter.h"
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
    if (!def) return 0;
    (void)def->texturePath();
    const std::size_t cap = std::size_t(def->maxParticles);
    tiplow::ParticleEmitter emitter(std::move(*def));
    // Three frames at 60 Hz, then one long stall (a slow device, a return from background).
    for (const float dt : {1.0f / 60, 1.0f / 60, 1.0f / 60, 1.0f}) {
        emitter.update(dt);
        TIPLOW_FUZZ_CHECK(emitter.particles().size() <= cap);
    }
    return 0;
}
