// Settings kept in one JSON file (desktop and headless), replaced atomically on each flush.
#pragma once

#include <string>

#include "engine/storage/MemorySettings.h"

namespace tiplow {

// Loads the file on construction; flush() writes a temporary file in the same folder, syncs
// it and renames it over the old one, so a crash at any moment leaves the old or the new
// contents. A file that cannot be read back is logged, kept aside as "<file>.corrupt-<n>" and
// the settings start empty. Flushing without a change since the last one touches nothing.
class FileSettings final : public MemorySettings {
public:
    // Uses defaultPath().
    FileSettings();
    explicit FileSettings(std::string path);

    // $TIPLOW_SETTINGS if set; else "TiplowSpaSalon/settings.json" under $XDG_DATA_HOME
    // (when absolute), else under ~/.local/share.
    [[nodiscard]] static std::string defaultPath();

    [[nodiscard]] const std::string& path() const { return path_; }

    // Failures (read-only folder, full disk) are logged; the values stay and a later flush
    // tries again.
    void flush() override;

    // The file's text for a set of values, and back; exposed for tests and tools. decode()
    // returns false when the text is not a settings file; entries it cannot read are skipped
    // and counted in `skipped`.
    [[nodiscard]] static std::string encode(const Values& values);
    [[nodiscard]] static bool decode(const std::string& text, Values& values, int& skipped);

private:
    void load();
    void setAside();
    void removeLeftoverTemporaries() const;
    [[nodiscard]] bool writeAtomically(const std::string& text) const;

    std::string path_;
};

}  // namespace tiplow
