// Pictures decoded a few rows at a time come out as stb_image decodes them whole, for every
// colour type and depth, every filter, kept boxes, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/core/TextureDecoder.h"
#include "tests/support/EngineFixture.h"

namespace tiplow {
namespace {

std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string chunk(const std::string& type, const std::string& body) {
    const std::string typed = type + body;
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : typed) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return be32(std::uint32_t(body.size())) + typed + be32(~crc);
}

// zlib data in stored blocks of at most `block` bytes (no encoder needed).
std::string stored(const std::string& raw, std::size_t block) {
    std::string out = "\x78\x01";
    for (std::size_t at = 0; at < raw.size() || at == 0; at += block) {
        const std::size_t n = std::min(block, raw.size() - at);
        const bool last = at + n >= raw.size();
        out += char(last ? 1 : 0);
        out += char(n & 0xff);
        out += char(n >> 8);
        out += char(~n & 0xff);
        out += char((~n >> 8) & 0xff);
        out += raw.substr(at, n);
        if (last) break;
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return out + be32(b << 16 | a);
}

struct Picture {
    const char* name;
    int colour, depth;
    int paletteSize;  // PLTE entries (colour 3)
    std::string transparency;  // tRNS body
};

int channelsOf(int colour) { return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1; }

// A `w` x `h` picture of pseudo-random filtered rows, each row's filter in turn None to Paeth,
// with its image data split over two chunks.
std::string makePng(const Picture& p, int w, int h) {
    std::string raw;
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, std::uint8_t(seed >> 16); };
    const std::size_t rowBytes = (std::size_t(w) * std::size_t(channelsOf(p.colour)) * std::size_t(p.depth) + 7) / 8;
    for (int y = 0; y < h; ++y) {
        raw += char(y % 5);
        for (std::size_t i = 0; i < rowBytes; ++i) raw += char(next());
    }
    std::string header = be32(std::uint32_t(w)) + be32(std::uint32_t(h));
    header += char(p.depth);
    header += char(p.colour);
    header += std::string(3, '\0');
    std::string png = "\x89PNG\r\n\x1a\n" + chunk("IHDR", header);
    if (p.paletteSize > 0) {
        std::string palette;
        for (int i = 0; i < p.paletteSize * 3; ++i) palette += char(next());
        png += chunk("PLTE", palette);
    }
    if (!p.transparency.empty()) png += chunk("tRNS", p.transparency);
    const std::string data = stored(raw, 37);
    png += chunk("IDAT", data.substr(0, data.size() / 2)) + chunk("IDAT", data.substr(data.size() / 2));
    return png + chunk("IEND", "");
}

class TextureDecoderTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("tiplow-decoder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        EngineFixture::TearDown();
    }

    struct Both {
        std::vector<std::uint8_t> whole, sliced;
        int steps = 0;  // decodeStep calls that left work for the next
    };
    // The file decoded by stb at once (transparent where stb refuses it, as a texture is),
    // and a slice of `rows` at a time, both into `box`.
    Both decodeBoth(const std::string& png, int w, int h, const TexelRect& box, int rows) {
        const std::string path = (dir / "picture.png").string();
        std::ofstream(path, std::ios::binary) << png;
        Both out;
        out.whole.assign(box.area() * 4, 0);
        if (RefPtr<Texture> a = Texture::decodePng("a.png", reinterpret_cast<const std::uint8_t*>(png.data()), png.size())) {
            for (int y = 0; y < box.h; ++y)
                std::memcpy(&out.whole[std::size_t(y) * std::size_t(box.w) * 4],
                            &a->pixels()[(std::size_t(box.y + y) * std::size_t(w) + std::size_t(box.x)) * 4],
                            std::size_t(box.w) * 4);
        }
        RefPtr<Texture> b = Texture::fromFile("b.png", path, w, h);
        if (!(box == TexelRect{0, 0, w, h})) {
            EXPECT_TRUE(b->trimTo({box}));
        }
        while (!b->decodeStep(rows)) ++out.steps;
        EXPECT_TRUE(b->pixelsResident());
        out.sliced = b->pixels();
        return out;
    }
    std::filesystem::path dir;
};

TEST_F(TextureDecoderTest, EveryColourTypeAndDepthDecodesInSlicesAsStbDecodesIt) {
    const std::string key8 = std::string("\0\x5a", 2);
    const Picture pictures[] = {
        {"Grey1", 0, 1, 0, ""},
        {"Grey2", 0, 2, 0, ""},
        {"Grey4", 0, 4, 0, ""},
        {"Grey8", 0, 8, 0, ""},
        {"Grey8Keyed", 0, 8, 0, key8},
        {"Grey2Keyed", 0, 2, 0, std::string("\0\x02", 2)},
        {"Rgb", 2, 8, 0, ""},
        {"RgbKeyed", 2, 8, 0, key8 + key8 + key8},
        {"Palette1", 3, 1, 2, ""},
        {"Palette2", 3, 2, 4, std::string("\x10\x80", 2)},
        {"Palette4", 3, 4, 16, ""},
        {"Palette8", 3, 8, 256, std::string(100, '\x40')},
        {"GreyAlpha", 4, 8, 0, ""},
        {"Rgba", 6, 8, 0, ""},
    };
    constexpr int kW = 37, kH = 23;
    for (const Picture& p : pictures) {
        for (const TexelRect box : {TexelRect{0, 0, kW, kH}, TexelRect{3, 5, 29, 11}}) {
            SCOPED_TRACE(std::string(p.name) + " box " + std::to_string(box.x));
            const Both both = decodeBoth(makePng(p, kW, kH), kW, kH, box, 2);
            ASSERT_EQ(both.whole.size(), box.area() * 4);
            EXPECT_EQ(both.sliced, both.whole);
            // Really in slices: the rows up to the box's last, two at a time.
            EXPECT_GE(both.steps, (box.y + box.h) / 2 - 1);
        }
    }
}

