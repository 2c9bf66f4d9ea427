// Decoded images and the cache that loads each file once, by name.
#include "engine/core/Texture.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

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
      placeholder_(placeholder) {}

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
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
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
    if (path.empty() || !readFileBytes(path, bytes)) {
        logf("Texture: image \"%s\" not found, using a placeholder", fileName.c_str());
    } else if (!(texture = Texture::decodePng(fileName, bytes.data(), bytes.size()))) {
        logf("Texture: image \"%s\" could not be decoded (%s), using a placeholder",
             fileName.c_str(), stbi_failure_reason());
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

bool TextureCache::contains(const std::string& fileName) const {
    return cache_.count(fileName) != 0;
}

}  // namespace tiplow
