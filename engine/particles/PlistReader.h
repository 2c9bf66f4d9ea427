// Reads the top-level dictionary of an XML property list into a flat list of key/value pairs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tiplow {

enum class PlistType { Real, Integer, String, Data, True, False, Other };

struct PlistEntry {
    std::string key;
    PlistType type = PlistType::Other;
    std::string text;  // element text with surrounding white space trimmed; empty for booleans
};

struct PlistReadResult {
    std::vector<PlistEntry> entries;  // in file order; a repeated key appears twice
    std::string error;                // empty on success
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Parses `xmlText` (an XML plist whose root is <plist><dict>…</dict></plist>). Nested
// dictionaries and arrays are reported as PlistType::Other and not descended into.
// Never throws; a broken document gives an error text that names the problem and its line.
[[nodiscard]] PlistReadResult readPlistDict(const std::string& xmlText);

}  // namespace tiplow
