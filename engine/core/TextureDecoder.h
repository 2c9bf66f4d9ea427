// A PNG decoded a few rows at a time, so a platform with idle time between frames can decode
// pictures ahead of their first draw without one long stall.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Texture.h"

namespace tiplow {

// Decodes the common PNGs (8-bit pictures of any colour type, 1–4-bit palettes and greys, not
// interlaced) row by row into the texels of one box, exactly as stb_image decodes them, except
// that a damaged file's colour past the end of its palette is transparent black rather than
// stb's stack contents. Anything else, or any damage stb would refuse, reports Unsupported and
// is left to stb_image, whose verdict then stands. Keeps the file's bytes and the inflated
// rows until done.
class TextureDecoder {
public:
    enum class Status { Working, Done, Unsupported };

    // `box` lies inside the `width` x `height` image the file's header must announce.
    TextureDecoder(std::vector<std::uint8_t> png, int width, int height, TexelRect box);

    // Decodes at least one more row and about `rows` at most; Done once every row of the box
    // is in.
    Status step(int rows);
    [[nodiscard]] Status status() const { return status_; }
    // The box's texels, RGBA straight alpha, top row first, once Done.
    [[nodiscard]] std::vector<std::uint8_t> takeTexels() { return std::move(texels_); }

private:
    bool start(int width, int height);
    bool inflateUntil(std::size_t bytes);
    bool readBlockHeader();
    bool buildTables(const std::uint8_t* lengths, int literalCount, int distanceCount);
    void unfilterRow();
    void storeRow();
    [[nodiscard]] unsigned bits(int n);
    [[nodiscard]] int decodeSymbol(const std::vector<std::uint16_t>& fast, const std::uint16_t* counts,
                                   const std::vector<std::uint16_t>& symbols);

    std::vector<std::uint8_t> png_;
    TexelRect box_;
    Status status_ = Status::Working;

    // The image.
    int width_ = 0, height_ = 0, depth_ = 0, colour_ = 0, channels_ = 0;
    std::size_t rowBytes_ = 0;  // filtered bytes of a row, without its filter byte
    std::uint8_t palette_[256 * 4] = {};
    int paletteSize_ = 0;
    bool hasKey_ = false;
    std::uint8_t key_[3] = {};  // the transparent grey or colour, scaled as the texels are

    // Inflate: the compressed stream (the image data chunks joined), where it is read, and the
    // output so far (the filtered rows, which also serve as the window for back references).
    std::vector<std::uint8_t> stream_;
    std::size_t at_ = 0;
    std::uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    bool lastBlock_ = false;
    int blockKind_ = -1;  // -1 between blocks, 0 stored, 1 or 2 compressed
    std::size_t storedLeft_ = 0;
    bool streamEnded_ = false;
    std::vector<std::uint8_t> raw_;
    std::size_t rawSize_ = 0;  // bytes of raw_ written
    // Canonical Huffman tables: codes of up to 11 bits looked up at once, longer ones counted.
    std::uint16_t literalCounts_[16] = {}, distanceCounts_[16] = {};
    std::vector<std::uint16_t> literalSymbols_, distanceSymbols_;
    std::vector<std::uint16_t> literalFast_, distanceFast_;

    // Rows.
    int row_ = 0;
    std::vector<std::uint8_t> previous_, current_;
    std::vector<std::uint8_t> texels_;
};

}  // namespace tiplow
