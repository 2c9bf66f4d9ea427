// What the salon's sources share: the engine's sound and random source by short name, and the
// random fraction the tools and the flutter draw.
#pragma once

#include "engine/audio/SoundEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace salon {

inline tiplow::SoundEngine& sound() { return tiplow::Engine::get().sound(); }
inline tiplow::Random& rng() { return tiplow::Engine::get().random(); }
// A random 32-bit value scaled into [0, 1].
inline double randomFraction() { return double(rng().next()) / 4294967295.0; }

}  // namespace salon
