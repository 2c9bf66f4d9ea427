// Settings kept in one JSON file: the file format, loading with recovery, atomic flush.
#include "engine/storage/file/FileSettings.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/core/DurableFile.h"
#include "engine/core/Log.h"

namespace tiplow {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Bumped when an older build could no longer read the file; such a file is then kept aside.
constexpr int kFormatVersion = 1;

// Text that is not valid UTF-8 cannot be a JSON string, so it goes as hex under "<name>_hex".
void putText(json& entry, const std::string& name, const std::string& text) {
    if (settingtext::isValidUtf8(text)) {
        entry[name] = text;
        return;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(text.size() * 2);
    // The cast to unsigned char matters because a plain char may be signed. A byte such as 0xC3
    // would otherwise be negative and index outside `digits`; as 195 it splits into 12 and 3 and
    // is written "c3".
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    entry[name + "_hex"] = std::move(hex);
}

// Gives 0 to 15, or -1 for any other character. putText writes lower case only, but upper case is
// read as well.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The reverse of putText. The plain member wins when both forms are present, and a plain member
// that is not a string fails without trying the hex form. On failure `text` may hold a partly
// decoded value, so callers must discard it.
bool getText(const json& entry, const std::string& name, std::string& text) {
    if (const auto plain = entry.find(name); plain != entry.end()) {
        if (!plain->is_string()) return false;
        text = plain->get<std::string>();
        return true;
    }
    const auto hexed = entry.find(name + "_hex");
    if (hexed == entry.end() || !hexed->is_string()) return false;
    const auto& hex = hexed->get_ref<const std::string&>();
    // Each byte takes two digits, so an odd length cannot come from putText. The check also keeps
    // `hex[at + 1]` inside the string in the loop below.
    if (hex.size() % 2 != 0) return false;
    text.clear();
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        const int high = hexDigit(hex[at]);
        const int low = hexDigit(hex[at + 1]);
        if (high < 0 || low < 0) return false;
        text += static_cast<char>((high << 4) | low);
    }
    return true;
}

// JSON numbers have no NaN or infinities; those are kept as the words strtof reads back.
json floatToJson(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return settingtext::shortestDouble(value);
}

// The reverse of floatToJson. `out` is left untouched when the result is false.
bool floatFromJson(const json& value, float& out) {
    if (value.is_string()) {
        const auto& word = value.get_ref<const std::string&>();
        if (word == "nan") {
            out = NAN;
        } else if (word == "inf") {
            out = INFINITY;
        } else if (word == "-inf") {
            out = -INFINITY;
        } else {
            return false;
        }
        return true;
    }
    if (!value.is_number()) return false;
    const double number = value.get<double>();
    if (!std::isfinite(number)) return false;
    // The shortest decimal of FLT_MAX reads as a double just above it; anything closer to
    // FLT_MAX than to the next power of two still rounds to it.
    const double roundsToMax = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    // FLT_MAX is 2^128 - 2^104, so the limit is 2^128 - 2^103, halfway to the next power of two.
    // The test is >= because an exact tie would round up to infinity. For example 3.4028235e38
    // passes and becomes FLT_MAX, while 3.5e38 is refused.
    if (std::fabs(number) >= roundsToMax) return false;
    // Clamped by hand because converting a double outside the range of float is undefined
    // behaviour.
    if (number > FLT_MAX) {
        out = FLT_MAX;
    } else if (number < -FLT_MAX) {
        out = -FLT_MAX;
    } else {
        out = static_cast<float>(number);
    }
    return true;
}

// Turns one element of "entries" back into a key and a typed value, using the type names that
// typeName gives to encode. On failure `key` may already be filled, so decode drops both.
bool readEntry(const json& entry, std::string& key, MemorySettings::Value& value) {
    if (!entry.is_object() || !getText(entry, "key", key)) return false;
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) return false;
    const auto& typeName = type->get_ref<const std::string&>();
    // Strings are handled before the lookup of "value" because their text may be stored under
    // "value_hex" instead.
    if (typeName == "string") {
        std::string text;
        if (!getText(entry, "value", text)) return false;
        value = std::move(text);
        return true;
    }
    const auto stored = entry.find("value");
    if (stored == entry.end()) return false;
    if (typeName == "bool") {
        if (!stored->is_boolean()) return false;
        value = stored->get<bool>();
        return true;
    }
    if (typeName == "int") {
        // The JSON parser stores non-negative integers as unsigned, so 5 comes through here and -5
        // through the signed branch below. A number above LLONG_MAX is refused, as the cast could
        // not keep its value.
        if (stored->is_number_unsigned()) {
            const auto whole = stored->get<std::uint64_t>();
            if (whole > static_cast<std::uint64_t>(LLONG_MAX)) return false;
            value = static_cast<long long>(whole);
            return true;
        }
        if (!stored->is_number_integer()) return false;
        value = static_cast<long long>(stored->get<std::int64_t>());
        return true;
    }
    if (typeName == "float") {
        float number = 0.0f;
        if (!floatFromJson(*stored, number)) return false;
        value = number;
        return true;
    }
    return false;
}

