// The texture cache: loaded once, placeholders for missing and broken files.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TIPLOW_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIPLOW_ALLOCATION_HOOKS 1
#endif
#endif
#ifdef TIPLOW_ALLOCATION_HOOKS
// From the sanitizer runtime; g++ 12 ships no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));
#endif

#include "engine/core/Sprite.h"
#include "engine/core/Texture.h"
#include "tests/support/EngineFixture.h"

namespace tiplow {
namespace {

class TextureTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("tiplow-textures-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        Engine::get().textures().setSearchPaths({dir.string()});
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        EngineFixture::TearDown();
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::filesystem::path dir;
};

// A 2 x 1 RGBA PNG (red, transparent), written by hand so the test needs no encoder.
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f,
    0x8a, 0x00, 0x00, 0x00, 0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
    0x44, 0x0c, 0x0c, 0x00, 0x0c, 0xfc, 0x01, 0xff, 0x5c, 0xfd, 0x14, 0x95, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST_F(TextureTest, LoadsEachFileOnceBySize) {
    write("tiny.png", std::string(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng));
    RefPtr<Texture> a = Engine::get().textures().get("tiny.png");
    ASSERT_FALSE(a->isPlaceholder());
    EXPECT_EQ(a->size(), Size(2, 1));
    EXPECT_EQ(a->pixels()[0], 255);  // red
    EXPECT_EQ(a->pixels()[7], 0);    // transparent
    EXPECT_EQ(Engine::get().textures().get("tiny.png").get(), a.get());
}

// kTinyPng with an "opAq" chunk of `body` after its header, as the pack's generator writes it.
std::string tinyPngMarked(const std::vector<std::uint8_t>& body) {
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    std::string chunk = "opAq" + std::string(body.begin(), body.end());
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : chunk) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    const std::string png(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);
    constexpr std::size_t kAfterHeader = 8 + 25;
    return png.substr(0, kAfterHeader) + be32(std::uint32_t(body.size())) + chunk + be32(~crc) +
           png.substr(kAfterHeader);
}

struct MarkCase {
    const char* name;
    std::vector<std::uint8_t> body;
    bool trimmed;
    TexelRect box;
};

TEST_F(TextureTest, KeepsOnlyTheVisibleRectanglesAPictureMarksAndDrawsOthersWhole) {
    const MarkCase cases[] = {
        {"TheRedTexel", {1, 1, 0, 0, 0, 0, 0, 1, 0, 1}, true, {0, 0, 1, 1}},
        {"NothingVisible", {1, 0}, true, {0, 0, 0, 0}},
        {"PastTheEdge", {1, 1, 0, 1, 0, 0, 0, 2, 0, 1}, false, {0, 0, 2, 1}},
        {"UnknownVersion", {2, 1, 0, 0, 0, 0, 0, 1, 0, 1}, false, {0, 0, 2, 1}},
        {"CountBeyondTheChunk", {1, 3, 0, 0, 0, 0, 0, 1, 0, 1}, false, {0, 0, 2, 1}},
        {"Overlapping", {1, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 2, 0, 1}, false, {0, 0, 2, 1}},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".png";
        write(file, tinyPngMarked(c.body));
        RefPtr<Texture> t = Engine::get().textures().get(file);
        ASSERT_FALSE(t->isPlaceholder());
        // The node's size stays the whole picture's, whatever is kept.
        EXPECT_EQ(t->width(), 2);
        EXPECT_EQ(t->height(), 1);
        EXPECT_EQ(t->isTrimmed(), c.trimmed);
        EXPECT_EQ(t->box(), c.box);
        EXPECT_EQ(t->pixels().size(), c.box.area() * 4);
        if (c.box.area() > 0) {
            EXPECT_EQ(t->pixels()[0], 255);  // red first, in every case
        }
    }
}

TEST_F(TextureTest, PixelsLetGoAreReadAgainFromTheFile) {
    write("marked.png", tinyPngMarked({1, 1, 0, 0, 0, 0, 0, 1, 0, 1}));
    RefPtr<Texture> t = Engine::get().textures().get("marked.png");
    const std::vector<std::uint8_t> before = t->pixels();
    EXPECT_EQ(Engine::get().textures().residentBytes(), 4u);
    EXPECT_EQ(Engine::get().textures().wholeBytes(), 8u);
    ASSERT_TRUE(t->releasePixels());
    EXPECT_FALSE(t->pixelsResident());
    EXPECT_EQ(Engine::get().textures().residentBytes(), 0u);
    EXPECT_EQ(t->pixels(), before);
    EXPECT_TRUE(t->pixelsResident());

    // With no file to read back from, the pixels stay.
    RefPtr<Texture> made = makeRef<Texture>("made", 1, 1, std::vector<std::uint8_t>{1, 2, 3, 4});
    EXPECT_FALSE(made->releasePixels());
    EXPECT_EQ(made->pixels(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(TextureTest, MissingAndBrokenImagesGiveAVisiblePlaceholderAndOneLogLine) {
    write("broken.png", "\x89PNG\r\n\x1a\nnot really");
    write("empty.png", "");
    for (const char* name : {"missing.png", "broken.png", "empty.png", "../escape.png"}) {
        logs.clear();
        RefPtr<Sprite> sprite = Sprite::create(name);
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->getTexture()->isPlaceholder()) << name;
        EXPECT_EQ(sprite->getContentSize(), Size(32, 32)) << name;
        ASSERT_EQ(logs.size(), 1u) << name;
        EXPECT_NE(logs[0].find(name), std::string::npos) << logs[0];
        Sprite::create(name);  // cached: no second line
        EXPECT_EQ(logs.size(), 1u) << name;
    }
}

// The largest single allocation while `run` runs; the sanitizer's hooks see every malloc.
template <class Run>
std::size_t largestAllocation(Run run) {
#ifdef TIPLOW_ALLOCATION_HOOKS
    static std::atomic<bool> watching{false};
    static std::atomic<std::size_t> largest{0};
    static const bool installed = [] {
        __sanitizer_install_malloc_and_free_hooks(
            [](const volatile void*, std::size_t size) {
                if (watching && size > largest) largest = size;
            },
            [](const volatile void*) {});
        return true;
    }();
    (void)installed;
    largest = 0;
    watching = true;
    run();
    watching = false;
    return largest;
#else
    run();
    return 0;
#endif
}

std::vector<std::uint8_t> tinyPng() {
    return std::vector<std::uint8_t>(kTinyPng, kTinyPng + sizeof kTinyPng);
}

// A few hundred bytes whose own numbers ask for gigabytes: a chunk that claims more bytes than
// the file has (stb grew its buffer to the claim before reading), and a header announcing a
// picture far larger than any the game draws (stb reserved it before decoding).
TEST(TextureDecode, NumbersInTheFileNeverBecomeAHugeAllocation) {
    std::vector<std::uint8_t> longChunk = tinyPng();
    const std::uint8_t claim[] = {0x5d, 0x18, 0x00, 0x3a, 'I', 'D', 'A', 'T', 1, 2, 3, 4};
    longChunk.insert(longChunk.begin() + 33, std::begin(claim), std::end(claim));

    std::vector<std::uint8_t> hugeHeader = tinyPng();
    const std::uint8_t side[] = {0x00, 0x00, 0x40, 0x00};  // 16384
    std::memcpy(&hugeHeader[16], side, 4);
    std::memcpy(&hugeHeader[20], side, 4);

    std::vector<std::uint8_t> tooManyPixels = tinyPng();
    const std::uint8_t wide[] = {0x00, 0x00, 0x20, 0x00};  // 8192 x 8192: each side allowed
    std::memcpy(&tooManyPixels[16], wide, 4);
    std::memcpy(&tooManyPixels[20], wide, 4);

    for (const auto* png : {&longChunk, &hugeHeader, &tooManyPixels}) {
        RefPtr<Texture> texture;
        const std::size_t largest = largestAllocation(
            [&] { texture = Texture::decodePng("claim.png", png->data(), png->size()); });
        EXPECT_FALSE(texture);
        EXPECT_LT(largest, std::size_t(1) << 20);
    }
    EXPECT_TRUE(Texture::decodePng("tiny.png", kTinyPng, sizeof kTinyPng));
}

// stb copies an empty first IDAT into its buffer before allocating it: memcpy from a null
// pointer, undefined even for zero bytes. Such a file is refused before stb sees it.
TEST(TextureDecode, AnEmptyFirstImageDataChunkIsRefused) {
    std::vector<std::uint8_t> png = tinyPng();
    const std::uint8_t empty[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
    png.insert(png.begin() + 33, std::begin(empty), std::end(empty));
    EXPECT_FALSE(Texture::decodePng("empty-idat.png", png.data(), png.size()));
    // The same chunk cut short before its CRC, at the end of the file.
    png.resize(33 + 10);
    EXPECT_FALSE(Texture::decodePng("cut-idat.png", png.data(), png.size()));
}

}  // namespace
}  // namespace tiplow
