// Stored settings: typed values by key that survive restarts.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tiplow {

// Missing keys read false, 0, 0.0 and "". A write is held in memory until flush(), which
// makes every write so far durable. Keys and values are arbitrary text (UTF-8 bytes).
class UserSettings {
public:
    virtual ~UserSettings() = default;

    [[nodiscard]] virtual bool getBool(const std::string& key) const = 0;
    [[nodiscard]] virtual long long getInteger(const std::string& key) const = 0;
    [[nodiscard]] virtual float getFloat(const std::string& key) const = 0;
    [[nodiscard]] virtual std::string getString(const std::string& key) const = 0;

    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setInteger(const std::string& key, long long value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;

    virtual void flush() = 0;

    // Every stored key with its value as a JSON bool, number or string (the runner's
    // `settings` event). Text that is not valid UTF-8 shows with U+FFFD in place of bad bytes.
    [[nodiscard]] virtual nlohmann::json snapshot() const = 0;
};

}  // namespace tiplow
