// Decoded images and the cache that loads each file once, by name.
#include "engine/core/Texture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/TextureDecoder.h"
#include "engine/core/TextureHalving.h"

namespace {

// stb_image can read bytes of its own buffers that a damaged file never filled (found by
// fuzzing: the same file decoded to different pixels from one run to the next). Buffers that
// start zeroed make such a file decode the same every time and keep old heap contents out of
// a picture.
void* zeroedRealloc(void* p, std::size_t oldSize, std::size_t newSize) {
    void* q = std::realloc(p, newSize);
    if (q && newSize > oldSize) std::memset(static_cast<char*>(q) + oldSize, 0, newSize - oldSize);
    return q;
}

}  // namespace

#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC_SIZED(p, oldSize, newSize) zeroedRealloc(p, oldSize, newSize)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace tiplow {

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba,
                 bool placeholder)
    : name_(std::move(name)),
      width_(width),
      height_(height),
      rgba_(std::move(rgba)),
      placeholder_(placeholder),
      visible_{{0, 0, width, height}},
      box_{0, 0, width, height} {}

Texture::~Texture() = default;

namespace {

bool withinPngLimits(const std::uint8_t* data, std::size_t size);

std::vector<std::uint8_t> crop(const std::uint8_t* rgba, int width, const TexelRect& box) {
    std::vector<std::uint8_t> out(box.area() * 4);
    const std::size_t row = std::size_t(box.w) * 4;
    for (int y = 0; y < box.h; ++y)
        std::memcpy(&out[std::size_t(y) * row],
                    &rgba[(std::size_t(box.y + y) * std::size_t(width) + std::size_t(box.x)) * 4], row);
    return out;
}

bool overlap(const TexelRect& a, const TexelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

bool Texture::trimTo(std::vector<TexelRect> rects, std::vector<TexelSlant> slants) {
    constexpr std::size_t kMaxRects = 64;
    if (rects.size() > kMaxRects || (!slants.empty() && slants.size() != rects.size())) return false;
    for (std::size_t i = 0; i < slants.size(); ++i) {
        const TexelSlant& s = slants[i];
        const int x0 = rects[i].x, x1 = rects[i].x + rects[i].w;
        const bool inside = s.leftTop >= x0 && s.leftBottom >= x0 && s.rightTop <= x1 && s.rightBottom <= x1;
        if (!inside || s.leftTop > s.rightTop || s.leftBottom > s.rightBottom ||
            std::min(s.leftTop, s.leftBottom) != x0 || std::max(s.rightTop, s.rightBottom) != x1)
            return false;
    }
    TexelRect box;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const TexelRect& r = rects[i];
        if (r.empty() || r.x < 0 || r.y < 0 || r.x > width_ - r.w || r.y > height_ - r.h) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (overlap(r, rects[j])) return false;
        if (i == 0) {
            box = r;
        } else {
            const int x1 = std::max(box.x + box.w, r.x + r.w), y1 = std::max(box.y + box.h, r.y + r.h);
            box.x = std::min(box.x, r.x);
            box.y = std::min(box.y, r.y);
            box.w = x1 - box.x;
            box.h = y1 - box.y;
        }
    }
    // Boxes nest: a box inside the current one, in the image's own coordinates.
    TexelRect inner{box.x - box_.x, box.y - box_.y, box.w, box.h};
    if (!rects.empty() && (inner.x < 0 || inner.y < 0 || inner.x + inner.w > box_.w || inner.y + inner.h > box_.h))
        return false;
    // Pixels not read yet are cropped to the new box when they are.
    decoding_.reset();
    if (!released_) {
        if (rgba_.size() != box_.area() * 4) return false;
        rgba_ = rects.empty() ? std::vector<std::uint8_t>() : crop(rgba_.data(), box_.w, inner);
    }
    box_ = box;
    visible_ = std::move(rects);
    slants_ = std::move(slants);
    return true;
}

bool Texture::decodeStep(int rows) const {
    if (!released_) return true;
    if (!decoding_) {
        std::vector<std::uint8_t> bytes;
        if (box_.empty() || !readFileBytes(source_, bytes)) {
            static_cast<void>(pixels());
            return true;
        }
        decoding_ = std::make_unique<TextureDecoder>(std::move(bytes), width_, height_, box_);
    }
    const TextureDecoder::Status status = decoding_->step(rows);
    if (status == TextureDecoder::Status::Working) return false;
    if (status == TextureDecoder::Status::Done) {
        rgba_ = decoding_->takeTexels();
        released_ = false;
    }
    // What the decoder leaves (an unusual or damaged file) stb decodes whole, with its verdict.
    decoding_.reset();
    static_cast<void>(pixels());
    return true;
}

const std::vector<std::uint8_t>& Texture::pixels() const {
    if (!released_) return rgba_;
    if (halvedFrom_) {
        rgba_ = halvedFrom_->halvedTexels(box_);
        released_ = false;
        return rgba_;
    }
    if (decoding_) {
        while (decoding_->status() == TextureDecoder::Status::Working) decoding_->step(1 << 20);
        const bool done = decoding_->status() == TextureDecoder::Status::Done;
        if (done) rgba_ = decoding_->takeTexels();
        decoding_.reset();
        if (done) {
            released_ = false;
            return rgba_;
        }
    }
    released_ = false;
    // Read from the file it came from (first use, or after being let go); should that fail, the
    // picture is transparent rather than wrong. Our decoder first (the one decoding ahead, so a
    // picture is the same whichever way it came), stb for the files it leaves.
    std::vector<std::uint8_t> bytes;
    if (!box_.empty() && readFileBytes(source_, bytes)) {
        TextureDecoder decoder(std::move(bytes), width_, height_, box_);
        if (decoder.step(height_) == TextureDecoder::Status::Done) {
            rgba_ = decoder.takeTexels();
            return rgba_;
        }
        bytes.clear();
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = nullptr;
    if (readFileBytes(source_, bytes) && bytes.size() >= 8 && bytes.size() < 0x7fffffff &&
        withinPngLimits(bytes.data(), bytes.size()))
        decoded = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (decoded && w == width_ && h == height_) {
        // Straight from stb's buffer into the kept box: one copy of the texels, not two.
        rgba_ = crop(decoded, w, box_);
    } else {
        logf("Texture: image \"%s\" could not be decoded from %s; drawn transparent", name_.c_str(),
             source_.c_str());
        rgba_.assign(box_.area() * 4, 0);
    }
    if (decoded) stbi_image_free(decoded);
    return rgba_;
}

RefPtr<Texture> Texture::fromFile(std::string name, std::string path, int width, int height) {
    RefPtr<Texture> t = makeRef<Texture>(std::move(name), width, height, std::vector<std::uint8_t>());
    t->source_ = std::move(path);
    t->released_ = true;
    return t;
}

std::vector<std::uint8_t> Texture::takePixels() const {
    if (!canReadAgain()) return pixels();
    static_cast<void>(pixels());  // decoded now if it was not yet
    std::vector<std::uint8_t> out;
    out.swap(rgba_);
    released_ = true;
    return out;
}

bool Texture::releasePixels() const {
    decoding_.reset();
    if (!canReadAgain() || released_) return canReadAgain();
    std::vector<std::uint8_t>().swap(rgba_);
    released_ = true;
    return true;
}

const Texture& Texture::halved() const {
    if (width_ <= 1 && height_ <= 1) return *this;
    if (!halved_) {
        RefPtr<Texture> half = makeRef<Texture>(name_ + " (halved)", halvedSide(width_), halvedSide(height_),
                                                std::vector<std::uint8_t>(), placeholder_);
        half->box_ = halvedBox(box_, width_, height_);
        // One rectangle, the box: what lies outside the image's rectangles inside it is
        // transparent, and art this small costs few pixels either way.
        half->visible_.clear();
        if (!half->box_.empty()) half->visible_.push_back(half->box_);
        half->halvedFrom_ = this;
        half->released_ = true;
        halved_ = std::move(half);
    }
    return *halved_;
}

std::vector<std::uint8_t> Texture::halvedTexels(const TexelRect& outBox) const {
    // Pixels this texture had let go (the GPU holds them) are let go again once halved; a
    // decode under way ahead of the first draw is kept.
    const bool keep = !released_ || decoding_;
    std::vector<std::uint8_t> out = halveTexels(pixels().data(), width_, height_, box_, outBox);
    if (!keep) releasePixels();
    return out;
}

namespace {

// Far above any picture of the game (the canvas is 768 x 1024), far below what a phone can
// hold decoded: 64 MiB of RGBA.
constexpr std::uint32_t kMaxPngSide = 8192;
constexpr std::uint64_t kMaxPngPixels = 4096ull * 4096ull;

std::uint32_t readBe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// stb_image trusts the file's own numbers for its allocations: it grows its buffer to the
// length a chunk claims before reading it, and reserves width x height x channels from the
// header alone. So a few hundred bytes could make it ask for gigabytes. This walks the chunks
// first and refuses lengths past the end of the data and sizes past the limits above. It also
// refuses an empty first image-data chunk, which stb copies into its not yet allocated buffer
// (a null pointer to memcpy); no encoder writes one. Data ending before the end chunk is
// refused as well.
bool withinPngLimits(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kSignature = 8;
    constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
    std::size_t at = kSignature;
    bool imageData = false;
    while (size - at >= kChunkOverhead) {
        const std::uint32_t length = readBe32(data + at);
        if (length > size - at - kChunkOverhead) return false;
        const std::uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (length == 0 && !imageData) return false;
            imageData = true;
        }
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 8) {
            const std::uint32_t width = readBe32(type + 4);
            const std::uint32_t height = readBe32(type + 8);
            if (width > kMaxPngSide || height > kMaxPngSide ||
                std::uint64_t(width) * height > kMaxPngPixels) {
                return false;
            }
        }
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += kChunkOverhead + length;
    }
    // stb needs the end chunk to finish an image, so nothing decodable is lost here; a chunk
    // cut short would reach stb's copy above with its length and type but not its CRC.
    return false;
}

}  // namespace

