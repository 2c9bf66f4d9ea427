// The hair salon layer: the scene's build, which creates every node of the build in its fixed
// order (the preamble, the girl, the shelf, the tools in use, the strands), the touch routing to
// the chosen tool and the shelf, the way back to the chooser, and the view scale the host asks
// for. The strand model, the shelf, the tools' steps and the moods have files of their own.
#include "Classes/activities/salon/HairSalon.h"

#include "Classes/panels/ActivityPreamble.h"
#include "Classes/common/Globals.h"
#include "Classes/common/Navigation.h"
#include "Classes/activities/salon/HairSalonHairDo.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/activities/salon/HairSalonCommon.h"
#include "Classes/activities/salon/HairSalonShelf.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;
using namespace salon;

namespace {

constexpr Color3B kHairColour{236, 188, 147};
// Where the shelf's shadows start; the first reset puts each under its item.
constexpr Vec2 kShadowStart{100000, 100000};

}  // namespace

// --- creation ------------------------------------------------------------------------------------

RefPtr<Scene> HairSalon::scene() {
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<HairSalon> layer = create()) scene->addChild(layer.get());
    return scene;
}

RefPtr<HairSalon> HairSalon::create() {
    RefPtr<HairSalon> layer = makeRef<HairSalon>();
    return layer->init() ? layer : nullptr;
}

bool HairSalon::init() {
    startActivityScene(*this, {{768, 1024}, "Tiplow_Spa_Hairsalon", ActivityPreamble::Order::kHitFirstHideTwice});
    setKeypadEnabled(true);

    menuPanel = addMenuPanel(*this, 2000);

    page = 1;
    bubbleTag = kFirstBubbleTag;
    dropTag = kFirstDropTag;
    setTouchEnabled(true);
    soundStart = true;
    hintAllowed = true;

    buildSprites();
    createStrands();

    schedule("Random_Animation", [this](float) { Random_Animation(); }, 3.0f);
    ResetAllFlag();
    BlowerMethod(designPoint(283, 1003));
    shampooOn = true;
    chooseLook(tools[0]);
    toolShadows[0]->setVisible(false);
    schedule("ShowHint", [this](float) { ShowHint(); }, 6.0f);
    ShowHint();
    SetDefaultHait();

    setScaleY(kViewScaleY);
    Check_Shadow();
    ScaleMyView_Init();
    schedule("ScaleMyView", [this](float) { ScaleMyView(); });
    return true;
}

