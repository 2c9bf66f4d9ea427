// Settings kept in memory only: the fallback when a platform has no durable storage.
#pragma once

#include "engine/storage/MemorySettings.h"

namespace tiplow {

// Reads and writes behave as in every backend; flush() keeps nothing beyond the process.
class NullSettings final : public MemorySettings {
public:
    void flush() override { markClean(); }
};

}  // namespace tiplow
