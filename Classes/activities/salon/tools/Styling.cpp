// Styling and colouring, the shelf's last pages: straightener, curling iron, soft curler and the
// twelve colour bottles.
#include "Classes/activities/salon/HairSalon.h"

#include "Classes/activities/salon/HairSalonHairDo.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"

using namespace tiplow;

// Shared by the three tools below. The loops count by the position lists because the strand arrays
// have fixed room for 500. For each strand hit, the texture and the style code change together:
// startFlutter() later picks the strand's two dryer images by that code, so a mismatch would
// change the hair style as soon as the dryer starts.
void HairSalon::restyle(Vec2 p, const char* image, int type) {
    probe->setPosition(p);
    Texture* texture = nullptr;  // looked up once, only when some strand takes it
    auto style = [&](Sprite* strand, std::int32_t& code) {
        if (!strandHit(strand, p) || !isActive(strand)) return;
        if (!texture) texture = Engine::get().textures().get(image).get();
        strand->setTexture(texture);
        code = type;
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) style(FrontHair[i], isFrontHairStraight[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) style(BackHair[j], isBackHairStraight[j]);
}

void HairSalon::StraightMethod(Vec2 p) { restyle(p, "Straight_Hair_1.png", hairdo::kStraight); }
void HairSalon::CurlMethod(Vec2 p) { restyle(p, "Curl_Hair_1.png", hairdo::kCurl); }
void HairSalon::SoftCurlMethod(Vec2 p) { restyle(p, "Soft_Curl_Hair_1.png", hairdo::kSoftCurl); }

void HairSalon::ColorMethod(Vec2 p) {
    const float S = meanFactor();
    // The components are narrowed to bytes, so selectedColour has to hold values from 0 to 255.
    const Color3B tint{std::uint8_t(selectedColour[0]), std::uint8_t(selectedColour[1]),
                       std::uint8_t(selectedColour[2])};
    auto colour = [&](Sprite* strand) {
        if (!strandHit(strand, p) || !isActive(strand)) return;
        strand->setColor(tint);
        RefPtr<Sprite> spray = Sprite::create("HairParticleImage.png");
        spray->setPosition(p);
        spray->setScale(S);
        spray->setColor(strand->getColor());
        // One layer above its strand, so the puff draws over the hair it colours.
        addChild(spray.get(), strand->getLocalZOrder() + 1);
        spray->runAction(FadeOut::create(0.15));
        Node* raw = spray.get();
        // Runs beside the fade and lasts the same 0.15 s, so the puff leaves the scene just as it
        // reaches zero opacity.
        spray->runAction(
            Sequence::create({DelayTime::create(0.15), CallFunc::create([this, raw] { RemoveChildSeq(raw); })})
                .get());
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) colour(FrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) colour(BackHair[j]);
}