RefPtr<Texture> Texture::decodePng(const std::string& name, const std::uint8_t* data,
                                   std::size_t size) {
    if (size < 8 || size > 0x7fffffff) return nullptr;
    if (!withinPngLimits(data, size)) {
        stbi__err("limits", "chunk past the end of the file, or picture too large");
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!pixels) return nullptr;
    std::vector<std::uint8_t> rgba(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(pixels);
    return makeRef<Texture>(name, w, h, std::move(rgba));
}

bool readVisibleRects(const std::uint8_t* data, std::size_t size, int width, int height,
                      std::vector<TexelRect>& rects, std::vector<TexelSlant>* slants) {
    constexpr std::size_t kSignature = 8, kChunkOverhead = 12;
    if (!data || size < kSignature) return false;
    std::size_t at = kSignature;
    while (size - at >= kChunkOverhead) {
        const std::uint32_t length = readBe32(data + at);
        if (length > size - at - kChunkOverhead) return false;
        const std::uint8_t* type = data + at + 4;
        const std::uint8_t* body = type + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return false;
        if (std::memcmp(type, "opAq", 4) == 0) {
            // Version 1: a count, then x, y, w, h as 16-bit numbers for each rectangle. Version 2:
            // a count, then for each trapezoid y and h as 16-bit numbers and the x of the left
            // side's top and bottom ends and of the right side's as 8-bit ones.
            if (length < 2 || (body[0] != 1 && body[0] != 2)) return false;
            const bool trapezoids = body[0] == 2;
            constexpr std::size_t each = 8;
            if (length != 2u + each * body[1]) return false;
            rects.clear();
            if (slants) slants->clear();
            for (std::size_t i = 0; i < body[1]; ++i) {
                const std::uint8_t* r = body + 2 + i * each;
                auto u16 = [&](int k) { return int(r[k * 2]) << 8 | int(r[k * 2 + 1]); };
                TexelRect t{u16(0), u16(1), u16(2), u16(3)};
                if (trapezoids) {
                    const TexelSlant s{r[4], r[5], r[6], r[7]};
                    if (s.leftTop > s.rightTop || s.leftBottom > s.rightBottom) return false;
                    t = {std::min(s.leftTop, s.leftBottom), u16(0), 0, u16(1)};
                    t.w = std::max(s.rightTop, s.rightBottom) - t.x;
                    if (slants) slants->push_back(s);
                }
                if (t.empty() || t.x + t.w > width || t.y + t.h > height) return false;
                rects.push_back(t);
            }
            return true;
        }
        at += kChunkOverhead + length;
    }
    return false;
}

RefPtr<Texture> Texture::makePlaceholder(const std::string& name) {
    constexpr int kSide = 32;
    std::vector<std::uint8_t> rgba(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
            std::uint8_t* p = &rgba[std::size_t(y * kSide + x) * 4];
            p[0] = 255;
            p[1] = magenta ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    return makeRef<Texture>(name, kSide, kSide, std::move(rgba), true);
}

bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    // C's streams read a known size in one call; the C++ stream went through its small buffer,
    // which in the browser is one call into the page per few kilobytes.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    out.clear();
    bool ok = true;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            out.resize(std::size_t(size));
            ok = std::fread(out.data(), 1, out.size(), file) == out.size();
        }
    }
    // Whatever follows (a file that grew, or a stream with no size) is read on to its end.
    std::uint8_t block[16384];
    for (std::size_t n; ok && (n = std::fread(block, 1, sizeof block, file)) > 0;)
        out.insert(out.end(), block, block + n);
    ok = ok && !std::ferror(file);
    std::fclose(file);
    return ok;
}

