// Text and number helpers shared by the settings backends: UTF-8 checks and float-to-JSON.
#pragma once

#include "engine/core/EventSink.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tiplow::settingtext {

// Length of the well-formed UTF-8 sequence starting at `at`, or 0 when the byte there starts
// none. Strict like JSON writers: no overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] inline std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0u) != 0x80u) return 0;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    if (length == 3 && (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) {
        return 0;
    }
    if (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) return 0;
    return length;
}

[[nodiscard]] inline bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// For showing text in events: every byte that starts no valid sequence becomes U+FFFD, so a
// JSON writer never rejects it.
[[nodiscard]] inline std::string displayText(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string shown;
    shown.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            shown += "\xEF\xBF\xBD";
            ++at;
        } else {
            shown.append(text.substr(at, length));
            at += length;
        }
    }
    return shown;
}

// The shortest decimal of a float, for events and files.
[[nodiscard]] inline double shortestDouble(float value) { return eventNumber(value); }

}  // namespace tiplow::settingtext
