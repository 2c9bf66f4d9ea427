// Base64 and gzip unpacking of embedded particle textures. Inflation is stb_image's zlib
// decoder, which the web build already carries for PNG decoding (the implementation is
// compiled once, by the texture cache).
#include "engine/particles/EmbeddedTexture.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <climits>

namespace tiplow {
namespace {

constexpr std::uint8_t kGzipId1 = 0x1f;
constexpr std::uint8_t kGzipId2 = 0x8b;
constexpr std::uint8_t kDeflate = 8;
constexpr std::uint8_t kFlagHeaderCrc = 0x02;
constexpr std::uint8_t kFlagExtra = 0x04;
constexpr std::uint8_t kFlagName = 0x08;
constexpr std::uint8_t kFlagComment = 0x10;
constexpr std::size_t kGzipHeaderSize = 10;
constexpr std::size_t kGzipTrailerSize = 8;  // CRC-32 then input size mod 2^32, little endian

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::uint32_t crc32(const Bytes& data) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xffffffffu;
    for (std::uint8_t byte : data) crc = table[(crc ^ byte) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

std::uint32_t readLe32(const Bytes& data, std::size_t at) {
    return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
           std::uint32_t(data[at + 2]) << 16 | std::uint32_t(data[at + 3]) << 24;
}

std::optional<Bytes> inflateWithStb(const std::uint8_t* data, std::size_t size, bool zlibHeader,
                                    std::string& error) {
    if (size > std::size_t(INT_MAX)) {
        error = "compressed data too large";
        return std::nullopt;
    }
    int outSize = 0;
    char* out = stbi_zlib_decode_malloc_guesssize_headerflag(
        reinterpret_cast<const char*>(data), static_cast<int>(size),
        static_cast<int>(std::min<std::size_t>(size * 4 + 64, INT_MAX / 2)), &outSize,
        zlibHeader ? 1 : 0);
    if (out == nullptr) {
        error = "corrupt deflate data";
        return std::nullopt;
    }
    Bytes result(reinterpret_cast<std::uint8_t*>(out),
                 reinterpret_cast<std::uint8_t*>(out) + outSize);
    stbi_image_free(out);
    return result;
}

// Skips a zero-terminated header field starting at `at`; false if it runs off the end.
bool skipZeroTerminated(const Bytes& data, std::size_t& at) {
    while (at < data.size() && data[at] != 0) ++at;
    if (at >= data.size()) return false;
    ++at;
    return true;
}

std::optional<Bytes> gunzip(const Bytes& data, std::string& error) {
    if (data.size() < kGzipHeaderSize + kGzipTrailerSize || data[2] != kDeflate) {
        error = "bad gzip header";
        return std::nullopt;
    }
    const std::uint8_t flags = data[3];
    std::size_t at = kGzipHeaderSize;
    bool ok = true;
    if (flags & kFlagExtra) {
        ok = at + 2 <= data.size();
        if (ok) at += 2 + (std::size_t(data[at]) | std::size_t(data[at + 1]) << 8);
    }
    if (ok && (flags & kFlagName)) ok = skipZeroTerminated(data, at);
    if (ok && (flags & kFlagComment)) ok = skipZeroTerminated(data, at);
    if (ok && (flags & kFlagHeaderCrc)) at += 2;
    if (!ok || at + kGzipTrailerSize > data.size()) {
        error = "truncated gzip header";
        return std::nullopt;
    }

    // stb's decoder refuses to decode a symbol with less than 16 bits left in its input,
    // so it gets the trailer too as look-ahead; it stops at the final deflate block anyway.
    const std::size_t trailer = data.size() - kGzipTrailerSize;
    auto result = inflateWithStb(data.data() + at, data.size() - at, false, error);
    if (!result) return std::nullopt;
    if (readLe32(data, trailer + 4) != static_cast<std::uint32_t>(result->size()) ||
        readLe32(data, trailer) != crc32(*result)) {
        error = "gzip checksum mismatch";
        return std::nullopt;
    }
    return result;
}

bool startsWithPng(const Bytes& data) {
    return data.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin());
}

}  // namespace

std::optional<Bytes> decodeBase64(std::string_view text) {
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int bitCount = 0;
    int pending = 0;  // characters of the current 4-character group
    bool padding = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int value = base64Value(c);
        if (value < 0 || padding) return std::nullopt;  // data after '=' is not base64 either
        bits = (bits << 6) | std::uint32_t(value);
        bitCount += 6;
        pending = (pending + 1) % 4;
        if (bitCount >= 8) {
            bitCount -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> bitCount) & 0xff));
        }
    }
    if (pending == 1) return std::nullopt;  // 6 bits cannot end a byte
    return out;
}

std::optional<Bytes> inflateGzipOrZlib(const Bytes& packed, std::string& error) {
    if (packed.size() >= 2 && packed[0] == kGzipId1 && packed[1] == kGzipId2) {
        return gunzip(packed, error);
    }
    // zlib: compression method 8 in the low nibble and a header that is a multiple of 31.
    if (packed.size() >= 2 && (packed[0] & 0x0f) == kDeflate &&
        ((unsigned(packed[0]) << 8) | packed[1]) % 31 == 0) {
        return inflateWithStb(packed.data(), packed.size(), true, error);
    }
    error = "neither gzip nor zlib data";
    return std::nullopt;
}

std::optional<Bytes> unpackEmbeddedImage(std::string_view base64Text, std::string& error) {
    auto packed = decodeBase64(base64Text);
    if (!packed) {
        error = "invalid base64";
        return std::nullopt;
    }
    if (packed->empty()) {
        error = "empty image data";
        return std::nullopt;
    }
    if (startsWithPng(*packed)) return packed;
    return inflateGzipOrZlib(*packed, error);
}

}  // namespace tiplow
