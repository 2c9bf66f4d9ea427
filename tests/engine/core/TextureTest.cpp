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
    std::vector<TexelSlant> slants;
};

TEST_F(TextureTest, KeepsOnlyTheVisibleRectanglesAPictureMarksAndDrawsOthersWhole) {
    const MarkCase cases[] = {
        {"TheRedTexel", {1, 1, 0, 0, 0, 0, 0, 1, 0, 1}, true, {0, 0, 1, 1}, {}},
        {"NothingVisible", {1, 0}, true, {0, 0, 0, 0}, {}},
        {"PastTheEdge", {1, 1, 0, 1, 0, 0, 0, 2, 0, 1}, false, {0, 0, 2, 1}, {}},
        {"UnknownVersion", {3, 1, 0, 0, 0, 0, 0, 1, 0, 1}, false, {0, 0, 2, 1}, {}},
        // Version 2: y, h (16 bits), then the left side's x at the top and bottom edges, the
        // right side's (8 bits).
        {"TheRedTexelLeaningIn", {2, 1, 0, 0, 0, 1, 0, 0, 1, 1}, true, {0, 0, 1, 1}, {{0, 0, 1, 1}}},
        {"ATrapezoidOverBothTexels", {2, 1, 0, 0, 0, 1, 0, 1, 1, 2}, false, {0, 0, 2, 1}, {{0, 1, 1, 2}}},
        {"SidesCrossed", {2, 1, 0, 0, 0, 1, 1, 0, 0, 1}, false, {0, 0, 2, 1}, {}},
        {"ATrapezoidPastTheEdge", {2, 1, 0, 0, 0, 1, 0, 0, 1, 3}, false, {0, 0, 2, 1}, {}},
        {"ATrapezoidCutShort", {2, 1, 0, 0, 0, 1, 0, 0, 1}, false, {0, 0, 2, 1}, {}},
        {"CountBeyondTheChunk", {1, 3, 0, 0, 0, 0, 0, 1, 0, 1}, false, {0, 0, 2, 1}, {}},
        {"Overlapping", {1, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 2, 0, 1}, false, {0, 0, 2, 1}, {}},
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
        EXPECT_EQ(t->visibleSlants(), c.slants);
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

// Runs `run` with every allocation it makes filled with `fill` first, as a heap that held
// other data would leave it; the sanitizer's hooks see each block before it is handed out.
template <class Run>
bool withNewBlocksFilled(std::uint8_t fill, Run run) {
#ifdef TIPLOW_ALLOCATION_HOOKS
    static std::atomic<bool> filling{false};
    static std::atomic<std::uint8_t> pattern{0};
    static const bool installed = [] {
        __sanitizer_install_malloc_and_free_hooks(
            [](const volatile void* block, std::size_t size) {
                if (filling) std::memset(const_cast<void*>(block), pattern, size);
            },
            [](const volatile void*) {});
        return true;
    }();
    (void)installed;
    pattern = fill;
    filling = true;
    run();
    filling = false;
    return true;
#else
    (void)fill;
    (void)run;
    return false;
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

// A damaged file the fuzzer found: stb read bytes of its buffers that the file never filled, so
// the picture changed with whatever the heap held before.
const std::uint8_t kUnfilledPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x44, 0x00, 0x00, 0x00, 0x40, 0x08, 0x02, 0x00, 0x00, 0x00, 0xaa, 0x69, 0x71,
    0xde, 0x00, 0x00, 0x02, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x5e, 0x63, 0x64, 0x60, 0x60, 0xf8,
    0xcf, 0x30, 0x82, 0x01, 0x13, 0xc3, 0x08, 0x07, 0xa3, 0x01, 0x30, 0x9a, 0x02, 0x46, 0xb3, 0xc0,
    0xc8, 0x0e, 0x81, 0xd1, 0x32, 0x60, 0xa4, 0x97, 0x01, 0x2c, 0x98, 0x01, 0x90, 0xc0, 0x20, 0x08,
    0x14, 0x24, 0x17, 0x33, 0x31, 0x2c, 0x20, 0x29, 0x4c, 0xff, 0x33, 0x24, 0x30, 0xbc, 0x07, 0xea,
    0x20, 0x17, 0x33, 0x90, 0x68, 0x1f, 0xba, 0xe3, 0x30, 0x03, 0x40, 0x85, 0xc2, 0x34, 0x71, 0x87,
    0x44, 0xfd, 0xf4, 0xb6, 0x0f, 0xcd, 0x79, 0xa3, 0x01, 0x80, 0x11, 0x5f, 0xaa, 0x14, 0xa6, 0x80,
    0x1d, 0x24, 0xea, 0xa7, 0xb7, 0x7d, 0x34, 0x4f, 0x01, 0x0c, 0x74, 0xce, 0x06, 0x14, 0xc6, 0x17,
    0x0b, 0xd5, 0x53, 0x00, 0x03, 0x9d, 0x53, 0x00, 0xd5, 0x03, 0x80, 0xd2, 0x42, 0x69, 0x34, 0x05,
    0x0c, 0xad, 0x14, 0x30, 0x3a, 0x1e, 0xc0, 0x30, 0xc2, 0xc1, 0x68, 0x5f, 0x60, 0xa4, 0xa7, 0x00,
    0x16, 0xda, 0x05, 0x80, 0x01, 0xd8, 0x68, 0x21, 0xa8, 0x05, 0x30, 0x5a, 0x18, 0x8d, 0x8f, 0x4b,
    0xbe, 0x81, 0xe1, 0x02, 0x5d, 0xe2, 0x86, 0x69, 0x33, 0x05, 0xd0, 0x2a, 0x04, 0x84, 0x28, 0x34,
    0xf8, 0x1d, 0xc3, 0x68, 0x0a, 0xa0, 0x47, 0x08, 0xd0, 0xae, 0x0c, 0x18, 0x4d, 0x01, 0xf7, 0x02,
    0x74, 0xa1, 0x5d, 0x0a, 0x10, 0xa6, 0x30, 0x00, 0xee, 0x8c, 0x96, 0x01, 0x0c, 0x83, 0x30, 0x0c,
    0xf8, 0x9f, 0xc0, 0xc0, 0x70, 0x1b, 0xe8, 0x24, 0x50, 0xcc, 0xa0, 0xd6, 0xe0, 0xd8, 0x42, 0x1b,
    0x0b, 0x24, 0x82, 0x0c, 0x00, 0x29, 0x81, 0x29, 0x83, 0x75, 0x42, 0x41, 0x09, 0x07, 0x84, 0xcd,
    0xa1, 0xbe, 0x47, 0x36, 0x06, 0x17, 0x1b, 0x39, 0xb1, 0x35, 0x90, 0x18, 0x6a, 0x44, 0x67, 0x01,
    0x41, 0x02, 0x06, 0xbf, 0x67, 0x18, 0x9a, 0x60, 0xf0, 0xd6, 0x02, 0x74, 0x0a, 0x4f, 0xfa, 0xa7,
    0x02, 0x4e, 0x22, 0x7d, 0xc6, 0x49, 0x66, 0x08, 0x7c, 0x27, 0x4d, 0x1f, 0xd5, 0x02, 0x00, 0xc3,
    0x5a, 0x5c, 0x65, 0x00, 0xe7, 0xe0, 0xca, 0x2a, 0xa3, 0x7d, 0xf8, 0x61, 0xe3, 0x43, 0x90, 0xd4,
    0x88, 0xc3, 0xd5, 0x0e, 0x10, 0x1a, 0x29, 0x59, 0x60, 0x88, 0x54, 0x0a, 0xb4, 0xab, 0x05, 0x1a,
    0x20, 0xfd, 0x79, 0x58, 0xa7, 0x0e, 0x46, 0xdf, 0x41, 0x4a, 0x01, 0xc4, 0xd4, 0xeb, 0xb4, 0x0e,
    0x47, 0xda, 0x15, 0x82, 0xb8, 0x5c, 0xce, 0x45, 0x63, 0x2f, 0xbd, 0x1b, 0x2c, 0xb5, 0xc0, 0x10,
    0xc9, 0x02, 0xa3, 0xb5, 0x00, 0xcd, 0x6a, 0x01, 0x5c, 0x06, 0x0f, 0xb2, 0x76, 0x00, 0xfd, 0xcb,
    0x80, 0x41, 0x96, 0x35, 0x46, 0xb3, 0xc0, 0x68, 0x16, 0x20, 0x32, 0x04, 0x04, 0x19, 0x86, 0x27,
    0x18, 0xcd, 0x02, 0xa3, 0x59, 0x60, 0x84, 0x67, 0x01, 0x96, 0xc1, 0x9f, 0xb3, 0x85, 0x19, 0x98,
    0x81, 0x8e, 0x04, 0x61, 0x2e, 0x28, 0x0d, 0x62, 0x8b, 0x20, 0xb1, 0xc5, 0x91, 0xd8, 0x01, 0x0c,
    0xc2, 0x0c, 0xec, 0x40, 0x3e, 0x1b, 0x10, 0x83, 0xe8, 0x39, 0x0c, 0xb7, 0xf0, 0x7a, 0x91, 0x65,
    0xd0, 0x67, 0x01, 0x76, 0x12, 0xa3, 0x88, 0x0f, 0x4d, 0xfd, 0x67, 0x01, 0x76, 0x12, 0xa3, 0x88,
    0x0f, 0x4d, 0xfd, 0x27, 0x86, 0x41, 0x16, 0x00, 0x24, 0xfa, 0x87, 0x61, 0xb0, 0x04, 0x00, 0xc3,
    0x54, 0x0a, 0xb4, 0xab, 0x05, 0x1a, 0x20, 0xfd, 0x79, 0x58, 0xa7, 0x0e, 0x46, 0xdf, 0x41, 0x4a,
    0x01, 0xc4, 0xd4, 0xeb, 0xb4, 0x0e, 0x47, 0xda, 0x15, 0x82, 0xb8, 0x5c, 0xce, 0x45, 0x63, 0x2f,
    0xbd, 0x1b, 0x2c, 0xb5, 0xc0, 0x10, 0xc9, 0x02, 0xa3, 0xb5, 0x00, 0xcd, 0x6a, 0x01, 0x5c, 0x06,
    0xd1, 0x14, 0x30, 0x9a, 0x05, 0x46, 0x76, 0x08, 0x8c, 0x96, 0x01, 0x23, 0xbd, 0x0c, 0x00, 0x00,
    0x3e, 0x46, 0x3f, 0x31, 0xbc, 0x47, 0xa8, 0x6d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44,
    0xae, 0x42, 0x60, 0x82,
};

TEST(TextureDecode, ADamagedFileDecodesToTheSamePixelsWhateverTheHeapHeld) {
    std::vector<std::uint8_t> first;
    for (std::uint8_t fill : {0x00, 0x5a, 0xa5, 0xff}) {
        RefPtr<Texture> texture;
        if (!withNewBlocksFilled(fill, [&] {
                texture = Texture::decodePng("unfilled.png", kUnfilledPng, sizeof kUnfilledPng);
            }))
            GTEST_SKIP() << "needs the sanitizer's allocation hooks";
        ASSERT_TRUE(texture);
        if (first.empty()) first = texture->pixels();
        else EXPECT_EQ(texture->pixels(), first) << "new blocks filled with " << int(fill);
    }
}

}  // namespace
}  // namespace tiplow