std::string TextureCache::resolve(const std::string& fileName) const {
    // File names come from the game's own tables, but never let one climb out of the folders.
    if (fileName.empty() || fileName.find("..") != std::string::npos || fileName[0] == '/')
        return "";
    for (const std::string& folder : searchPaths_) {
        std::string path = folder.empty() ? fileName : folder + "/" + fileName;
        if (std::ifstream(path, std::ios::binary)) return path;
    }
    return "";
}

RefPtr<Texture> TextureCache::get(const std::string& fileName) {
    if (auto it = cache_.find(fileName); it != cache_.end()) return it->second;

    RefPtr<Texture> texture;
    const std::string path = resolve(fileName);
    std::vector<std::uint8_t> bytes;
    int w = 0, h = 0, channels = 0;
    if (path.empty() || !readFileBytes(path, bytes)) {
        logf("Texture: image \"%s\" not found, using a placeholder", fileName.c_str());
    } else if (bytes.size() < 8 || bytes.size() > 0x7fffffff || !withinPngLimits(bytes.data(), bytes.size())) {
        logf("Texture: image \"%s\" could not be decoded (not a PNG, cut short, or too large), using a "
             "placeholder", fileName.c_str());
    } else if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels)) {
        logf("Texture: image \"%s\" could not be decoded (%s), using a placeholder",
             fileName.c_str(), stbi_failure_reason());
    } else {
        // Decoded when first drawn: the size and the visible rectangles come from the header,
        // and an image that is loaded but never drawn costs no pixels.
        texture = Texture::fromFile(fileName, path, w, h);
    }
    if (texture) {
        std::vector<TexelRect> rects;
        std::vector<TexelSlant> slants;
        if (readVisibleRects(bytes.data(), bytes.size(), texture->width(), texture->height(), rects, &slants) &&
            !texture->trimTo(std::move(rects), std::move(slants)))
            logf("Texture: image \"%s\" marks visible rectangles that do not fit it; drawn whole",
                 fileName.c_str());
    }
    if (!texture) texture = Texture::makePlaceholder(fileName);
    cache_[fileName] = texture;
    return texture;
}

