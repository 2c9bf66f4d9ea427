// The look-book's photos: naming, capacity, and a reader that skips what it cannot use.
#include "engine/overlay/LookBook.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Texture.h"

#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace tiplow {
namespace {

// Keeps photos in memory, oldest first, and mirrors them to an optional store, with a number as
// the link between a photo and its file. scan() rebuilds the list from the store's numbers without
// decoding, and takePixels() then decodes one photo at a time; load() decodes the newest ones at
// once. Both work out next_ from the full listing, so one of them has to run before add() when the
// store already holds photos: until then next_ is 1. Without a store the list in memory is all
// there is.
constexpr const char* kPrefix = "look-";
constexpr const char* kSuffix = ".png";
// The least width when writing a name, but the exact width when parsing one.
constexpr std::size_t kDigits = 8;

}  // namespace

// A null store is how the other methods recognise a book kept in memory only.
LookBook::LookBook(std::string folder, std::size_t capacity)
    : LookBook(folder.empty() ? nullptr : std::make_unique<FolderLookStore>(std::move(folder)), capacity) {}

// A capacity of 0 becomes 1; otherwise the trimming loop in add() would throw out the photo just
// taken.
LookBook::LookBook(std::unique_ptr<LookStore> store, std::size_t capacity)
    : store_(std::move(store)), capacity_(capacity > 0 ? capacity : 1) {}

std::string LookBook::fileName(std::uint64_t number) {
    char digits[32];
    // The star takes the width from an int argument, hence the cast. Number 7 gives
    // "look-00000007.png".
    std::snprintf(digits, sizeof digits, "%0*llu", int(kDigits), static_cast<unsigned long long>(number));
    return std::string(kPrefix) + digits + kSuffix;
}

bool LookBook::parseFileName(const std::string& name, std::uint64_t& number) {
    const std::size_t prefix = std::strlen(kPrefix), suffix = std::strlen(kSuffix);
    // The length (5 + 8 + 4 = 17) is tested first, so the subtraction in the suffix test cannot
    // wrap around on a short name.
    if (name.size() != prefix + kDigits + suffix || name.compare(0, prefix, kPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return false;
    // The output is overwritten even when a later digit fails, so callers may use it only after
    // true.
    number = 0;
    for (std::size_t i = prefix; i < prefix + kDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        number = number * 10 + std::uint64_t(name[i] - '0');
    }
    // Numbering starts at 1, so "look-00000000.png" is not ours.
    return number > 0;
}

std::vector<std::uint8_t> LookBook::encodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out;
    if (width < 1 || height < 1 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) return out;
    // Captures nothing, so that it converts to the plain function pointer stb expects; the target
    // vector travels through ctx.
    auto append = [](void* ctx, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(ctx)->insert(static_cast<std::vector<std::uint8_t>*>(ctx)->end(),
                                                             bytes, bytes + size);
    };
    // The last argument is the row stride in bytes. A failed encoding must not leave partial
    // bytes, since empty is the only sign of failure.
    if (!stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4)) out.clear();
    return out;
}

namespace {

// Past every photo of the store, readable or not: none is ever overwritten.
std::uint64_t after(const std::vector<std::uint64_t>& numbers) {
    // Gaps are not filled: photos 3 and 7 make the next one 8.
    return numbers.empty() ? 1 : *std::max_element(numbers.begin(), numbers.end()) + 1;
}

}  // namespace

void LookBook::scan() {
    if (!store_) return;
    // Set aside so that pixels already in memory survive the rebuild. Whatever the store no longer
    // lists is dropped with this vector.
    std::vector<Photo> known = std::move(photos_);
    photos_.clear();
    loaded_ = false;
    const std::vector<std::uint64_t> numbers = store_->list();
    next_ = after(numbers);
    // The numbers ascend, so skipping from the front leaves the newest: 65 photos with a capacity
    // of 60 start at index 5.
    const std::size_t first = numbers.size() > capacity_ ? numbers.size() - capacity_ : 0;
    for (std::size_t i = first; i < numbers.size(); ++i) {
        const auto kept = std::find_if(known.begin(), known.end(), [&](const Photo& p) { return p.number == numbers[i]; });
        photos_.push_back(kept != known.end() ? std::move(*kept) : Photo{0, 0, {}, numbers[i]});
        // Asked again at each scan, because a write still under way last time may have landed
        // since.
        photos_.back().stored = store_->landed(numbers[i]);
    }
}

