// Decoded images and the cache that loads each file once, by name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace tiplow {

class TextureDecoder;

// A rectangle of texels, x and y from the image's top-left texel.
struct TexelRect {
    int x = 0, y = 0, w = 0, h = 0;
    [[nodiscard]] bool empty() const { return w <= 0 || h <= 0; }
    [[nodiscard]] std::size_t area() const { return empty() ? 0 : std::size_t(w) * std::size_t(h); }
    constexpr bool operator==(const TexelRect&) const = default;
};

// The sides of a visible rectangle leaning in, in texels from the image's left edge: the left
// side runs from x = leftTop on the rectangle's top edge to leftBottom on its bottom edge, the
// right side likewise. Every visible texel of the rectangle lies wholly between them, so a turned
// quad need draw only that trapezoid (a pointed strand's tip, a rounded shoulder).
struct TexelSlant {
    int leftTop = 0, leftBottom = 0, rightTop = 0, rightBottom = 0;
    constexpr bool operator==(const TexelSlant&) const = default;
};

// Pixels are RGBA, 8 bits a channel, straight (not premultiplied) alpha, top row first.
// An image may be trimmed: only the rectangles that hold its visible texels are drawn, and only
// their bounding box is kept in memory. Its size (and so every node's content size, anchor and
// hit test) stays that of the whole image.
class Texture : public Ref {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba,
            bool placeholder = false);
    ~Texture() override;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] Size size() const { return {float(width_), float(height_)}; }
    // The texels of box(), box().w x box().h, top row first; the whole image unless trimmed.
    // Pixels given back to the file with releasePixels() are read from it again here.
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const;
    // True when the file was missing or broken and this is the stand-in.
    [[nodiscard]] bool isPlaceholder() const { return placeholder_; }

    // What a renderer draws of the image: every texel outside these is fully transparent. The
    // whole image unless trimmed; empty for an image with nothing visible. They do not overlap.
    [[nodiscard]] const std::vector<TexelRect>& visibleRects() const { return visible_; }
    // Empty, or for each of visibleRects() the trapezoid inside it that holds its visible texels.
    [[nodiscard]] const std::vector<TexelSlant>& visibleSlants() const { return slants_; }
    // Where pixels() lie in the image: the bounding box of visibleRects().
    [[nodiscard]] const TexelRect& box() const { return box_; }
    [[nodiscard]] bool isTrimmed() const { return !(box_ == TexelRect{0, 0, width_, height_}) || visible_.size() != 1; }
    // Keeps only the box of `rects` (inside the image, not overlapping, at most 64; anything
    // else is refused and the image stays whole). False when refused. `slants`, when given, has
    // one trapezoid per rectangle whose corners lie on the rectangle's top and bottom edges,
    // each side's left end at or before its right end, the rectangle's left and right edges
    // each touched.
    bool trimTo(std::vector<TexelRect> rects, std::vector<TexelSlant> slants = {});

    // The file the pixels came from, so a renderer that holds them on the GPU can let the CPU
    // copy go and have it read again when it needs them (a lost GL context).
    void setSourceFile(std::string path) { source_ = std::move(path); }
    // Frees the CPU copy when there is a file to read it again from; false otherwise.
    bool releasePixels() const;
    [[nodiscard]] bool pixelsResident() const { return !released_; }
    // pixels() handed over: moved out when the file gives them back (the texture then holds
    // none, as after releasePixels()), a copy otherwise. Spares an uploader a copy of its own.
    [[nodiscard]] std::vector<std::uint8_t> takePixels() const;
    // Decodes about `rows` more rows of pixels not read yet (a slice of work between frames);
    // true once they are resident. pixels() finishes whatever is left.
    bool decodeStep(int rows) const;
    // Bytes of the CPU copy now held.
    [[nodiscard]] std::size_t residentBytes() const {
        return (released_ ? 0 : rgba_.capacity()) + (halved_ ? halved_->residentBytes() : 0);
    }

    // Opaque per-renderer data (a GPU texture handle); released with the texture.
    mutable std::shared_ptr<void> rendererData;

    // The image halved (each side halved, rounded up), each texel the average of the two by two
    // it stands for, taken premultiplied: what a renderer samples for art drawn far below its
    // size. Made when first asked for, its pixels when first read (and, once let go, made again
    // from this texture's); it lives as long as this texture. A 1 x 1 image is its own half.
    [[nodiscard]] const Texture& halved() const;

    // An image of the file at `path` whose pixels are decoded when first asked for.
    static RefPtr<Texture> fromFile(std::string name, std::string path, int width, int height);
    // Decodes PNG bytes; null on failure.
    static RefPtr<Texture> decodePng(const std::string& name, const std::uint8_t* data,
                                     std::size_t size);
    // The visible stand-in for a missing image: a 32 x 32 magenta and white checker.
    static RefPtr<Texture> makePlaceholder(const std::string& name);