RefPtr<Texture> TextureCache::addPng(const std::string& name, const std::vector<std::uint8_t>& png) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    RefPtr<Texture> texture = Texture::decodePng(name, png.data(), png.size());
    if (!texture) {
        logf("Texture: embedded image \"%s\" could not be decoded, using a placeholder",
             name.c_str());
        texture = Texture::makePlaceholder(name);
    }
    cache_[name] = texture;
    return texture;
}

void TextureCache::decodeAhead(const std::string& fileName) {
    // Loaded when its turn comes, inside the time given: reading a header costs a little too.
    if (std::find(ahead_.begin(), ahead_.end(), fileName) == ahead_.end()) ahead_.push_back(fileName);
}

bool TextureCache::decodeQueued(const std::function<bool()>& moreTime) {
    // A slice of a few rows: a large picture's row is a few microseconds.
    constexpr int kRowsPerSlice = 16;
    auto held = [&](const std::string& name) {
        const auto it = cache_.find(name);
        return it != cache_.end() && it->second->referenceCount() > 1;
    };
    for (;;) {
        // Drop what is done: decoded, or drawn meanwhile (on the GPU).
        ahead_.erase(std::remove_if(ahead_.begin(), ahead_.end(), [&](const std::string& name) {
                         const auto it = cache_.find(name);
                         return it != cache_.end() && (it->second->pixelsResident() || it->second->rendererData);
                     }), ahead_.end());
        if (ahead_.empty()) return true;
        const auto next = std::find_if(ahead_.begin(), ahead_.end(), held);
        if (!moreTime()) return next == ahead_.end();
        const std::string name = next != ahead_.end() ? *next : ahead_.front();
        if (get(name)->decodeStep(kRowsPerSlice)) {
            decoded_.push_back(name);
            ahead_.erase(std::find(ahead_.begin(), ahead_.end(), name));
            return std::find_if(ahead_.begin(), ahead_.end(), held) == ahead_.end();
        }
    }
}

