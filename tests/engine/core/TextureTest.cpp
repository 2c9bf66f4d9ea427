// The texture cache: loaded once, placeholders for missing and broken files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace tiplow
