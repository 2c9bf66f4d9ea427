// Unpacks the image that particle design tools embed in a definition: base64 text of a
// gzip'd (or zlib-wrapped) image file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiplow {

using Bytes = std::vector<std::uint8_t>;

// Standard base64 (RFC 4648) with '=' padding optional; white space is skipped. Nullopt on any
// other character or a dangling final character.
[[nodiscard]] std::optional<Bytes> decodeBase64(std::string_view text);

// Inflates a gzip member (RFC 1952: header, raw deflate, CRC-32 and length checked) or a zlib
// stream (RFC 1950). On failure returns nullopt and says why in `error`.
[[nodiscard]] std::optional<Bytes> inflateGzipOrZlib(const Bytes& packed, std::string& error);

// base64 → inflate; data that is already an uncompressed PNG is passed through.
[[nodiscard]] std::optional<Bytes> unpackEmbeddedImage(std::string_view base64Text,
                                                       std::string& error);

}  // namespace tiplow
