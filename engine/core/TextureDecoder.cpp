// A PNG decoded a few rows at a time: chunks, inflate and unfiltering with their state kept
// between steps.
#include "engine/core/TextureDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tiplow {

namespace {

// Codes of up to 11 bits are found with one look into a table of 2048 entries; longer ones take
// the slower walk in decodeSymbol(). An entry keeps the symbol in its low bits and the code's
// length from bit 12 up, where four bits are enough for 11.
constexpr int kFastBits = 11;
// Indexed by symbol - 257. The copy length is the base plus the value of the extra bits: symbol
// 266 is index 9, base 13 with one extra bit, so 13 or 14.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by distance code, and read as the lengths are: code 6 has base 9 and two extra bits, so
// it covers 9 to 12. The last code reaches 24577 + 8191 = 32768, the whole window.
constexpr std::uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                             33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths of its code-length alphabet.
constexpr std::uint8_t kLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Each byte is widened to unsigned before the shift, so a first byte of 128 or more does not shift
// into an int's sign bit.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// The order of the comparisons matters, since ties go to a, then b, then c, as the encoder
// assumed. With a = 10, b = 20, c = 15 the guess is 15, the distances are 5, 5 and 0, and c is
// returned.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Canonical codes for `lengths`: counts per length, symbols in code order and the lookup of
// the first kFastBits bits (symbol | length << 12; 0 where a longer code or none starts).
// False for a set of lengths that asks for more codes than there are.
bool canonical(const std::uint8_t* lengths, int n, std::uint16_t* counts, std::vector<std::uint16_t>& symbols,
               std::vector<std::uint16_t>& fast) {
    std::fill(counts, counts + 16, std::uint16_t(0));
    for (int i = 0; i < n; ++i) ++counts[lengths[i]];
    // Length 0 means the symbol is not used, so it must not take up any codes below.
    counts[0] = 0;
    // `left` is the number of codes still free at each length: it doubles with each bit and loses
    // those taken. Three codes of length 1 give 2 - 3 = -1 and are refused. A set that leaves
    // codes free passes, and decodeSymbol() then finds no symbol for those.
    int left = 1;
    for (int len = 1; len < 16; ++len) {
        left = (left << 1) - counts[len];
        if (left < 0) return false;
    }
    // A counting sort: offsets[len] is where the symbols of that length begin, so `symbols` ends
    // up ordered by length and, within a length, by symbol value. Both the table below and the
    // slow walk in decodeSymbol() rely on that order.
    std::uint16_t offsets[16] = {};
    for (int len = 1; len < 15; ++len) offsets[len + 1] = std::uint16_t(offsets[len] + counts[len]);
    symbols.assign(std::size_t(n), 0);
    for (int i = 0; i < n; ++i)
        if (lengths[i] != 0) symbols[offsets[lengths[i]]++] = std::uint16_t(i);
    fast.assign(std::size_t(1) << kFastBits, 0);
    // Codes count up within a length and double on moving to the next. Lengths {2, 1, 2} give
    // symbol 1 the code 0, symbol 0 the code 10 and symbol 2 the code 11.
    unsigned code = 0;
    int index = 0;
    for (int len = 1; len <= kFastBits; ++len) {
        for (int k = 0; k < counts[len]; ++k, ++code, ++index) {
            // Deflate sends a code's highest bit first, while the bit buffer hands out its lowest
            // bit first, so the table is indexed by the reversed code. Code 110 is looked up as
            // 011 = 3 and fills entries 3, 11, 19 and so on, one for each value of the bits that
            // follow it.
            unsigned reversed = 0;
            for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
            for (unsigned fill = reversed; fill < (1u << kFastBits); fill += 1u << len)
                fast[fill] = std::uint16_t(symbols[std::size_t(index)] | (len << 12));
        }
        code <<= 1;
    }
    return true;
}

}  // namespace

// A failed start() shows only in the status: step() then returns Unsupported at once without
// touching the half-filled state.
TextureDecoder::TextureDecoder(std::vector<std::uint8_t> png, int width, int height, TexelRect box)
    : png_(std::move(png)), box_(box) {
    if (!start(width, height)) status_ = Status::Unsupported;
}

