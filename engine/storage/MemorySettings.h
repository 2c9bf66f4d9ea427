// Typed settings held in memory, with the `setting` event of each write; the base of every
// settings backend, which adds only how flush() makes them durable.
#pragma once

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "engine/storage/SettingText.h"
#include "engine/storage/UserSettings.h"

namespace tiplow {

// A key holds one value; a write of another type replaces it. Reading another type than stored
// converts: int<->float as C++ casts do (truncating, saturating, NaN as 0), bool as 0/1 and
// true for non-zero, a string as the number it spells exactly (else 0) and true when it is
// "true" or a non-zero number; a non-string reads as "". Main thread only.
class MemorySettings : public UserSettings {
public:
    using Value = std::variant<bool, long long, float, std::string>;
    using Values = std::map<std::string, Value>;

    [[nodiscard]] bool getBool(const std::string& key) const override {
        const Value* value = find(key);
        if (value == nullptr) return false;
        switch (value->index()) {
            case 0: return std::get<bool>(*value);
            case 1: return std::get<long long>(*value) != 0;
            case 2: return std::get<float>(*value) != 0.0f;
            default: {
                const std::string& text = std::get<std::string>(*value);
                double number = 0.0;
                return text == "true" || (parseNumber(text, number) && number != 0.0);
            }
        }
    }

    [[nodiscard]] long long getInteger(const std::string& key) const override {
        const Value* value = find(key);
        if (value == nullptr) return 0;
        switch (value->index()) {
            case 0: return std::get<bool>(*value) ? 1 : 0;
            case 1: return std::get<long long>(*value);
            case 2: return truncate(std::get<float>(*value));
            default: {
                const std::string& text = std::get<std::string>(*value);
                long long whole = 0;
                const char* end = text.data() + text.size();
                const auto parsed = std::from_chars(text.data(), end, whole);
                if (parsed.ec == std::errc() && parsed.ptr == end) return whole;
                double number = 0.0;
                return parseNumber(text, number) ? truncate(number) : 0;
            }
        }
    }

    [[nodiscard]] float getFloat(const std::string& key) const override {
        const Value* value = find(key);
        if (value == nullptr) return 0.0f;
        switch (value->index()) {
            case 0: return std::get<bool>(*value) ? 1.0f : 0.0f;
            case 1: return static_cast<float>(std::get<long long>(*value));
            case 2: return std::get<float>(*value);
            default: {
                double number = 0.0;
                return parseNumber(std::get<std::string>(*value), number)
                           ? static_cast<float>(number)
                           : 0.0f;
            }
        }
    }

    [[nodiscard]] std::string getString(const std::string& key) const override {
        const Value* value = find(key);
        if (value == nullptr || value->index() != 3) return {};
        return std::get<std::string>(*value);
    }

    void setBool(const std::string& key, bool value) override { store(key, Value(value)); }
    void setInteger(const std::string& key, long long value) override { store(key, Value(value)); }
    void setFloat(const std::string& key, float value) override { store(key, Value(value)); }
    void setString(const std::string& key, const std::string& value) override {
        store(key, Value(value));
    }

    [[nodiscard]] nlohmann::json snapshot() const override {
        nlohmann::json all = nlohmann::json::object();
        for (const auto& [key, value] : values_) {
            all[settingtext::displayText(key)] = eventValue(value);
        }
        return all;
    }

    [[nodiscard]] const Values& values() const { return values_; }

    [[nodiscard]] static const char* typeName(const Value& value) {
        static constexpr const char* names[] = {"bool", "int", "float", "string"};
        return names[value.index()];
    }

    // The value as it shows in events: floats by their shortest decimal, text made valid UTF-8.
    [[nodiscard]] static nlohmann::json eventValue(const Value& value) {
        switch (value.index()) {
            case 0: return std::get<bool>(value);
            case 1: return std::get<long long>(value);
            case 2: return settingtext::shortestDouble(std::get<float>(value));
            default: return settingtext::displayText(std::get<std::string>(value));
        }
    }

protected:
    // Takes over a backend's durable copy: no events, nothing left to flush.
    void replaceAll(Values values) {
        values_ = std::move(values);
        dirty_ = false;
    }

    // True when a write since the last markClean() changed what a flush would save.
    [[nodiscard]] bool dirty() const { return dirty_; }
    void markClean() { dirty_ = false; }

private:
    [[nodiscard]] const Value* find(const std::string& key) const {
        const auto found = values_.find(key);
        return found == values_.end() ? nullptr : &found->second;
    }

    void store(const std::string& key, Value value) {
        if (EventSink* sink = Engine::get().events()) {
            sink->emit({{"ev", "setting"},
                        {"key", settingtext::displayText(key)},
                        {"type", typeName(value)},
                        {"value", eventValue(value)}});
        }
        auto [slot, added] = values_.try_emplace(key, value);
        if (added) {
            dirty_ = true;
        } else if (!sameBits(slot->second, value)) {
            slot->second = std::move(value);
            dirty_ = true;
        }
    }

    // Floats compare by bits, so 0.0 -> -0.0 still counts as a change and NaN as no change.
    [[nodiscard]] static bool sameBits(const Value& a, const Value& b) {
        if (a.index() != b.index()) return false;
        if (a.index() != 2) return a == b;
        const float x = std::get<float>(a);
        const float y = std::get<float>(b);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }

    // The whole of `text` as a decimal number (strtod's forms); embedded NULs spell none.
    [[nodiscard]] static bool parseNumber(const std::string& text, double& number) {
        if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
        char* end = nullptr;
        number = std::strtod(text.c_str(), &end);
        return end == text.c_str() + text.size();
    }

    [[nodiscard]] static long long truncate(double number) {
        if (std::isnan(number)) return 0;
        if (number >= 9223372036854775807.0) return LLONG_MAX;
        if (number <= -9223372036854775808.0) return LLONG_MIN;
        return static_cast<long long>(number);
    }

    Values values_;
    bool dirty_ = false;
};

}  // namespace tiplow
