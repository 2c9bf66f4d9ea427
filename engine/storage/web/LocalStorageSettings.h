// Settings kept in the browser's localStorage, in the desktop settings file's format.
#pragma once

#include <string>

#include "engine/storage/MemorySettings.h"

namespace tiplow {

// The whole set lives under one localStorage item, so a flush replaces it in one step and a
// reload reads back exactly what the last flush wrote. An item that cannot be read is logged,
// kept aside under "<item>.corrupt" and the settings start empty. A browser that refuses
// storage (private mode, quota) leaves the values in memory; the failure is logged once.
class LocalStorageSettings final : public MemorySettings {
public:
    static constexpr const char* kDefaultItem = "TiplowSpaSalon/settings.json";

    explicit LocalStorageSettings(std::string item = kDefaultItem);

    [[nodiscard]] const std::string& item() const { return item_; }

    void flush() override;

private:
    std::string item_;
    bool warned_ = false;
};

}  // namespace tiplow
