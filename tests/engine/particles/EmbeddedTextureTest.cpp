// Unpacking of embedded particle textures: base64, gzip and zlib.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/particles/EmbeddedTexture.h"
#include "engine/particles/ParticleDefinition.h"
#include "tests/engine/particles/LogCapture.h"

namespace tiplow {
namespace {

// A 2 x 1 RGBA PNG (one red pixel, one half-transparent green one), and that file packed the
// way particle tools embed it. Made with Python's zlib and gzip modules; the gzip member
// carries a file name and a time stamp, as exporters write them.
constexpr const char* kPngHex =
    "89504e470d0a1a0a0000000d4948445200000002000000010806000000f4227f8a0000000f49444154789c63"
    "f8cfc0f01f081b001079037e7d63ced70000000049454e44ae426082";
// The line feeds are part of the text, so this sample also needs a decoder that skips line breaks.
constexpr const char* kGzipBase64 =
    "H4sICADxU2UC/3NwYXJrLnBuZwDrDPBz5+WS4mJgYOD19HAJAtJMQMzIwQYkvyjV\n"
    "dwEpfk8Xx5CKOck/zh/4IM8hzSBQyVxXm3zuOlCKwdPVz2WdU0ITAFAG7NtIAAAA\n";
// The literal is split only in the source; the text itself is one unbroken line.
constexpr const char* kZlibBase64 =
    "eJzrDPBz5+WS4mJgYOD19HAJAtJMQMzIwQYkvyjVdwEpfk8Xx5CKOck/zh/4IM8hzSBQyVxXm3zuOlCKwdPVz2WdU0"
    "ITAA+UEfA=";

// Takes two digits per byte; an odd last digit would be dropped.
Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// An encoder kept apart from the decoder under test, so that tests can pack bytes they have
// changed. Each group of three bytes becomes four 6-bit digits, and missing bytes count as zero
// and show as '='. "Ma" gives n = 0x4D6100, digits 19, 22 and 4, hence "TWE=".
std::string toBase64(const Bytes& data) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::uint32_t n = std::uint32_t(data[i]) << 16 |
                                (i + 1 < data.size() ? std::uint32_t(data[i + 1]) << 8 : 0) |
                                (i + 2 < data.size() ? std::uint32_t(data[i + 2]) : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < data.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? digits[n & 63] : '=';
    }
    return out;
}

struct Base64Case {
    const char* text;
    // nullopt means the text must be refused, which is different from decoding to no bytes.
    std::optional<std::string> bytes;
};

TEST(DecodeBase64, Table) {
    // The "+/+/" row covers digits 62 and 63, the two that are neither letters nor numbers; its
    // expected string gives its length because the bytes are not text.
    const Base64Case cases[] = {
        {"", std::string()},
        {"TWFu", std::string("Man")},
        {"TWE=", std::string("Ma")},
        {"TWE", std::string("Ma")},  // padding left off
        {"TQ==", std::string("M")},
        {"TW\nFu\r\n TQ==", std::string("ManM")},  // wrapped lines
        {"+/+/", std::string("\xfb\xff\xbf", 3)},
        {"TWFuT", std::nullopt},  // one character cannot end a byte
        {"TW*u", std::nullopt},
        {"TQ==TQ==", std::nullopt},  // data after padding
    };
    for (const Base64Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = decodeBase64(c.text);
        // Stops the test on a mismatch, so a decoded value below implies that c.bytes can be
        // dereferenced.
        ASSERT_EQ(decoded.has_value(), c.bytes.has_value());
        if (decoded) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes);
        }
    }
}

TEST(UnpackEmbeddedImage, GzipZlibAndPlainPngAllGiveThePngFile) {
    const Bytes png = fromHex(kPngHex);
    // The third packing is base64 alone, with no compression, so the decoded bytes must be
    // recognised as a PNG and handed on unchanged.
    const std::string packings[] = {kGzipBase64, kZlibBase64, toBase64(png)};
    for (const std::string& text : packings) {
        SCOPED_TRACE(text);
        std::string error;
        const auto image = unpackEmbeddedImage(text, error);
        ASSERT_TRUE(image.has_value()) << error;
        EXPECT_EQ(*image, png);
    }
}