bool LookBook::takePixels(std::size_t index, std::vector<std::uint8_t>& rgba) {
    if (index >= photos_.size()) return false;
    Photo& photo = photos_[index];
    if (photo.rgba.empty() && store_) {
        const std::string folder = store_->folder();
        const std::string name = folder.empty() ? fileName(photo.number) : folder + "/" + fileName(photo.number);
        std::vector<std::uint8_t> bytes;
        RefPtr<Texture> image;
        if (store_->read(photo.number, bytes)) image = Texture::decodePng(name, bytes.data(), bytes.size());
        if (!image) {
            logf("look-book: skipping \"%s\": not a readable photo", name.c_str());
            // This ends the life of the photo reference, so nothing may use it afterwards.
            photos_.erase(photos_.begin() + std::ptrdiff_t(index));
            return false;
        }
        // Only the size stays in the book. Its rgba remains empty, so the next call for this photo
        // decodes it again.
        photo.width = image->width();
        photo.height = image->height();
        rgba = image->pixels();
        return true;
    }
    // Reached only without a store, as the branch above returns either way; there is nothing to
    // decode from.
    if (photo.rgba.empty()) {
        photos_.erase(photos_.begin() + std::ptrdiff_t(index));
        return false;
    }
    // Pixels the store can give back are handed over; otherwise the book's copy may be the only
    // one, so the caller gets a duplicate.
    if (photo.stored) {
        rgba = std::move(photo.rgba);
        // A moved-from vector has no guaranteed content, and emptiness is what sends the next call
        // to the store.
        photo.rgba.clear();
    } else {
        rgba = photo.rgba;
    }
    return true;
}

void LookBook::load() {
    // Set before the store check, so a book in memory only counts as loaded too.
    loaded_ = true;
    if (!store_) return;
    // Photos taken since start-up are in memory already (a store that writes later may not
    // even have their bytes yet).
    std::vector<Photo> known = std::move(photos_);
    photos_.clear();
    const std::vector<std::uint64_t> numbers = store_->list();
    next_ = after(numbers);
    // Only the newest are read: the rest would be dropped at once anyway.
    const std::size_t first = numbers.size() > capacity_ ? numbers.size() - capacity_ : 0;
    const std::string folder = store_->folder();
    for (std::size_t i = first; i < numbers.size(); ++i) {
        // Matching the number is not enough: entries left by scan() have no pixels and still need
        // decoding.
        const auto kept = std::find_if(known.begin(), known.end(),
                                       [&](const Photo& p) { return p.number == numbers[i] && !p.rgba.empty(); });
        if (kept != known.end()) {
            photos_.push_back(std::move(*kept));
            photos_.back().stored = store_->landed(numbers[i]);
            continue;
        }
        const std::string name = folder.empty() ? fileName(numbers[i]) : folder + "/" + fileName(numbers[i]);
        std::vector<std::uint8_t> bytes;
        RefPtr<Texture> image;
        if (store_->read(numbers[i], bytes)) image = Texture::decodePng(name, bytes.data(), bytes.size());
        if (!image) {
            logf("look-book: skipping \"%s\": not a readable photo", name.c_str());
            continue;
        }
        photos_.push_back({image->width(), image->height(), image->pixels(), numbers[i], true});
    }
}

bool LookBook::add(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width < 1 || height < 1 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) return false;
    // A copy, because write() takes the number by reference and may raise it.
    std::uint64_t number = next_;
    // The store goes first, so a refusal leaves both the list and next_ untouched.
    if (store_ && !store_->write(number, width, height, rgba)) return false;
    // If next_ is 5 and the store raised the number to 9, the next photo gets 10.
    next_ = std::max(next_, number) + 1;
    // The stored flag stays false, so the pixels are held until a later scan() or load() finds the
    // photo landed.
    photos_.push_back({width, height, std::move(rgba), number});
    while (photos_.size() > capacity_) {
        if (store_) store_->remove(photos_.front().number);
        photos_.erase(photos_.begin());
    }
    return true;
}

std::size_t LookBook::dropLost() {
    if (!store_) return 0;
    const std::vector<std::uint64_t> lost = store_->takeLost();
    std::size_t dropped = 0;
    for (const std::uint64_t number : lost) {
        const auto it = std::find_if(photos_.begin(), photos_.end(), [&](const Photo& p) { return p.number == number; });
        // A lost photo may have left already through the capacity limit; it is not counted.
        if (it == photos_.end()) continue;
        photos_.erase(it);
        ++dropped;
    }
    return dropped;
}

bool LookBook::followStore() {
    // takeChanged() reports a change once, so a true answer has to be followed by the scan here.
    if (!store_ || !store_->takeChanged()) return false;
    scan();
    return true;
}

bool LookBook::removeAll() {
    const bool ok = store_ ? store_->removeAll() : true;
    // The list is emptied even after a failure; a file that could not be removed shows up again at
    // the next scan().
    photos_.clear();
    return ok;
}

}  // namespace tiplow