// Walks the chunks once, checks them against the size the caller expects, and gathers the palette,
// the colour key and the whole compressed stream. No pixels are inflated here; that is left to
// step().
bool TextureDecoder::start(int width, int height) {
    // Around its body a chunk has 4 bytes of length, 4 of type and 4 of CRC, hence 12.
    constexpr std::size_t kSignature = 8, kChunkOverhead = 12;
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png_.size() < kSignature || std::memcmp(png_.data(), signature, 8) != 0) return false;
    std::size_t at = kSignature;
    bool header = false, ended = false;
    while (png_.size() - at >= kChunkOverhead) {
        const std::uint32_t length = be32(&png_[at]);
        // Compared by subtraction because adding to a length near 2^32 could wrap where size_t has
        // 32 bits. The loop condition guarantees that the right side does not go below zero.
        if (length > png_.size() - at - kChunkOverhead) return false;
        const std::uint8_t* type = &png_[at + 4];
        const std::uint8_t* body = type + 4;
        auto is = [&](const char* name) { return std::memcmp(type, name, 4) == 0; };
        // With IHDR first, the branches below can count on colour_, depth_ and channels_ being
        // set.
        if (!header && !is("IHDR")) return false;
        if (is("IHDR")) {
            if (header || length != 13) return false;
            header = true;
            width_ = int(be32(body));
            height_ = int(be32(body + 4));
            depth_ = body[8];
            colour_ = body[9];
            // Compression and filter methods other than 0, and interlacing, are stb's.
            if (body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
            // A side of 2^31 or more turns negative as an int, and is refused here too.
            if (width_ != width || height_ != height || width_ <= 0 || height_ <= 0) return false;
            // The texture cache's limits, should a caller not have checked the header first.
            if (width_ > 8192 || height_ > 8192 || std::uint64_t(width_) * std::uint64_t(height_) > 4096ull * 4096ull)
                return false;
            // Samples stored per pixel, not channels put out: a palette image stores one index,
            // yet its texels still come out as RGBA.
            switch (colour_) {
                case 0: channels_ = 1; break;
                case 2: channels_ = 3; break;
                case 3: channels_ = 1; break;
                case 4: channels_ = 2; break;
                case 6: channels_ = 4; break;
                default: return false;
            }
            // Depths under 8 are accepted only for grey and palette images; 16 bits a channel is
            // refused for every colour type.
            const bool lowDepth = (colour_ == 0 || colour_ == 3) && (depth_ == 1 || depth_ == 2 || depth_ == 4);
            if (depth_ != 8 && !lowDepth) return false;
        } else if (is("PLTE")) {
            // Entries are widened to RGBA and start opaque, so storeRow() can copy four bytes per
            // texel. A tRNS chunk that follows may lower their alpha.
            if (length > 256 * 3 || length % 3 != 0) return false;
            paletteSize_ = int(length / 3);
            for (int i = 0; i < paletteSize_; ++i) {
                std::memcpy(&palette_[i * 4], body + i * 3, 3);
                palette_[i * 4 + 3] = 255;
            }
        } else if (is("tRNS")) {
            // Transparency has to come before the image data, and for a palette image after PLTE,
            // whose alpha bytes it overwrites.
            if (!stream_.empty()) return false;
            if (colour_ == 3) {
                // The list may be shorter than the palette; the entries it leaves out keep alpha
                // 255.
                if (paletteSize_ == 0 || int(length) > paletteSize_) return false;
                for (std::uint32_t i = 0; i < length; ++i) palette_[i * 4 + 3] = body[i];
            } else {
                // An even channel count means the image has its own alpha, so a colour key is
                // refused. The key has two bytes per channel: 2 for grey, 6 for RGB.
                if ((channels_ & 1) == 0 || length != std::uint32_t(channels_) * 2) return false;
                // As stb reads it: the low byte, scaled as the texels are.
                const int scale = depth_ == 1 ? 255 : depth_ == 2 ? 85 : depth_ == 4 ? 17 : 1;
                // Scaled so that storeRow() can compare it with finished texels: a 2-bit grey key
                // of 2 becomes 170, as a texel of value 2 does.
                for (int k = 0; k < channels_; ++k) key_[k] = std::uint8_t(body[k * 2 + 1] * scale);
                hasKey_ = true;
            }
        } else if (is("IDAT")) {
            if (colour_ == 3 && paletteSize_ == 0) return false;
            // The compressed stream may be cut between IDAT chunks at any byte, so the pieces are
            // joined before inflating.
            stream_.insert(stream_.end(), body, body + length);
        } else if (is("IEND")) {
            ended = true;
            break;
        } else if ((type[0] & 0x20) == 0) {
            return false;  // a critical chunk we do not know (Apple's CgBI among them)
        }
        at += kChunkOverhead + length;
    }
    if (!ended || stream_.size() < 2) return false;
    // The zlib header: deflate, a window of at most 32 KiB, the check, no preset dictionary.
    const unsigned cmf = stream_[0], flg = stream_[1];
    // The two bytes read as one big-endian number must divide by 31: 0x78 0x9C is 30876 = 31 *
    // 996.
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 32) != 0) return false;
    at_ = 2;
    // Rounded up to whole bytes: ten 1-bit pixels take (10 + 7) / 8 = 2.
    rowBytes_ = (std::size_t(width_) * std::size_t(channels_) * std::size_t(depth_) + 7) / 8;
    // Each row has one filter byte in front of its data, hence the + 1. rawSize_ counts the bytes
    // really written, while raw_.size() may run ahead of it.
    raw_.reserve((rowBytes_ + 1) * std::size_t(height_));
    rawSize_ = 0;
    // Zeros stand for the row above the first one, which the filters refer to.
    previous_.assign(rowBytes_, 0);
    current_.assign(rowBytes_, 0);
    // Filled row by row, never cleared first: a large picture's fresh memory is first touched
    // (at a cost) a slice at a time.
    texels_.reserve(box_.area() * 4);
    // With no texels to keep, the work is finished without inflating anything.
    if (box_.empty()) status_ = Status::Done;
    return true;
}