RefPtr<Texture> TextureCache::takeDecodedAhead() {
    auto waiting = [&](const std::string& name) {
        const auto it = cache_.find(name);
        return it != cache_.end() && it->second->pixelsResident() && !it->second->rendererData;
    };
    decoded_.erase(std::remove_if(decoded_.begin(), decoded_.end(), [&](const std::string& n) { return !waiting(n); }),
                   decoded_.end());
    if (decoded_.empty()) return nullptr;
    auto next = std::find_if(decoded_.begin(), decoded_.end(),
                             [&](const std::string& n) { return cache_.find(n)->second->referenceCount() > 1; });
    if (next == decoded_.end()) next = decoded_.begin();
    RefPtr<Texture> texture = cache_.find(*next)->second;
    decoded_.erase(next);
    return texture;
}

bool TextureCache::heldWaiting() const {
    auto held = [&](const std::string& name) {
        const auto it = cache_.find(name);
        return it != cache_.end() && it->second->referenceCount() > 1 && !it->second->rendererData;
    };
    return std::any_of(ahead_.begin(), ahead_.end(), held) || std::any_of(decoded_.begin(), decoded_.end(), held);
}

std::size_t TextureCache::residentBytes() const {
    std::size_t n = 0;
    for (const auto& [name, texture] : cache_) n += texture->residentBytes();
    return n;
}

std::size_t TextureCache::wholeBytes() const {
    std::size_t n = 0;
    for (const auto& [name, texture] : cache_) n += std::size_t(texture->width()) * std::size_t(texture->height()) * 4;
    return n;
}

bool TextureCache::contains(const std::string& fileName) const {
    return cache_.count(fileName) != 0;
}

}  // namespace tiplow