TEST(UnpackEmbeddedImage, DamagedGzipIsRefused) {
    const Bytes gzip = *decodeBase64(kGzipBase64);
    // A gzip member starts with 10 fixed bytes, followed here by the file name and its closing
    // zero: 10 + 9 + 1 = 20, where the deflate data begins.
    const std::size_t nameEnd = 10 + std::string("spark.png").size() + 1;
    struct Damage {
        const char* name;
        std::function<void(Bytes&)> apply;
    };
    // The offsets follow the gzip layout. The last 8 bytes are the CRC and then the length, 4
    // bytes each, so size - 8 and size - 4 hit the first byte of each. Cutting to 14 bytes leaves
    // four characters of the name and no closing zero. Byte 2 is the compression method, where 8
    // stands for deflate. XOR with a nonzero mask is sure to change the byte.
    const Damage damages[] = {
        {"bit flipped in the deflate data", [&](Bytes& b) { b[nameEnd + 20] ^= 0x10; }},
        {"wrong CRC", [](Bytes& b) { b[b.size() - 8] ^= 0xff; }},
        {"wrong length", [](Bytes& b) { b[b.size() - 4] ^= 0x01; }},
        {"cut in the trailer", [](Bytes& b) { b.resize(b.size() - 3); }},
        {"cut in the file name", [](Bytes& b) { b.resize(14); }},
        {"not deflate", [](Bytes& b) { b[2] = 7; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Each case damages a fresh copy, so only one fault is present at a time.
        Bytes damaged = gzip;
        d.apply(damaged);
        std::string error;
        // Encoding the damaged bytes again keeps the base64 valid, so the refusal has to come from
        // the gzip stage.
        EXPECT_FALSE(unpackEmbeddedImage(toBase64(damaged), error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

// The image text goes into the XML unescaped, so callers must pass none with '<' or '&' in it;
// base64 has neither.
std::string plistWithImage(const std::string& imageBase64) {
    return "<plist version=\"1.0\"><dict>"
           "<key>textureFileName</key><string>spark.png</string>"
           "<key>textureImageData</key><string>" +
           imageBase64 + "</string></dict></plist>";
}

TEST(ParticleDefinitionTexture, EmbeddedImageIsUnpackedIntoTheDefinition) {
    test::LogCapture log;
    const auto def = ParticleDefinition::parse(plistWithImage(kGzipBase64), "fx.plist");
    ASSERT_TRUE(def.has_value());
    EXPECT_TRUE(log.lines().empty());
    // Compared with the PNG itself: the definition holds the unpacked file, not the gzip bytes.
    EXPECT_EQ(def->textureImageData, fromHex(kPngHex));
    EXPECT_EQ(def->textureFileName, "spark.png");
}

TEST(ParticleDefinitionTexture, BrokenEmbeddedImageIsDroppedWithOneLogLine) {
    // The first text fails in the base64 decoder. "AAAA" is valid base64, so it gets through and
    // fails as an image.
    const std::string broken[] = {"not base64 at all!", "AAAA", ""};
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        test::LogCapture log;
        const auto def = ParticleDefinition::parse(plistWithImage(text), "fx.plist");
        ASSERT_TRUE(def.has_value());  // the file name still gives the effect its texture
        EXPECT_TRUE(def->textureImageData.empty());
        EXPECT_EQ(def->textureFileName, "spark.png");
        // An empty image string counts as no image and is not logged; the other two give one line
        // each. The capture is created anew in each round, so lines do not add up across cases.
        EXPECT_EQ(log.lines().size(), text.empty() ? 0u : 1u);
    }
}

}  // namespace
}  // namespace tiplow
