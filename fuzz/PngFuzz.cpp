// Fuzz target: PNG files as the texture cache reads them. An image embedded in a particle
// definition is decoded at once; a picture file (the pack, or a drop-in art folder) has its size
// and visible rectangles read from the header and its pixels decoded when first drawn.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <stb_image.h>

#include "engine/core/Texture.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::filesystem::path gFolder;

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
}

bool inside(const tiplow::TexelRect& r, int width, int height) {
    return r.x >= 0 && r.y >= 0 && std::int64_t(r.x) + r.w <= width &&
           std::int64_t(r.y) + r.h <= height;
}

bool overlap(const tiplow::TexelRect& a, const tiplow::TexelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// What a renderer may take for granted of marks the reader accepts for a width x height image.
void checkMarks(const std::uint8_t* data, std::size_t size, int width, int height) {
    std::vector<tiplow::TexelRect> rects;
    const bool found = tiplow::readVisibleRects(data, size, width, height, rects);
    // A vector that held another picture's marks must not leak into this one's.
    std::vector<tiplow::TexelRect> reused(3, tiplow::TexelRect{1, 2, 3, 4});
    TIPLOW_FUZZ_CHECK(tiplow::readVisibleRects(data, size, width, height, reused) == found);
    if (!found) return;
    TIPLOW_FUZZ_CHECK(reused == rects);
    TIPLOW_FUZZ_CHECK(rects.size() <= 255);  // the chunk's count is one byte
    for (const tiplow::TexelRect& r : rects) {
        TIPLOW_FUZZ_CHECK(!r.empty());
        TIPLOW_FUZZ_CHECK(inside(r, width, height));
    }
    // Marks that fit an image fit a larger one, unchanged.
    if (width < INT_MAX && height < INT_MAX) {
        std::vector<tiplow::TexelRect> larger;
        TIPLOW_FUZZ_CHECK(tiplow::readVisibleRects(data, size, width + 1, height + 1, larger));
        TIPLOW_FUZZ_CHECK(larger == rects);
    }
}

// The cache's own path for a picture file: header first, pixels on first draw (no GL needed:
// the renderer only asks for pixels()). `decoded` is the same bytes decoded at once, or null.
void checkLazyLoad(const std::uint8_t* data, std::size_t size, const tiplow::Texture* decoded,
                   int& headerWidth, int& headerHeight) {
    {
        std::ofstream out(gFolder / "fuzz.png", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        TIPLOW_FUZZ_CHECK(out.good());
    }
    tiplow::TextureCache cache;
    cache.setSearchPaths({gFolder.string()});
    tiplow::RefPtr<tiplow::Texture> texture = cache.get("fuzz.png");
    TIPLOW_FUZZ_CHECK(texture);
    // Whatever decodes in full has a header the cache accepts, with the same size.
    if (decoded) {
        TIPLOW_FUZZ_CHECK(!texture->isPlaceholder());
        TIPLOW_FUZZ_CHECK(texture->width() == decoded->width() &&
                          texture->height() == decoded->height());
    }
    if (texture->isPlaceholder()) return;
    headerWidth = texture->width();
    headerHeight = texture->height();
    TIPLOW_FUZZ_CHECK(headerWidth > 0 && headerHeight > 0);

    // What the renderer draws: inside the image, non-empty, apart, at most 64, within the box.
    const std::vector<tiplow::TexelRect>& visible = texture->visibleRects();
    const tiplow::TexelRect& box = texture->box();
    TIPLOW_FUZZ_CHECK(visible.size() <= 64);
    TIPLOW_FUZZ_CHECK(box.empty() == visible.empty());
    if (!box.empty()) TIPLOW_FUZZ_CHECK(inside(box, headerWidth, headerHeight));
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const tiplow::TexelRect& r = visible[i];
        TIPLOW_FUZZ_CHECK(!r.empty() && inside(r, headerWidth, headerHeight));
        TIPLOW_FUZZ_CHECK(r.x >= box.x && r.y >= box.y && r.x + r.w <= box.x + box.w &&
                          r.y + r.h <= box.y + box.h);
        for (std::size_t j = 0; j < i; ++j) TIPLOW_FUZZ_CHECK(!overlap(r, visible[j]));
    }
    // A trimmed picture is trimmed to the marks its own file carries.
    if (texture->isTrimmed()) {
        std::vector<tiplow::TexelRect> marks;
        TIPLOW_FUZZ_CHECK(
            tiplow::readVisibleRects(data, size, headerWidth, headerHeight, marks));
        TIPLOW_FUZZ_CHECK(marks == visible);
    }
    // A turned quad draws the trapezoids instead of the rectangles: each must lie in its own.
    const std::vector<tiplow::TexelSlant>& slants = texture->visibleSlants();
    TIPLOW_FUZZ_CHECK(slants.empty() || slants.size() == visible.size());
    for (std::size_t i = 0; i < slants.size(); ++i) {
        const tiplow::TexelSlant& t = slants[i];
        const int x0 = visible[i].x, x1 = visible[i].x + visible[i].w;
        TIPLOW_FUZZ_CHECK(x0 <= t.leftTop && t.leftTop <= t.rightTop && t.rightTop <= x1);
        TIPLOW_FUZZ_CHECK(x0 <= t.leftBottom && t.leftBottom <= t.rightBottom && t.rightBottom <= x1);
    }

    // First draw: the box's texels, those of the full decode, or transparent when the file
    // decodes no further than its header.
    TIPLOW_FUZZ_CHECK(!texture->pixelsResident());
    const std::vector<std::uint8_t> first = texture->pixels();
    TIPLOW_FUZZ_CHECK(first.size() == box.area() * 4);
    if (decoded) {
        const std::vector<std::uint8_t>& whole = decoded->pixels();
        const std::size_t row = std::size_t(box.w) * 4;
        for (int y = 0; y < box.h; ++y) {
            const std::size_t from =
                (std::size_t(box.y + y) * std::size_t(headerWidth) + std::size_t(box.x)) * 4;
            TIPLOW_FUZZ_CHECK(std::equal(whole.begin() + std::ptrdiff_t(from),
                                         whole.begin() + std::ptrdiff_t(from + row),
                                         first.begin() + std::ptrdiff_t(std::size_t(y) * row)));
        }
    } else {
        for (std::uint8_t v : first) TIPLOW_FUZZ_CHECK(v == 0);
    }
    // Let go (a lost GL context) and read again: the same texels.
    TIPLOW_FUZZ_CHECK(texture->releasePixels());
    TIPLOW_FUZZ_CHECK(texture->residentBytes() == 0);
    TIPLOW_FUZZ_CHECK(texture->pixels() == first);
    // Decoded ahead a few rows at a time, as the browser does between frames: the same texels.
    TIPLOW_FUZZ_CHECK(texture->releasePixels());
    for (int steps = 0; !texture->decodeStep(3); ++steps) TIPLOW_FUZZ_CHECK(steps <= headerHeight);
    TIPLOW_FUZZ_CHECK(texture->pixels() == first);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tiplow::fuzz::silenceLog();
    // One folder per process: the cache reads picture files by name from its search folders.
    gFolder = std::filesystem::temp_directory_path() /
              ("tiplow-fuzz-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(gFolder);
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto texture = tiplow::Texture::decodePng("fuzz.png", data, size);
    if (texture) {
        TIPLOW_FUZZ_CHECK(texture->width() > 0 && texture->height() > 0);
        TIPLOW_FUZZ_CHECK(texture->pixels().size() ==
                          std::size_t(texture->width()) * std::size_t(texture->height()) * 4);
        // The header read alone must agree with the full decode.
        int w = 0, h = 0, channels = 0;
        TIPLOW_FUZZ_CHECK(stbi_info_from_memory(data, int(size), &w, &h, &channels) == 1);
        TIPLOW_FUZZ_CHECK(w == texture->width() && h == texture->height());
    }

    int headerWidth = 0, headerHeight = 0;
    checkLazyLoad(data, size, texture.get(), headerWidth, headerHeight);
    if (headerWidth > 0) checkMarks(data, size, headerWidth, headerHeight);
    // Sizes the header may not announce: nothing fits, the smallest, the canvas, the largest
    // a mark can name, and those a size check could overflow on.
    const int sizes[][2] = {{0, 0}, {-1, 4}, {1, 1}, {768, 1024}, {65535, 65535},
                            {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    for (const auto& s : sizes) checkMarks(data, size, s[0], s[1]);
    return 0;
}