// Takes the next n bits, lowest first. The 0 returned when the stream runs out is also a valid
// value, so callers must look at status_ before trusting a result. With n = 0 it reads nothing and
// gives 0.
unsigned TextureDecoder::bits(int n) {
    while (bitCount_ < n) {
        if (at_ >= stream_.size()) {
            status_ = Status::Unsupported;  // the stream ends early: stb has the last word
            return 0;
        }
        bitBuffer_ |= std::uint64_t(stream_[at_++]) << bitCount_;
        bitCount_ += 8;
    }
    const unsigned v = unsigned(bitBuffer_ & ((std::uint64_t(1) << n) - 1));
    bitBuffer_ >>= n;
    bitCount_ -= n;
    return v;
}

// Gives the next symbol, or -1 when the bits match no code or run out. It fills the buffer well
// past the code it needs, so at_ may be several bytes ahead of what has been used; a stored block
// has to allow for that.
int TextureDecoder::decodeSymbol(const std::vector<std::uint16_t>& fast, const std::uint16_t* counts,
                                 const std::vector<std::uint16_t>& symbols) {
    // At 56 bits or fewer one more byte still fits in the 64-bit buffer.
    while (bitCount_ <= 56 && at_ < stream_.size()) {
        bitBuffer_ |= std::uint64_t(stream_[at_++]) << bitCount_;
        bitCount_ += 8;
    }
    const std::uint16_t entry = fast[bitBuffer_ & ((1u << kFastBits) - 1)];
    // Near the end of the stream the index is padded with zeros and may match a code longer than
    // the bits left. The length test sends that case to the slow walk, where bits() reports the
    // end.
    if (entry != 0 && (entry >> 12) <= bitCount_) {
        bitBuffer_ >>= entry >> 12;
        bitCount_ -= entry >> 12;
        // Nine bits hold the largest symbol, 287.
        return entry & 0x1ff;
    }
    // A longer code: bit by bit through the canonical counts.
    int code = 0, first = 0, index = 0;
    // `first` is the first code of the current length and `index` the place of its symbol. With
    // lengths {2, 1, 2} and bits 1, 1: at length 1, 1 - 0 is not below the count 1, so index
    // becomes 1 and first 2; at length 2 the code is 3, and symbols[1 + 3 - 2] is symbol 2.
    for (int len = 1; len < 16; ++len) {
        code |= int(bits(1));
        if (status_ == Status::Unsupported) return -1;
        const int count = counts[len];
        if (code - first < count) return symbols[std::size_t(index + code - first)];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return -1;
}

// The distance lengths must follow the literal lengths directly in the one array.
bool TextureDecoder::buildTables(const std::uint8_t* lengths, int literalCount, int distanceCount) {
    return canonical(lengths, literalCount, literalCounts_, literalSymbols_, literalFast_) &&
           canonical(lengths + literalCount, distanceCount, distanceCounts_, distanceSymbols_, distanceFast_);
}

// Reads the header that starts each block and leaves blockKind_ set, with either storedLeft_ or
// both code tables ready for inflateUntil(). On false the decode cannot go on.
bool TextureDecoder::readBlockHeader() {
    lastBlock_ = bits(1) != 0;
    blockKind_ = int(bits(2));
    if (status_ == Status::Unsupported) return false;
    if (blockKind_ == 0) {
        // A stored block's lengths start on a byte boundary. The buffer is filled by whole bytes,
        // so bitCount_ % 8 is what remains of the byte in use: with 61 bits left, 5 are dropped.
        bitBuffer_ >>= bitCount_ % 8;
        bitCount_ -= bitCount_ % 8;
        const unsigned length = bits(16), complement = bits(16);
        if (status_ == Status::Unsupported || (length ^ 0xffffu) != complement) return false;
        storedLeft_ = length;
        return true;
    }
    // 318 places: exactly the 288 + 30 of a fixed block, and more than the 286 + 30 a dynamic one
    // may have.
    std::uint8_t lengths[286 + 32] = {};
    if (blockKind_ == 1) {
        // The fixed code takes in symbols 286 and 287 to come out complete, though no stream may
        // use them; inflateUntil() refuses them.
        std::fill(lengths, lengths + 144, std::uint8_t(8));
        std::fill(lengths + 144, lengths + 256, std::uint8_t(9));
        std::fill(lengths + 256, lengths + 280, std::uint8_t(7));
        std::fill(lengths + 280, lengths + 288, std::uint8_t(8));
        std::fill(lengths + 288, lengths + 288 + 30, std::uint8_t(5));
        return buildTables(lengths, 288, 30);
    }
    if (blockKind_ != 2) return false;
    const int literalCount = int(bits(5)) + 257, distanceCount = int(bits(5)) + 1, codeCount = int(bits(4)) + 4;
    std::uint8_t codeLengths[19] = {};
    for (int i = 0; i < codeCount; ++i) codeLengths[kLengthOrder[i]] = std::uint8_t(bits(3));
    // The 5-bit fields can ask for up to 288 and 32 codes, so the limits are checked before
    // `lengths` is filled.
    if (status_ == Status::Unsupported || literalCount > 286 || distanceCount > 30) return false;
    std::uint16_t counts[16];
    std::vector<std::uint16_t> symbols, fast;
    if (!canonical(codeLengths, 19, counts, symbols, fast)) return false;
    // Literal and distance lengths are read as one run, because a repeat may start in the first
    // and end in the second.
    for (int i = 0; i < literalCount + distanceCount;) {
        const int symbol = decodeSymbol(fast, counts, symbols);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[i++] = std::uint8_t(symbol);
            continue;
        }
        int repeat = 0;
        std::uint8_t value = 0;
        // 16 repeats the previous length 3 to 6 times, so it cannot come first; 17 gives 3 to 10
        // zeros and 18 gives 11 to 138.
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + int(bits(2));
        } else if (symbol == 17) {
            repeat = 3 + int(bits(3));
        } else {
            repeat = 11 + int(bits(7));
        }
        if (status_ == Status::Unsupported || i + repeat > literalCount + distanceCount) return false;
        std::fill(lengths + i, lengths + i + repeat, value);
        i += repeat;
    }
    if (lengths[256] == 0) return false;  // a block that cannot end
    return buildTables(lengths, literalCount, distanceCount);
}