void HairSalon::buildSprites() {
    const float px = POSX(), py = POSY(), S = meanFactor();
    const Size win = windowSize();
    auto add = [this](const char* image, Vec2 at, float sx, float sy, int z) {
        RefPtr<Sprite> s = Sprite::create(image);
        s->setPosition(at);
        s->setScale(sx, sy);
        addChild(s.get(), z);
        return s.get();
    };

    background = add("Background.png", windowCentre(), px + 1.1f, py + 1.1f, 0);
    toolPanel = add("Tool_Panel.png", {win.width / 2, 55 * py}, px, py, 1009);
    eyeWhite = add("Character_EyeWhitePart.png", designPoint(379, 537), px, py, 1);
    eyeLens[0] = add("Character_EyeLance.png", designPoint(296, 534), px, py, 1);
    eyeLens[1] = add("Character_EyeLance.png", designPoint(461, 533), px, py, 1);
    body = add("Character_Body.png", designPoint(384, 380), px, py, 1);
    eyebrows = add("Eyebrow_Normal.png", designPoint(384, 576), px, py, 1);
    lips = add("Lips_Normal.png", designPoint(381, 395), px, py, 1);
    eyelash = add("Character_eyelash.png", designPoint(380, 552), px, py, 1);
    blinkLids = add("Character_EyeAnimation2.png", designPoint(384, 547), px, py, 1);

    RefPtr<SpriteBatchNode> drops = SpriteBatchNode::create("sprywater.png", 500);
    drops->setPosition(0, 0);
    addChild(drops.get(), 1002);
    dropBatch = drops.get();
    RefPtr<SpriteBatchNode> bubbles = SpriteBatchNode::create("ShampooBubble.png", 500);
    bubbles->setPosition(0, 0);
    addChild(bubbles.get(), 1003);
    bubbleBatch = bubbles.get();

    nextButton = add("Next_Button.png", designPoint(736, 199), px, py, 1012);
    prevButton = add("Prev_Button.png", designPoint(30, 199), px, py, 1012);
    prevButton->setVisible(false);

    for (int i = 0; i < kPlaces; ++i) {
        toolShadows[i] = add("Panel_Tool_Shadow.png", kShadowStart, px, py, 1009);
        toolShadows[i]->setVisible(false);
    }
    for (int i = 0; i < kPlaces; ++i) {
        const Place& place = kShelf[i];
        tools[i] = add(place.image, designPoint(place.home.x, place.home.y), px, py, 1010);
        tools[i]->setAnchorPoint(place.anchor);
        tools[i]->setVisible(place.page == 1);
    }

    hintHand = add("HairSalonHand.png", designPoint(380, 387), 0.7f * px, 0.7f * py, 1011);
    hintHand->setRotation(20);
    hintHand->setVisible(false);

    for (int i = 0; i < kPlaces; ++i) {
        const Vec2 home = designPoint(kBottleX[i % 6], kBottleY);
        bottleShadows[i] = add("Panel_Tool_Shadow.png", home, px, py, 1009);
        bottleTint[i] = add("Color_Bottle_Part2.png", home, 0.75f * px, 0.75f * py, 1010);
        bottleCover[i] = add("Color_Bottle_Part1.png", home, 0.75f * px, 0.75f * py, 1010);
        bottleTint[i]->setColor(kBottleColours[i]);
        bottleShadows[i]->setVisible(false);
        bottleTint[i]->setVisible(false);
        bottleCover[i]->setVisible(false);
    }

    probe = add("Black_Dot.png", designPoint(650, 100), px, py, -1000);
    shampooHand = add("ShampooHand.png", kHandPark, px, py, 1010);
    faceTowel = add("Towel_On_Face.png", kTowelPark, px, py, 1010);
    showerHead = add("Panel_Shower.png", kShowerHeadPark, px, py, 1009);
    showerHead->setAnchorPoint({0.7f, 0.85f});

    auto effect = [this](const char* file, Vec2 at, int z) {
        RefPtr<ParticleSystem> p = ParticleSystem::create(file);
        p->setAutoRemoveOnFinish(false);  // kept for the whole scene and moved with the finger
        p->setPosition(at);
        addChild(p.get(), z);
        return p.get();
    };
    showerSpray = effect("shower2.plist", kShowerSprayPark, 1008);
    showerSpray->setScale(S);
    // The screen factors are 1 in the salon's window; kept so the spray scales with any other.
    if (const ParticleEmitter* e = showerSpray->emitter()) {
        const ParticleDefinition& d = e->definition();
        showerSpray->setStartSize(d.startParticleSize * px);
        showerSpray->setStartSizeVar(d.startParticleSizeVariance * px);
        if (d.finishParticleSize != ParticleDefinition::kSameAsStartSize)
            showerSpray->setEndSize(d.finishParticleSize * py);
        showerSpray->setEndSizeVar(d.finishParticleSizeVariance * py);
    }
    showerSpray->setRotation(-20);
    dryerAir = effect("drier.plist", kDryerPark, 1010);
    dryerAir->setScale(px, py);
    oilSparkle = effect("magic.plist", kOilPark, 1010);
    oilSparkle->setScale(px, py);
}

void HairSalon::createStrands() {
    const float px = POSX(), py = POSY();
    PositionsFrontHair.clear();
    PositionsBackHair.clear();
    for (const hairdo::Root& r : hairdo::kFrontRoots) PositionsFrontHair.push_back({r.x * px, r.y * py});
    for (const hairdo::Root& r : hairdo::kBackRoots) PositionsBackHair.push_back({r.x * px, r.y * py});

    auto make = [this, px, py](Vec2 at, Vec2 anchor, int z) {
        RefPtr<Sprite> s = Sprite::create("Straight_Hair_1.png");
        s->setPosition(at);
        s->setScale(px, py);
        s->setAnchorPoint(anchor);
        s->setColor(kHairColour);
        addChild(s.get(), z);
        return s.get();
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) {
        FrontHair[i] = make(PositionsFrontHair[i], {0.5f, 0.05f}, 2);
        isFrontHairStraight[i] = hairdo::kStraight;
    }
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) {
        BackHair[j] = make(PositionsBackHair[j], {0.5f, 0.04f}, 0);
        isBackHairStraight[j] = hairdo::kStraight;
    }
}

