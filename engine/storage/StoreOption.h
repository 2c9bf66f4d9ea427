// "KEY=TYPE:VALUE": a stored setting written the way the host side would, given on a command
// line or in a page address before start-up (TYPE is bool, int, float or string).
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/storage/UserSettings.h"

namespace tiplow {

// Writes the setting; false with a message when the text is not of that form.
inline bool applyStoreOption(const std::string& storeOption, UserSettings& settings, std::string& error) {
    const auto eq = storeOption.find('=');
    const auto colon = eq == std::string::npos ? eq : storeOption.find(':', eq);
    if (eq == std::string::npos || eq == 0 || colon == std::string::npos) {
        error = "store expects KEY=TYPE:VALUE, got: " + storeOption;
        return false;
    }
    const std::string key = storeOption.substr(0, eq), type = storeOption.substr(eq + 1, colon - eq - 1);
    const std::string value = storeOption.substr(colon + 1);
    char* end = nullptr;
    errno = 0;
    if (type == "bool" && (value == "true" || value == "false")) {
        settings.setBool(key, value == "true");
        return true;
    }
    if (type == "int") {
        const long long v = std::strtoll(value.c_str(), &end, 10);
        if (!value.empty() && *end == '\0' && errno == 0) {
            settings.setInteger(key, v);
            return true;
        }
    } else if (type == "float") {
        const float v = std::strtof(value.c_str(), &end);
        if (!value.empty() && *end == '\0' && std::isfinite(v)) {
            settings.setFloat(key, v);
            return true;
        }
    } else if (type == "string") {
        settings.setString(key, value);
        return true;
    }
    error = "store: TYPE:VALUE must be bool:true|false, int:N, float:X or string:TEXT, got: " + storeOption;
    return false;
}

}  // namespace tiplow