// Inflates until raw_ holds at least `bytes` bytes, and can be called again with a larger target
// since all its state is in members. It may overshoot by part of a copy or a whole stored block.
// False means damage or a stream that ended short of the target.
bool TextureDecoder::inflateUntil(std::size_t bytes) {
    // The output grows ahead of what is written, in steps, so a large picture's fresh memory is
    // not touched all at once.
    auto room = [&](std::size_t n) {
        // Growing may move raw_, so a pointer from room() holds only until the next call.
        if (raw_.size() - rawSize_ < n) raw_.resize(std::max(raw_.size() * 2, rawSize_ + n + 65536));
        return &raw_[rawSize_];
    };
    while (rawSize_ < bytes && !streamEnded_) {
        // A negative kind means that the next bits are a block header.
        if (blockKind_ < 0) {
            if (!readBlockHeader()) return false;
            continue;
        }
        if (blockKind_ == 0) {
            // decodeSymbol() or bits() may already have pulled some of the stored bytes into the
            // bit buffer; they come first. After this loop either the block is finished or the
            // buffer is empty, so the copy below can go on from at_.
            while (storedLeft_ > 0 && bitCount_ >= 8) {
                *room(1) = std::uint8_t(bits(8));
                ++rawSize_;
                --storedLeft_;
            }
            const std::size_t n = std::min(storedLeft_, stream_.size() - at_);
            if (n > 0) std::memcpy(room(n), &stream_[at_], n);
            rawSize_ += n;
            at_ += n;
            storedLeft_ -= n;
            if (storedLeft_ > 0) return false;  // cut short
        } else {
            const int symbol = decodeSymbol(literalFast_, literalCounts_, literalSymbols_);
            if (symbol < 0) return false;
            if (symbol < 256) {
                *room(1) = std::uint8_t(symbol);
                ++rawSize_;
                continue;
            }
            // Symbol 256 passes both tests and falls through to the end of the block.
            if (symbol > 256) {
                if (symbol > 285) return false;
                const int length = kLengthBase[symbol - 257] + int(bits(kLengthExtra[symbol - 257]));
                const int code = decodeSymbol(distanceFast_, distanceCounts_, distanceSymbols_);
                if (code < 0 || code > 29) return false;
                const std::size_t distance = kDistanceBase[code] + bits(kDistanceExtra[code]);
                // A copy may not reach back before the first byte written.
                if (status_ == Status::Unsupported || distance > rawSize_) return false;
                // Forward, a byte at a time: a copy may overlap what it writes.
                std::uint8_t* out = room(std::size_t(length));
                // Taken from `out`, after room() may have moved the data. Distance 1 with length 5
                // repeats the last byte five times, each read seeing the write before it.
                const std::uint8_t* from = out - distance;
                for (int k = 0; k < length; ++k) out[k] = from[k];
                rawSize_ += std::size_t(length);
                continue;
            }
        }
        // The end of a block.
        if (lastBlock_) streamEnded_ = true;
        blockKind_ = -1;
    }
    // The loop also stops when the stream ends, so the count decides.
    return rawSize_ >= bytes;
}

