// Decoded images and the cache that loads each file once, by name.
#include "engine/core/Texture.h"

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

RefPtr<Texture> Texture::decodePng(const std::string& name, const std::uint8_t* data,
                                   std::size_t size) {
    if (size == 0 || size > 0x7fffffff) return nullptr;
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
