// The random voice pick, shared by every activity.
#include "Classes/shared/RandomVoice.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"

const char* RandomVoice::pick() const {
    return pick(tiplow::Engine::get().random().nextInt());
}

const char* RandomVoice::pick(int r) const {
    if (files_.empty()) return nullptr;
    // The cast truncates: with factor 0.3, last digits 0 to 3 give index 0, 4 to 6 give 1, 7 to 9
    // give 2.
    const int i = int(double(std::abs(r) % 10) * factor_);
    return files_[std::size_t(i) < files_.size() ? std::size_t(i) : files_.size() - 1];
}