// --- touches -----------------------------------------------------------------------------------

void HairSalon::onTouchesBegan(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    const Vec2 p = convertTouchToNodeSpace(*touches[0]);
    touchStart = lastMovePoint = p;
    if (dryerOn) startFlutter();
    if (combOn) probe->setPosition(p);
}

void HairSalon::onTouchesMoved(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    const Vec2 p = convertTouchToNodeSpace(*touches[0]);
    if (lastMovePoint.distance(p) < 10) return;
    lastMovePoint = p;

    for (int k = 0; k < kDispatchCount; ++k) {
        const ToolRow& row = kDispatch[k];
        if (!(this->*row.flag)) continue;
        if (row.step) {
            (this->*row.step)(p);
        } else {
            dryerStep(p);
        }
        toolUsed = true;
        if (soundStart) {
            startToolSounds(k);
            soundStart = false;
        }
        break;
    }
    if (toolUsed) {
        hintAllowed = false;
        hideHintHand();
    }
}

void HairSalon::startToolSounds(int dispatchIndex) {
    const ToolRow& row = kDispatch[dispatchIndex];
    if (row.voice && !row.voiceAfterLoop) sound().playEffect(row.voice, false);
    toolLoopId_ = sound().playEffect(row.loop, true);
    if (row.voice && row.voiceAfterLoop) sound().playEffect(row.voice, false);
}

void HairSalon::onTouchesEnded(const TouchSet& touches) { endTouch(touches); }

void HairSalon::onTouchesCancelled(const TouchSet& touches) { endTouch(touches); }

void HairSalon::endTouch(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    const Vec2 p = convertTouchToNodeSpace(*touches[0]);
    soundStart = false;
    logf("ccp(%0.2f*POSX, %0.2f*POSY);", double(p.x), double(p.y));
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) BackHair[j]->stopAllActions();
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) FrontHair[i]->stopAllActions();

    if (takesTap(nextButton, p) && page <= 5) {
        turnPage(+1);
    } else if (takesTap(prevButton, p) && page > 1) {
        turnPage(-1);
    } else {
        int place = 0;
        for (int i = 0; i < kPlaces && !place; ++i)
            if (takesTap(tools[i], p)) place = i + 1;
        int bottle = 0;
        for (int i = 0; i < kPlaces && !place && !bottle; ++i)
            if (takesTap(bottleTint[i], p)) bottle = i + 1;
        if (place) {
            choosePlace(place);
        } else if (bottle) {
            chooseBottle(bottle);
        } else {
            releaseTools();
            return;
        }
    }
    Check_Shadow();
}

void HairSalon::onExit() {
    // Stopping by id: stopping every effect would also cut the next scene's first voice.
    if (toolLoopId_ != 0) sound().stopEffect(toolLoopId_);
    toolLoopId_ = 0;
    Layer::onExit();
}

// --- leaving -------------------------------------------------------------------------------------

void HairSalon::onKeyBackClicked() {
    Engine::get().director().setDesignResolutionSize(320, 480);
    sound().playEffect("Other button.mp3", false);
    Navigation::toChooser();
    setKeypadEnabled(false);
}

// --- view scale ----------------------------------------------------------------------------------

void HairSalon::ScaleMyView_Init() {
    setAnchorPoint({0.5f, 1.0f});
    setScaleY(kViewScaleY);
    IsScaleWithAnimation = false;
}

void HairSalon::ScaleMyView() {
    if (!IsScaleWithAnimation) return;
    setAnchorPoint({0.5f, 1.0f});
    runAction(ScaleTo::create(0.5, 1.0f, kViewScaleY));
    IsScaleWithAnimation = false;
}
