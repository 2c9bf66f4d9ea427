// The look-book's photo files: naming, durable writes, a reader that skips what it cannot use.
#include "engine/overlay/LookBook.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Texture.h"

#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace tiplow {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "look-";
constexpr const char* kSuffix = ".png";
constexpr const char* kTemporaryPrefix = ".look-";
constexpr std::size_t kDigits = 8;

bool writeAll(int fd, const std::uint8_t* data, std::size_t left) {
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= std::size_t(written);
    }
    return true;
}

// Without it a rename can be lost in a power cut even though the file's data was synced.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

LookBook::LookBook(std::string folder, std::size_t capacity)
    : folder_(std::move(folder)), capacity_(capacity > 0 ? capacity : 1) {}

std::string LookBook::fileName(std::uint64_t number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*llu", int(kDigits), static_cast<unsigned long long>(number));
    return std::string(kPrefix) + digits + kSuffix;
}

bool LookBook::parseFileName(const std::string& name, std::uint64_t& number) {
    const std::size_t prefix = std::strlen(kPrefix), suffix = std::strlen(kSuffix);
    if (name.size() != prefix + kDigits + suffix || name.compare(0, prefix, kPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return false;
    number = 0;
    for (std::size_t i = prefix; i < prefix + kDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        number = number * 10 + std::uint64_t(name[i] - '0');
    }
    return number > 0;
}

std::vector<std::uint8_t> LookBook::encodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out;
    if (width < 1 || height < 1 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) return out;
    auto append = [](void* ctx, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(ctx)->insert(static_cast<std::vector<std::uint8_t>*>(ctx)->end(),
                                                             bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4)) out.clear();
    return out;
}

namespace {

// Our photo files of the folder, oldest first; leftover temporaries are removed on the way.
std::vector<std::pair<std::uint64_t, fs::path>> listPhotos(const std::string& folder, std::uint64_t& next) {
    std::error_code ec;
    std::vector<std::pair<std::uint64_t, fs::path>> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::uint64_t number = 0;
        if (name.rfind(kTemporaryPrefix, 0) == 0) {
            // A write that a kill cut short; its photo was never kept.
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        } else if (LookBook::parseFileName(name, number)) {
            files.emplace_back(number, it->path());
            next = std::max(next, number + 1);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

void LookBook::scan() {
    if (folder_.empty()) return;
    photos_.clear();
    next_ = 1;
    loaded_ = false;
    const auto files = listPhotos(folder_, next_);
    const std::size_t first = files.size() > capacity_ ? files.size() - capacity_ : 0;
    for (std::size_t i = first; i < files.size(); ++i) photos_.push_back({0, 0, {}, files[i].first});
}

void LookBook::load() {
    loaded_ = true;
    if (folder_.empty()) return;
    photos_.clear();
    next_ = 1;
    const auto files = listPhotos(folder_, next_);
    // Only the newest are read: the rest would be dropped at once anyway.
    const std::size_t first = files.size() > capacity_ ? files.size() - capacity_ : 0;
    for (std::size_t i = first; i < files.size(); ++i) {
        std::vector<std::uint8_t> bytes;
        const std::string path = files[i].second.string();
        RefPtr<Texture> image;
        if (readFileBytes(path, bytes)) image = Texture::decodePng(path, bytes.data(), bytes.size());
        if (!image) {
            logf("look-book: skipping \"%s\": not a readable photo", path.c_str());
            continue;
        }
        photos_.push_back({image->width(), image->height(), image->pixels(), files[i].first});
    }
}

bool LookBook::writeDurably(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const std::string target = (fs::path(folder_) / name).string();
    const std::string temporary =
        (fs::path(folder_) / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + ".tmp")).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder_);
    return true;
}

bool LookBook::add(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width < 1 || height < 1 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) return false;
    const std::uint64_t number = next_;
    if (!folder_.empty()) {
        const std::vector<std::uint8_t> png = encodePng(width, height, rgba);
        if (png.empty() || !writeDurably(fileName(number), png)) {
            logf("look-book: the photo could not be kept in \"%s\" (%s)", folder_.c_str(), std::strerror(errno));
            return false;
        }
    }
    ++next_;
    photos_.push_back({width, height, std::move(rgba), number});
    while (photos_.size() > capacity_) {
        if (!folder_.empty()) {
            std::error_code ec;
            fs::remove(fs::path(folder_) / fileName(photos_.front().number), ec);
        }
        photos_.erase(photos_.begin());
    }
    return true;
}

bool LookBook::removeAll() {
    bool ok = true;
    if (!folder_.empty()) {
        std::error_code ec;
        std::vector<fs::path> ours;
        for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            std::uint64_t number = 0;
            if (parseFileName(it->path().filename().string(), number)) ours.push_back(it->path());
        }
        for (const fs::path& p : ours) {
            std::error_code removeError;
            if (!fs::remove(p, removeError) && removeError) ok = false;
        }
        syncFolder(folder_);
    }
    photos_.clear();
    return ok;
}

}  // namespace tiplow
