// Decoded images and the cache that loads each file once, by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace tiplow {

// Pixels are RGBA, 8 bits a channel, straight (not premultiplied) alpha, top row first.
class Texture : public Ref {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba,
            bool placeholder = false);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] Size size() const { return {float(width_), float(height_)}; }
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return rgba_; }
    // True when the file was missing or broken and this is the stand-in.
    [[nodiscard]] bool isPlaceholder() const { return placeholder_; }

    // Opaque per-renderer data (a GPU texture handle); released with the texture.
    mutable std::shared_ptr<void> rendererData;

    // Decodes PNG bytes; null on failure.
    static RefPtr<Texture> decodePng(const std::string& name, const std::uint8_t* data,
                                     std::size_t size);
    // The visible stand-in for a missing image: a 32 x 32 magenta and white checker.
    static RefPtr<Texture> makePlaceholder(const std::string& name);

private:
    std::string name_;
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
    bool placeholder_;
};

class TextureCache {
public:
    // Folders searched in order; the first that has the file wins (a drop-in art folder goes
    // before the generated pack).
    void setSearchPaths(std::vector<std::string> folders) { searchPaths_ = std::move(folders); }
    [[nodiscard]] const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // The texture for an image file name, loaded on first use. Never null: a missing or
    // undecodable file logs one line naming it and yields the placeholder.
    RefPtr<Texture> get(const std::string& fileName);

    // Adds a texture decoded from PNG bytes under a name (an embedded particle image).
    RefPtr<Texture> addPng(const std::string& name, const std::vector<std::uint8_t>& png);

    // Full path of a file in the search folders, or "" when none has it.
    [[nodiscard]] std::string resolve(const std::string& fileName) const;

    [[nodiscard]] bool contains(const std::string& fileName) const;
    [[nodiscard]] std::size_t count() const { return cache_.size(); }
    void clear() { cache_.clear(); }

private:
    std::vector<std::string> searchPaths_;
    std::unordered_map<std::string, RefPtr<Texture>> cache_;
};

// Reads a whole file; false when it cannot be opened.
bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace tiplow