// Rebuilds row row_ from raw_ into current_, using the finished row above in previous_. step() has
// already refused filter numbers above 4, so the default case is filter 4.
void TextureDecoder::unfilterRow() {
    const std::uint8_t* in = &raw_[std::size_t(row_) * (rowBytes_ + 1)];
    const int filter = in[0];
    ++in;
    // The distance back to the same channel of the pixel to the left: 3 for 8-bit RGB, and 1 when
    // pixels are smaller than a byte.
    const std::size_t bpp = std::max<std::size_t>(1, std::size_t(channels_) * std::size_t(depth_) / 8);
    std::uint8_t* cur = current_.data();
    const std::uint8_t* up = previous_.data();  // zeros above the first row
    const std::size_t n = rowBytes_;
    switch (filter) {
        case 0: std::memcpy(cur, in, n); break;
        case 1:
            // Works left to right, since it adds bytes of `cur` that are already rebuilt.
            for (std::size_t i = 0; i < n; ++i) cur[i] = std::uint8_t(in[i] + (i >= bpp ? cur[i - bpp] : 0));
            break;
        case 2:
            for (std::size_t i = 0; i < n; ++i) cur[i] = std::uint8_t(in[i] + up[i]);
            break;
        case 3:
            // The sum is made as an int before halving: 200 and 100 give 150 instead of wrapping
            // at 8 bits.
            for (std::size_t i = 0; i < n; ++i) cur[i] = std::uint8_t(in[i] + ((up[i] + (i >= bpp ? cur[i - bpp] : 0)) >> 1));
            break;
        default:
            for (std::size_t i = 0; i < n; ++i)
                cur[i] = std::uint8_t(in[i] + (i >= bpp ? paeth(cur[i - bpp], up[i], up[i - bpp]) : paeth(0, up[i], 0)));
            break;
    }
}