// 0 on success, else the errno of the failure; ENOENT when there is no file.
int readAll(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    text.clear();
    char buffer[16384];
    for (;;) {
        // read() may return fewer bytes than asked for, so the loop runs until it returns 0, the
        // end of the file.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A signal interrupted the call before it read anything; this is no failure, so it is
            // tried again.
            if (errno == EINTR) continue;
            // Saved before close(), which may overwrite errno.
            const int error = errno;
            ::close(fd);
            // load() takes ENOENT to mean a first start, so a failure on a file that did open must
            // not be reported with that code.
            return error == ENOENT ? EIO : error;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return 0;
}

// A bare file name has an empty parent path, which cannot be listed as a directory; "." names the
// same folder.
fs::path folderOf(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

FileSettings::FileSettings() : FileSettings(defaultPath()) {}

FileSettings::FileSettings(std::string path) : path_(std::move(path)) {
    load();
}

std::string FileSettings::defaultPath() {
    // This variable names the whole file, not a folder, and is used as given. An empty value
    // counts as unset.
    if (const char* chosen = std::getenv("TIPLOW_SETTINGS"); chosen != nullptr && *chosen) {
        return chosen;
    }
    fs::path dataHome;
    // Relative values of XDG_DATA_HOME are invalid by the XDG rules and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        dataHome = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            const passwd* user = ::getpwuid(::getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        // With HOME=/home/me the result is /home/me/.local/share/TiplowSpaSalon/settings.json.
        // With no home found at all, `dataHome` stays empty and the path is relative to the
        // working directory.
        if (home != nullptr && *home != '\0') dataHome = fs::path(home) / ".local" / "share";
    }
    return (dataHome / "TiplowSpaSalon" / "settings.json").string();
}

// Keys are stored as string values inside an array, not as JSON member names, so a key that is not
// valid UTF-8 can go under "key_hex". Integer 5 under key n becomes {"key": "n", "type": "int",
// "value": 5}. The map is sorted by key, so equal settings encode to equal text.
std::string FileSettings::encode(const Values& values) {
    json entries = json::array();
    for (const auto& [key, value] : values) {
        json entry = json::object();
        putText(entry, "key", key);
        entry["type"] = typeName(value);
        // The case numbers follow the order of the alternatives in Value, as typeName does;
        // reordering the variant means changing both.
        switch (value.index()) {
            case 0:
                entry["value"] = std::get<bool>(value);
                break;
            case 1:
                entry["value"] = std::get<long long>(value);
                break;
            case 2:
                entry["value"] = floatToJson(std::get<float>(value));
                break;
            default:
                putText(entry, "value", std::get<std::string>(value));
                break;
        }
        entries.push_back(std::move(entry));
    }
    const json root = {{"format", "tiplow-settings"},
                       {"version", kFormatVersion},
                       {"entries", std::move(entries)}};
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// False means the text as a whole is unusable, and load() then sets the file aside. A single bad
// entry only raises `skipped`, and the rest still load.
bool FileSettings::decode(const std::string& text, Values& values, int& skipped) {
    values.clear();
    skipped = 0;
    // The last argument turns exceptions off; a syntax error gives a discarded value, tested next.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return false;
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || *version != kFormatVersion) {
        return false;
    }
    const auto entries = root.find("entries");
    if (entries == root.end() || !entries->is_array()) return false;
    for (const json& entry : *entries) {
        std::string key;
        Value value;
        if (readEntry(entry, key, value)) {
            // When a key appears twice, the later entry wins.
            values.insert_or_assign(std::move(key), std::move(value));
        } else {
            ++skipped;
        }
    }
    return true;
}

void FileSettings::load() {
    removeLeftoverTemporaries();
    std::string text;
    const int error = readAll(path_, text);
    // ENOTDIR means that a folder on the path is really a file. The store stays empty and not
    // dirty, so flush() writes nothing until a setting changes.
    if (error == ENOENT || error == ENOTDIR) return;  // first start
    Values values;
    int skipped = 0;
    if (error != 0 || !decode(text, values, skipped)) {
        // Moves the file out of the way, so that the next flush() does not replace what it held.
        setAside();
        return;
    }
    if (skipped > 0) {
        logf("settings: skipped %d unreadable entries of %s", skipped, path_.c_str());
    }
    replaceAll(std::move(values));
}

void FileSettings::setAside() {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = path_ + ".corrupt-" + std::to_string(n);
        // rename() would silently replace an existing target, so taken numbers are passed over.
        // symlink_status does not follow links, so a dangling link counts as taken too.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            logf("settings: %s is unreadable or corrupt; kept as %s, starting empty", path_.c_str(),
                 aside.c_str());
            return;
        }
        break;
    }
    logf("settings: %s is unreadable or corrupt and could not be kept aside (%s); starting empty",
         path_.c_str(), std::strerror(errno));
}

// A kill during flush leaves its temporary file behind; nobody else will ever rename it.
void FileSettings::removeLeftoverTemporaries() const {
    // Must match the template that writeAtomically passes to mkstemp.
    const std::string prefix = fs::path(path_).filename().string() + ".tmp-";
    std::error_code ec;
    fs::directory_iterator it(folderOf(path_), ec);
    // A missing folder sets `ec` at once and the loop never runs; an error while advancing ends
    // it. Removal uses its own error code, so one file that cannot be deleted does not stop the
    // rest.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

bool FileSettings::writeAtomically(const std::string& text) const {
    const fs::path folder = folderOf(path_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        logf("settings: cannot create the folder of %s: %s", path_.c_str(), ec.message().c_str());
        return false;
    }
    // The temporary lies in the same folder as the target, because a rename can replace a file in
    // one step only within one file system.
    std::string temporary = path_ + ".tmp-XXXXXX";
    // mkstemp overwrites the X characters in place, so from here on `temporary` holds the real
    // name.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        logf("settings: cannot write %s: %s", path_.c_str(), std::strerror(errno));
        return false;
    }
    if (!commitDurably(fd, temporary, path_, text.data(), text.size())) {
        logf("settings: cannot write %s: %s", path_.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void FileSettings::flush() {
    if (!dirty()) return;
    // The dirty mark is cleared only after a successful write, so after a failure the next flush()
    // tries again with the values current by then.
    if (writeAtomically(encode(values()))) markClean();
}

}  // namespace tiplow
