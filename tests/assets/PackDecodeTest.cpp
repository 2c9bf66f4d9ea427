// Every image and particle effect of the generated pack loads through the engine itself:
// the texture cache decodes each image at its manifest size, keeping exactly the texels its
// visible rectangles need, and the particle reader takes every effect together with its
// texture.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/particles/ParticleSystem.h"
#include "tests/support/EngineFixture.h"

namespace tiplow {
namespace {

class PackDecodeTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine::get().textures().setSearchPaths({TIPLOW_ASSET_DIR});
        std::ifstream in(std::string(TIPLOW_ASSET_DIR) + "/manifest.json");
        ASSERT_TRUE(in) << "no manifest in " << TIPLOW_ASSET_DIR << " (build the assets target)";
        std::stringstream text;
        text << in.rdbuf();
        manifest = nlohmann::json::parse(text.str(), nullptr, false);
        ASSERT_TRUE(manifest.is_array() && !manifest.empty());
    }
    nlohmann::json manifest;
};

TEST_F(PackDecodeTest, EveryImageDecodesAtItsManifestSize) {
    int images = 0;
    std::size_t kept = 0, all = 0;
    for (const auto& entry : manifest) {
        if (entry["kind"] != "image") continue;
        const std::string name = entry["name"];
        RefPtr<Texture> t = Engine::get().textures().get(name);
        EXPECT_FALSE(t->isPlaceholder()) << name;
        EXPECT_EQ(t->width(), entry["width"].get<int>()) << name;
        EXPECT_EQ(t->height(), entry["height"].get<int>()) << name;
        // Decoded (on first use) into the box of its visible rectangles.
        const TexelRect box = t->box();
        ASSERT_EQ(t->pixels().size(), box.area() * 4) << name;
        // Nothing visible lies outside the rectangles, and the kept texels are the picture's.
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(readFileBytes(std::string(TIPLOW_ASSET_DIR) + "/" + name, bytes));
        const RefPtr<Texture> whole = Texture::decodePng(name, bytes.data(), bytes.size());
        ASSERT_TRUE(whole) << name;
        std::vector<bool> shown(std::size_t(t->width()) * std::size_t(t->height()), false);
        for (const TexelRect& r : t->visibleRects())
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) shown[std::size_t(y) * std::size_t(t->width()) + std::size_t(x)] = true;
        std::size_t hidden = 0, changed = 0;
        for (int y = 0; y < t->height(); ++y)
            for (int x = 0; x < t->width(); ++x) {
                const std::size_t at = std::size_t(y) * std::size_t(t->width()) + std::size_t(x);
                const std::uint8_t* p = &whole->pixels()[at * 4];
                if (p[3] != 0 && !shown[at]) ++hidden;
                const bool inBox = x >= box.x && y >= box.y && x < box.x + box.w && y < box.y + box.h;
                if (inBox && std::memcmp(p, &t->pixels()[(std::size_t(y - box.y) * std::size_t(box.w) + std::size_t(x - box.x)) * 4], 4) != 0)
                    ++changed;
            }
        EXPECT_EQ(hidden, 0u) << name << ": visible texels outside its rectangles";
        EXPECT_EQ(changed, 0u) << name << ": kept texels differ from the picture's";
        kept += box.area();
        all += std::size_t(t->width()) * std::size_t(t->height());
        ++images;
        Engine::get().textures().clear();  // keep memory flat across 500 images
    }
    EXPECT_GT(images, 500);
    // The pack's pictures are mostly transparent around what they show.
    EXPECT_LT(kept, all * 2 / 3) << kept << " of " << all << " texels kept";
    EXPECT_TRUE(logs.empty()) << logs.front();
}

// The browser decodes pictures ahead a few rows at a time: every picture of the pack comes out
// of that as it comes out of stb whole, and in slices, not by falling back on stb; so do
// damaged copies of a few (damage in their compressed data, where a slip shows).
TEST_F(PackDecodeTest, EveryImageDecodesInSlicesAsItDoesWhole) {
    const std::string damagedDir = ::testing::TempDir() + "tiplow-pack-damaged";
    std::filesystem::create_directories(damagedDir);
    int images = 0, damaged = 0;
    for (const auto& entry : manifest) {
        if (entry["kind"] != "image") continue;
        const std::string name = entry["name"];
        const RefPtr<Texture> cached = Engine::get().textures().get(name);
        const std::string path = std::string(TIPLOW_ASSET_DIR) + "/" + name;
        auto sliced = [&](const std::string& file, int& steps) {
            RefPtr<Texture> t = Texture::fromFile(name, file, cached->width(), cached->height());
            if (cached->isTrimmed()) {
                EXPECT_TRUE(t->trimTo(cached->visibleRects()));
            }
            steps = 0;
            while (!t->decodeStep(5)) ++steps;
            return t->pixels();
        };
        int steps = 0;
        EXPECT_EQ(sliced(path, steps), cached->pixels()) << name;
        if (cached->box().h > 10) {
            EXPECT_GT(steps, 0) << name << " was not decoded in slices";
        }
        ++images;
        // Every 40th picture, damaged at 24 places of its image data.
        if (images % 40 != 1) continue;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(readFileBytes(path, bytes));
        const std::size_t first = std::string(bytes.begin(), bytes.end()).find("IDAT") + 6;
        const std::size_t end = bytes.size() - 16;
        for (int k = 0; k < 24 && first < end; ++k) {
            std::vector<std::uint8_t> copy = bytes;
            copy[first + (end - first) * std::size_t(k) / 24] ^= 0x21;
            const std::string file = damagedDir + "/" + std::to_string(k) + ".png";
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(copy.data()), std::streamsize(copy.size()));
            RefPtr<Texture> whole = Texture::fromFile(name, file, cached->width(), cached->height());
            if (cached->isTrimmed()) {
                EXPECT_TRUE(whole->trimTo(cached->visibleRects()));
            }
            EXPECT_EQ(sliced(file, steps), whole->pixels()) << name << " damaged at " << k;
            ++damaged;
        }
        Engine::get().textures().clear();
    }
    std::filesystem::remove_all(damagedDir);
    EXPECT_GT(images, 500);
    EXPECT_GT(damaged, 200);
    logs.clear();  // the damaged copies' decoding failures
}

TEST_F(PackDecodeTest, EveryParticleEffectLoadsWithItsTexture) {
    int effects = 0;
    for (const auto& entry : manifest) {
        if (entry["kind"] != "particle") continue;
        const std::string name = entry["name"];
        RefPtr<ParticleSystem> p = ParticleSystem::create(name);
        ASSERT_FALSE(p->isEmpty()) << name;
        EXPECT_GT(p->emitter()->definition().maxParticles, 0) << name;
        EXPECT_FALSE(Engine::get().textures().get(p->imageName())->isPlaceholder()) << name;
        ++effects;
    }
    EXPECT_GE(effects, 20);
    EXPECT_TRUE(logs.empty()) << logs.front();
}

}  // namespace
}  // namespace tiplow