TEST_F(TextureDecoderTest, ADamagedFileGivesWhatStbGivesWhereverTheDamageIs) {
    const Picture p{"Palette8", 3, 8, 256, std::string(7, '\x80')};
    const std::string png = makePng(p, 11, 7);
    const std::size_t firstData = png.find("IDAT") + 4;
    for (std::size_t at = firstData; at + 12 < png.size(); ++at) {
        std::string damaged = png;
        damaged[at] = char(damaged[at] ^ 0x5c);
        SCOPED_TRACE(at);
        const Both both = decodeBoth(damaged, 11, 7, {0, 0, 11, 7}, 1);
        EXPECT_EQ(both.sliced, both.whole);
    }
}

// The queue a platform with idle time works through between frames: what a node holds goes
// first, a step is a few rows, a finished picture waits for its upload, and what was drawn
// meanwhile is not decoded again.
TEST_F(TextureDecoderTest, PicturesDecodedAheadComeHeldFirstAndWaitForTheirUpload) {
    TextureCache& cache = Engine::get().textures();
    cache.setSearchPaths({dir.string()});
    const Picture rgba{"Rgba", 6, 8, 0, ""};
    for (const char* name : {"a.png", "b.png", "c.png"}) std::ofstream(dir / name, std::ios::binary) << makePng(rgba, 40, 64);
    for (const char* name : {"a.png", "b.png", "c.png"}) cache.decodeAhead(name);
    EXPECT_EQ(cache.queuedCount(), 3u);
    // Nothing is read until there is time for it.
    EXPECT_TRUE(cache.decodeQueued([] { return false; }));
    EXPECT_FALSE(cache.contains("a.png"));

    const RefPtr<Texture> b = cache.get("b.png");  // a node's, say
    const RefPtr<Texture> c = cache.get("c.png");
    c->rendererData = std::make_shared<int>(0);  // drawn before its turn
    EXPECT_TRUE(cache.heldWaiting());
    int slices = 0;
    auto someTime = [&] { return slices++ < 2; };
    EXPECT_FALSE(cache.decodeQueued(someTime));
    EXPECT_FALSE(b->pixelsResident()) << "two slices of a few rows do not make a picture";
    bool heldDone = false;
    for (int frame = 0; frame < 100 && !heldDone; ++frame) {
        slices = 0;
        heldDone = cache.decodeQueued(someTime);
    }
    ASSERT_TRUE(heldDone);
    EXPECT_TRUE(b->pixelsResident());
    EXPECT_FALSE(cache.get("a.png")->pixelsResident()) << "the held picture goes first";
    EXPECT_TRUE(cache.heldWaiting()) << "decoded, its upload is still to come";
    EXPECT_EQ(cache.takeDecodedAhead().get(), b.get());
    EXPECT_FALSE(cache.heldWaiting());
    EXPECT_FALSE(cache.takeDecodedAhead());

    while (cache.queuedCount() > 0) cache.decodeQueued([] { return true; });
    EXPECT_EQ(cache.takeDecodedAhead().get(), cache.get("a.png").get());
    EXPECT_FALSE(cache.takeDecodedAhead());
    EXPECT_FALSE(c->pixelsResident()) << "a picture on the GPU is not decoded again";
    // The same texels as a picture decoded when first drawn.
    const RefPtr<Texture> drawn = Texture::fromFile("b2.png", (dir / "b.png").string(), 40, 64);
    EXPECT_EQ(b->pixels(), drawn->pixels());
}

TEST(TextureDecoderSteps, FilesItDoesNotDecodeAreLeftToStb) {
    const std::string cases[] = {
        "not a png at all",
        // 16 bits a channel, and interlaced: stb's alone.
        "\x89PNG\r\n\x1a\n" + chunk("IHDR", be32(4) + be32(4) + std::string("\x10\x02\0\0\0", 5)) + chunk("IEND", ""),
        "\x89PNG\r\n\x1a\n" + chunk("IHDR", be32(4) + be32(4) + std::string("\x08\x02\0\0\x01", 5)) + chunk("IEND", ""),
    };
    for (const std::string& png : cases) {
        TextureDecoder decoder(std::vector<std::uint8_t>(png.begin(), png.end()), 4, 4, {0, 0, 4, 4});
        EXPECT_EQ(decoder.step(4), TextureDecoder::Status::Unsupported);
    }
}

}  // namespace
}  // namespace tiplow
