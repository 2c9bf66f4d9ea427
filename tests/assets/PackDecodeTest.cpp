// Every image and particle effect of the generated pack loads through the engine itself:
// the texture cache decodes each image at its manifest size, and the particle reader takes
// every effect together with its texture.
#include <gtest/gtest.h>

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
    for (const auto& entry : manifest) {
        if (entry["kind"] != "image") continue;
        const std::string name = entry["name"];
        RefPtr<Texture> t = Engine::get().textures().get(name);
        EXPECT_FALSE(t->isPlaceholder()) << name;
        EXPECT_EQ(t->width(), entry["width"].get<int>()) << name;
        EXPECT_EQ(t->height(), entry["height"].get<int>()) << name;
        ++images;
        Engine::get().textures().clear();  // keep memory flat across 500 images
    }
    EXPECT_GT(images, 500);
    EXPECT_TRUE(logs.empty()) << logs.front();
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