private:
    std::string name_;
    int width_;
    int height_;
    mutable std::vector<std::uint8_t> rgba_;
    bool placeholder_;
    std::vector<TexelRect> visible_;
    std::vector<TexelSlant> slants_;
    TexelRect box_;
    std::string source_;
    mutable bool released_ = false;
    mutable std::unique_ptr<TextureDecoder> decoding_;  // a decode begun by decodeStep()

    mutable RefPtr<Texture> halved_;
    // Of a halved copy: the texture it halves (its owner), to make its pixels again from.
    const Texture* halvedFrom_ = nullptr;
    [[nodiscard]] bool canReadAgain() const { return !source_.empty() || halvedFrom_; }
    [[nodiscard]] std::vector<std::uint8_t> halvedTexels(const TexelRect& outBox) const;
};

// The visible rectangles a PNG carries in its "opAq" chunk (written by the pack's generator):
// false when it has none or they do not fit a width x height image. A mark of trapezoids gives
// their bounding rectangles, and the trapezoids in `slants` when asked for.
bool readVisibleRects(const std::uint8_t* data, std::size_t size, int width, int height,
                      std::vector<TexelRect>& rects, std::vector<TexelSlant>* slants = nullptr);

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
    // Bytes of decoded pixels the cached textures hold on the CPU now, and what they would
    // hold were every image kept whole.
    [[nodiscard]] std::size_t residentBytes() const;
    [[nodiscard]] std::size_t wholeBytes() const;
    void clear() {
        cache_.clear();
        ahead_.clear();
        decoded_.clear();
    }

    // Decoding ahead of the first draw, for a platform with idle time between its frames (the
    // browser); without it every picture is decoded when first drawn. Queues an image file, to
    // be loaded as get() loads it when its turn comes.
    void decodeAhead(const std::string& fileName);
    // Decodes queued pictures a few rows at a time while `moreTime()` says so, those a node
    // already holds first, and stops early once one is done (its upload may come next). True
    // when no picture a node holds is still waiting.
    bool decodeQueued(const std::function<bool()>& moreTime);
    [[nodiscard]] std::size_t queuedCount() const { return ahead_.size(); }
    // A picture decoded ahead whose pixels are still on the CPU and not drawn yet (null when
    // none), those a node holds first, for a renderer to upload ahead of its first draw too.
    RefPtr<Texture> takeDecodedAhead();
    // Whether a picture a node holds is still queued, or decoded and not yet taken.
    [[nodiscard]] bool heldWaiting() const;

private:
    std::vector<std::string> searchPaths_;
    std::unordered_map<std::string, RefPtr<Texture>> cache_;
    std::vector<std::string> ahead_;  // queued by decodeAhead, in order
    std::vector<std::string> decoded_;  // decoded ahead, in the order they were done
};

// Reads a whole file; false when it cannot be opened.
bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace tiplow