// Appends the box's part of the current row to texels_ as RGBA. The box must lie inside the image,
// as nothing here clips its columns.
void TextureDecoder::storeRow() {
    // Rows above the box still had to be unfiltered, because each row builds on the one before.
    if (row_ < box_.y || row_ >= box_.y + box_.h) return;
    // Stays within the capacity reserved in start(), so the texels already stored are not moved.
    texels_.resize(texels_.size() + std::size_t(box_.w) * 4);
    std::uint8_t* out = &texels_[std::size_t(row_ - box_.y) * std::size_t(box_.w) * 4];
    const std::uint8_t* cur = current_.data();
    const int x0 = box_.x, x1 = box_.x + box_.w;
    if (depth_ < 8) {
        const int scale = depth_ == 1 ? 255 : depth_ == 2 ? 85 : 17;
        const int mask = (1 << depth_) - 1;
        for (int x = x0; x < x1; ++x, out += 4) {
            // The leftmost pixel sits in a byte's highest bits. At depth 2, x = 5 is bit 10: byte
            // 1, shifted right by 8 - 2 - 2 = 4.
            const int bit = x * depth_;
            const int v = (cur[bit >> 3] >> (8 - depth_ - (bit & 7))) & mask;
            if (colour_ == 3) {
                // A damaged file's colour past the palette's end is transparent (stb gave
                // whatever its stack held there, different from one run to the next).
                std::memcpy(out, &palette_[v * 4], 4);
            } else {
                const std::uint8_t g = std::uint8_t(v * scale);
                out[0] = out[1] = out[2] = g;
                out[3] = hasKey_ && g == key_[0] ? 0 : 255;
            }
        }
        return;
    }
    switch (colour_) {
        case 0:
            for (int x = x0; x < x1; ++x, out += 4) {
                out[0] = out[1] = out[2] = cur[x];
                out[3] = hasKey_ && cur[x] == key_[0] ? 0 : 255;
            }
            break;
        case 2:
            for (int x = x0; x < x1; ++x, out += 4) {
                const std::uint8_t* p = cur + std::size_t(x) * 3;
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
                out[3] = hasKey_ && p[0] == key_[0] && p[1] == key_[1] && p[2] == key_[2] ? 0 : 255;
            }
            break;
        case 3:
            for (int x = x0; x < x1; ++x, out += 4) std::memcpy(out, &palette_[cur[x] * 4], 4);
            break;
        case 4:
            for (int x = x0; x < x1; ++x, out += 4) {
                out[0] = out[1] = out[2] = cur[std::size_t(x) * 2];
                out[3] = cur[std::size_t(x) * 2 + 1];
            }
            break;
        // RGBA rows already have the layout of the output.
        default: std::memcpy(out, cur + std::size_t(x0) * 4, std::size_t(box_.w) * 4); break;
    }
}

// Does up to `rows` more rows, at least one, and returns where the decode stands. Done and
// Unsupported are final: later calls just return them.
TextureDecoder::Status TextureDecoder::step(int rows) {
    if (status_ != Status::Working) return status_;
    // Rows below the box are never needed.
    const int last = box_.y + box_.h;
    for (int k = 0; k < std::max(1, rows) && row_ < last; ++k) {
        // Row row_ needs all rows up to and including itself inflated, each with its filter byte;
        // only then can that byte be checked.
        if (!inflateUntil((std::size_t(row_) + 1) * (rowBytes_ + 1)) || status_ == Status::Unsupported ||
            raw_[std::size_t(row_) * (rowBytes_ + 1)] > 4) {
            status_ = Status::Unsupported;
            return status_;
        }
        unfilterRow();
        storeRow();
        // The finished row becomes the one above for the next; the other buffer is overwritten
        // whole by the next unfilterRow().
        current_.swap(previous_);
        ++row_;
    }
    if (row_ >= last) {
        // stb reads every row and the stream to its last block, so damage anywhere makes it
        // fail: so must we. A stream that goes on far past the picture is stb's to judge too.
        const std::size_t rows = (rowBytes_ + 1) * std::size_t(height_);
        // The result is ignored because a sound stream normally ends before this target and gives
        // false; the checks below decide instead. This last step inflates all that is left,
        // whatever `rows` asked for.
        inflateUntil(rows + (std::size_t(1) << 20));
        if (!streamEnded_ || rawSize_ < rows || status_ == Status::Unsupported) {
            status_ = Status::Unsupported;
            return status_;
        }
        // Rows below the box are not unfiltered; only their filter bytes are checked.
        for (; row_ < height_; ++row_)
            if (raw_[std::size_t(row_) * (rowBytes_ + 1)] > 4) return status_ = Status::Unsupported;
        status_ = Status::Done;
    }
    return status_;
}

}  // namespace tiplow
