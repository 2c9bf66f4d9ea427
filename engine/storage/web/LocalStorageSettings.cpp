// Settings kept in the browser's localStorage: load on start, write the whole set on flush.
#include "engine/storage/web/LocalStorageSettings.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

#include "engine/core/Log.h"
#include "engine/storage/file/FileSettings.h"

namespace {

// Returns a malloc'ed copy of the item (freed by the caller), or null when it is absent or
// storage is unavailable.
EM_JS(char*, tiplowStorageRead, (const char* item), {
    try {
        const text = window.localStorage.getItem(UTF8ToString(item));
        if (text === null) return 0;
        const size = lengthBytesUTF8(text) + 1;
        const copy = _malloc(size);
        stringToUTF8(text, copy, size);
        return copy;
    } catch (e) {
        return 0;
    }
});

// 1 when stored; 0 when the browser refused (quota, storage disabled).
EM_JS(int, tiplowStorageWrite, (const char* item, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(item), UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

namespace tiplow {

LocalStorageSettings::LocalStorageSettings(std::string item) : item_(std::move(item)) {
    char* raw = tiplowStorageRead(item_.c_str());
    if (raw == nullptr) return;  // first start
    const std::string text(raw);
    std::free(raw);
    Values values;
    int skipped = 0;
    if (!FileSettings::decode(text, values, skipped)) {
        const std::string aside = item_ + ".corrupt";
        tiplowStorageWrite(aside.c_str(), text.c_str());
        logf("settings: localStorage item %s is unreadable; kept as %s, starting empty",
             item_.c_str(), aside.c_str());
        return;
    }
    if (skipped > 0) logf("settings: skipped %d unreadable entries of %s", skipped, item_.c_str());
    replaceAll(std::move(values));
}

void LocalStorageSettings::flush() {
    if (!dirty()) return;
    if (tiplowStorageWrite(item_.c_str(), FileSettings::encode(values()).c_str())) {
        markClean();
        warned_ = false;
    } else if (!warned_) {
        warned_ = true;
        logf("settings: the browser refused to store %s; settings last until the page closes",
             item_.c_str());
    }
}

}  // namespace tiplow
