// The desktop's and the runner's photo store: one PNG file per photo, written durably.
#include "engine/overlay/LookStore.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/DurableFile.h"
#include "engine/core/Log.h"
#include "engine/core/Texture.h"
#include "engine/overlay/LookBook.h"

namespace tiplow {
namespace {

namespace fs = std::filesystem;

// Keeps each photo as a file in one folder, using LookBook's fileName() and parseFileName() as the
// only link between number and file. A write encodes the pixels, fills a temporary file named
// after the process id and commits it to its final name. list() gathers the numbers and also
// clears temporaries whose writer is gone. Nothing is cached, so changes made to the folder by
// others show at the next call.
constexpr const char* kTemporaryPrefix = ".look-";

bool writeDurably(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    // The error is not looked at: without a folder the open below fails and reports it.
    fs::create_directories(folder, ec);
    const std::string target = (fs::path(folder) / name).string();
    // The process id keeps two running games from writing into the same temporary, and lets
    // writeGoingOn() find the writer.
    const std::string temporary =
        (fs::path(folder) / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + ".tmp")).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0 && commitDurably(fd, temporary, target, bytes.data(), bytes.size());
}

// A temporary file of a write still going on in another running game (".look-<pid>.tmp"):
// the book lists its folder at each opening, and must not pull a file from under a write.
bool writeGoingOn(const std::string& name) {
    const std::size_t prefix = std::strlen(kTemporaryPrefix);
    long pid = 0;
    std::size_t i = prefix;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 1000000000; ++i) pid = pid * 10 + (name[i] - '0');
    // ".look-123.tmp" yields 123. Our own id counts as a leftover, which requires that list() does
    // not run during a write() of this same process.
    if (i == prefix || name.compare(i, std::string::npos, ".tmp") != 0 || pid <= 0 || pid == long(::getpid()))
        return false;
    // Signal 0 delivers nothing and only tests that the process exists. EPERM means that it does,
    // but belongs to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::vector<std::uint64_t> FolderLookStore::list() {
    std::error_code ec;
    std::vector<std::uint64_t> numbers;
    // The error_code forms do not throw on a file system error, so a folder that does not exist
    // yet gives an empty list.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::uint64_t number = 0;
        if (name.rfind(kTemporaryPrefix, 0) == 0) {
            // A write that a kill cut short; its photo was never kept.
            if (writeGoingOn(name)) continue;
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        } else if (LookBook::parseFileName(name, number)) {
            numbers.push_back(number);
        }
    }
    // Directory order is unspecified, while the book relies on ascending numbers to find the
    // newest.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool FolderLookStore::read(std::uint64_t number, std::vector<std::uint8_t>& png) {
    return readFileBytes((fs::path(folder_) / LookBook::fileName(number)).string(), png);
}

bool FolderLookStore::write(std::uint64_t& number, int width, int height, const std::vector<std::uint8_t>& rgba) {
    const std::vector<std::uint8_t> png = LookBook::encodePng(width, height, rgba);
    // Empty bytes mean that the encoding failed; no file is touched then.
    if (png.empty() || !writeDurably(folder_, LookBook::fileName(number), png)) {
        logf("look-book: the photo could not be kept in \"%s\" (%s)", folder_.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void FolderLookStore::remove(std::uint64_t number) {
    // A failure is ignored: the file stays and is listed again later.
    std::error_code ec;
    fs::remove(fs::path(folder_) / LookBook::fileName(number), ec);
}

bool FolderLookStore::removeAll() {
    bool ok = true;
    std::error_code ec;
    // Collected first and removed afterwards, because it is unspecified whether a running
    // directory iteration notices removals.
    std::vector<fs::path> ours;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::uint64_t number = 0;
        if (LookBook::parseFileName(it->path().filename().string(), number)) ours.push_back(it->path());
    }
    for (const fs::path& p : ours) {
        std::error_code removeError;
        // remove() also returns false for a file that is already gone; only a real error counts as
        // a failure.
        if (!fs::remove(p, removeError) && removeError) ok = false;
    }
    syncFolder(folder_);
    return ok;
}

}  // namespace tiplow
