// The hair salon layer: build, shelf and pages, touch dispatch, every tool step, moods, hints.
#include "Classes/activities/salon/HairSalon.h"

#include <cmath>

#include "Classes/panels/BMSMenu.h"
#include "Classes/common/Globals.h"
#include "Classes/common/GoogleAnalytics.h"
#include "Classes/activities/salon/HairSalonHairDo.h"
#include "Classes/screens/LevelScreen.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/common/demoClass.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Animation.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Texture.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;

namespace {

// Starting tint given to each strand in createStrands; ColorMethod later replaces it strand by
// strand.
constexpr Color3B kHairColour{236, 188, 147};
constexpr float kRadToDeg = 57.29578f;
// The same factor as kRadToDeg, written out at the value a float holds, for the drag angle, which
// is worked in double.
constexpr double kDragRadToDeg = 57.295780181884766;

// Far window points (not scaled) where in-use sprites wait; whole boxes lie off the window,
// so the renderers cull them.
constexpr Vec2 kHandPark{645564, 564564};
constexpr Vec2 kTowelPark{64445564, 5645464};
constexpr Vec2 kShowerHeadPark{4545, 564564};
constexpr Vec2 kShowerSprayPark{545, 5645464};
constexpr Vec2 kDryerPark{4545, 564564};
constexpr Vec2 kOilPark{4545, 564564};
constexpr Vec2 kHintPark{4545654, 564654};
constexpr Vec2 kProbePark{454564, 5454};
// Shelf shadows wait out here until the first ResetAllFlag in init puts them under their tools.
constexpr Vec2 kShadowStart{100000, 100000};

constexpr const char* kTapSound = "tap button.mp3";

// One tool on the shelf. The member pointer ties the picture to the flag that the move dispatch
// reads, so choosing a tool is a matter of setting one bool through the table.
struct Place {
    const char* image;
    int page;
    // ResetAllFlag sends the tool back to this point, so a lift or a half-finished move does not
    // accumulate.
    Vec2 home;  // design point
    Vec2 anchor;
    bool HairSalon::*flag;
};

// Shelf places 1..12, in the order the tool choice tests them.
const Place kShelf[HairSalon::kPlaces] = {
    {"Panel_ShampooBottle.png", 1, {113, 176}, {0.5f, 0.5f}, &HairSalon::shampooOn},
    {"Panel_Towel.png", 1, {397, 109}, {0.5f, 0.5f}, &HairSalon::towelOn},
    {"Panel_Shower.png", 1, {683, 126}, {0.7f, 0.85f}, &HairSalon::showerOn},
    {"Panel_Hairoil.png", 2, {113, 187}, {0.5f, 0.5f}, &HairSalon::oilOn},
    {"Panel_Comb.png", 2, {370, 175}, {0.5f, 0.5f}, &HairSalon::combOn},
    {"Panel_Dryer.png", 2, {645, 175}, {0.5f, 0.5f}, &HairSalon::dryerOn},
    {"Panel_Scissor.png", 3, {150, 165}, {0.5f, 0.5f}, &HairSalon::scissorsOn},
    {"Panel_Trimmer.png", 3, {400, 165}, {0.5f, 0.5f}, &HairSalon::trimmerOn},
    {"Panel_Straightner.png", 4, {175, 175}, {0.5f, 0.5f}, &HairSalon::straightenerOn},
    {"Panel_Curlytool.png", 4, {417, 190}, {0.5f, 0.5f}, &HairSalon::curlerOn},
    {"Panel_SoftCurly.png", 4, {627, 190}, {0.5f, 0.5f}, &HairSalon::softCurlerOn},
    {"ToolRazor.png", 3, {627, 165}, {0.5f, 0.5f}, &HairSalon::razorOn},
};
// A 1-based place, so it means row index 2 of kShelf. The shower is treated apart because it keeps
// its own anchor and rises further when chosen; moving its row means changing this number.
constexpr int kShowerPlace = 3;

// Two bottle pages share these six slots: bottle index i stands at i % 6, so bottles 1 and 7 both
// stand at x = 93 and page visibility keeps them apart.
constexpr float kBottleX[6] = {93, 208, 323, 438, 553, 668};
constexpr float kBottleY = 155;
// Tint of each bottle's coloured half. The choice reads the colour back from the sprite, so this
// table is the single source of the hair dye.
constexpr Color3B kBottleColours[HairSalon::kPlaces] = {
    {26, 159, 202}, {6, 68, 185},   {65, 0, 112},   {76, 231, 41},  {255, 240, 205}, {255, 0, 0},
    {251, 81, 0},   {10, 10, 10},   {219, 0, 168},  {204, 253, 76}, {60, 14, 8},     {250, 222, 130},
};

// What a page shows when it is turned to. A tool's page is also written in kShelf, where it
// decides the visibility at build time, so the two tables have to agree.
struct Page {
    bool bottles;
    int items[6];  // places, or bottles 1..12; the first is chosen on arrival
    int count;
};
// Place 12, the razor, sits on page 3 beside 7 and 8, so the place numbers do not simply run on
// from page to page.
const Page kPageContents[HairSalon::kPages] = {
    {false, {1, 2, 3}, 3},  {false, {4, 5, 6}, 3},  {false, {7, 8, 12}, 3},
    {false, {9, 10, 11}, 3}, {true, {1, 2, 3, 4, 5, 6}, 6}, {true, {7, 8, 9, 10, 11, 12}, 6},
};

// One row of the move dispatch: the flag that selects it, the step to run at the finger, and the
// sounds. A null step stands for the dryer. ResetAllFlag clears the flags by walking these rows,
// so a tool left out of the table would stay chosen after another is picked.
struct ToolRow {
    bool HairSalon::*flag;
    void (HairSalon::*step)(Vec2);
    const char* voice;  // null: no voice
    const char* loop;
    // True starts the loop before the voice; false plays the voice first.
    bool voiceAfterLoop;
};

// The order in which a move looks for the chosen tool, with the sounds its first step starts.
// The dryer's row is handled by the dispatch itself (it also places the air).
const ToolRow kDispatch[] = {
    {&HairSalon::shampooOn, &HairSalon::Shampoo_Method, "SHAMPOO TIME .mp3", "shampoo rub.mp3", false},
    {&HairSalon::towelOn, &HairSalon::Towel_Method, "WIPE IT PROPERLY .mp3", "towel.mp3", false},
    {&HairSalon::showerOn, &HairSalon::Shower_Method, "COOL SHOWER .mp3", "shower.mp3", false},
    {&HairSalon::combOn, &HairSalon::CombMethod, "COMB IT PROPERLY .mp3", "comb.mp3", false},
    {&HairSalon::dryerOn, nullptr, "WOW HAIR DRYER .mp3", "blower.mp3", false},
    {&HairSalon::scissorsOn, &HairSalon::SccisorMethod, "THIS HAIR CUT LOOKS SO BEAUTIFUL .mp3",
     "scissor cut.mp3", false},
    {&HairSalon::trimmerOn, &HairSalon::TrimmerMethod, "TRIM IT CAREFULLY .mp3", "hair trimmer.mp3", false},
    {&HairSalon::oilOn, &HairSalon::HairOilMethod, "this will grow my hair.mp3", "hair restoration.mp3", false},
    {&HairSalon::straightenerOn, &HairSalon::StraightMethod, "STRAIGHT HAIR LOOKS SO COOL .mp3",
     "hair straightener.mp3", false},
    {&HairSalon::curlerOn, &HairSalon::CurlMethod, "I LOVE CURLS .mp3", "hair design machine sound.mp3", true},
    {&HairSalon::softCurlerOn, &HairSalon::SoftCurlMethod, nullptr, "hair design machine sound.mp3", false},
    {&HairSalon::colourOn, &HairSalon::ColorMethod, "Nice Color.mp3", "spray.mp3", false},
    {&HairSalon::razorOn, &HairSalon::RazorMethod, "use the razor.mp3", "razer.mp3", false},
};
constexpr int kDispatchCount = int(sizeof(kDispatch) / sizeof(kDispatch[0]));

// Strand images by hair type code 1..3: the resting image and the flutter's second frame.
const char* const kStrandImage[4] = {"Straight_Hair_1.png", "Straight_Hair_1.png", "Curl_Hair_1.png",
                                     "Soft_Curl_Hair_1.png"};
const char* const kStrandFlutter[4] = {"Straight_Hair_2.png", "Straight_Hair_2.png", "Curl_Hair_2.png",
                                       "Soft_Curl_Hair_2.png"};

// A code outside 1..3 falls back to straight, so a bad type cannot index past the table.
const char* strandImage(int type) { return kStrandImage[type >= 1 && type <= 3 ? type : 1]; }
// Same fallback as strandImage, so both frames of a flutter come from the same hair type.
const char* flutterImage(int type) { return kStrandFlutter[type >= 1 && type <= 3 ? type : 1]; }

SoundEngine& sound() { return Engine::get().sound(); }
Random& rng() { return Engine::get().random(); }
// A random 32-bit value scaled into [0, 1].
double randomFraction() { return double(rng().next()) / 4294967295.0; }

}  // namespace

// --- creation ----------------------------------------------------------------------------------

RefPtr<Scene> HairSalon::scene() {
    RefPtr<Scene> scene = Scene::create();
    // If init fails, create returns null and the scene comes back without the layer.
    if (RefPtr<HairSalon> layer = create()) scene->addChild(layer.get());
    return scene;
}

RefPtr<HairSalon> HairSalon::create() {
    RefPtr<HairSalon> layer = makeRef<HairSalon>();
    return layer->init() ? layer : nullptr;
}

bool HairSalon::init() {
    // The salon is laid out in a 768 by 1024 space; this comes before the build, and the back key
    // sets the 320 by 480 space again on the way out.
    Engine::get().director().setDesignResolutionSize(768, 1024);

    RefPtr<GoogleAnalytics> analytics = makeRef<GoogleAnalytics>();
    addChild(analytics.get());
    analytics->call_google_analytics("Tiplow_Spa_Hairsalon");
    demoClass::VIZPromotion_HideMoreButton();
    setKeypadEnabled(true);
    demoClass::VIZPromotion_ShowHomeScreenPopup(false);
    demoClass::VIZPromotion_HideMoreButton();

    RefPtr<BMSMenu> panel = makeRef<BMSMenu>();
    panel->setMenuPanel();
    // Order 2000 puts the menu above the tools and page buttons, which stop at 1012. The tree
    // holds the reference; menuPanel is a plain pointer into it.
    addChild(panel.get(), 2000);
    menuPanel = panel.get();

    page = 1;
    bubbleTag = kFirstBubbleTag;
    dropTag = kFirstDropTag;
    setTouchEnabled(true);
    soundStart = true;
    hintAllowed = true;

    // The sprites go in before the strands: the background and the back hair share order 0, and
    // among equals the one added later is drawn on top.
    buildSprites();
    createStrands();

    schedule("Random_Animation", [this](float) { Random_Animation(); }, 3.0f);
    // Sends the tools home and clears the flags, which has to come before the shampoo is chosen
    // below or the choice would be wiped.
    ResetAllFlag();
    // Blows the hair from a point near the top of the screen. SetDefaultHait soon overwrites the
    // angles it has rows for, so the lasting effect is the draw order of the front strands.
    BlowerMethod(designPoint(283, 1003));
    // Page 1 opens with the shampoo in hand, the same state choosePageDefault gives when a page is
    // turned to.
    shampooOn = true;
    chooseLook(tools[0]);
    toolShadows[0]->setVisible(false);
    schedule("ShowHint", [this](float) { ShowHint(); }, 6.0f);
    // Shows the first hint at once; the schedule above would bring it after six seconds.
    ShowHint();
    SetDefaultHait();

    setScaleY(kViewScaleY);
    // Has to follow the choice of the shampoo, since a tool's shadow depends on whether that tool
    // is moving.
    Check_Shadow();
    ScaleMyView_Init();
    // Polled on each tick; ScaleMyView returns at once unless its flag is raised.
    schedule("ScaleMyView", [this](float) { ScaleMyView(); });
    return true;
}

// Builds the fixed sprites from back to front by z order: face parts at 1, drops and bubbles at
// 1002 and 1003, shower spray at 1008, shelf shadows at 1009, tools at 1010, page buttons at 1012.
// The range between is left for the front hair, which BlowerMethod reorders up to 920.
void HairSalon::buildSprites() {
    const float px = POSX(), py = POSY(), S = meanFactor();
    const Size win = windowSize();
    // Returns a plain pointer, which stays valid because the layer has taken the sprite as a child
    // before the local reference ends.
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

    // A batch draws its children from one texture, so drops and bubbles must be created with the
    // batch's own texture, as addDrop and Shampoo_Method do.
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

    // A bottle is two sprites on one spot: the tinted half carries the dye and is the one tested
    // for taps, the cover is drawn over it. Whatever moves or hides one must do the same to the
    // other.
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

    // The probe lies behind the background at order -1000 and serves as a measuring box: tools
    // place and scale it, then test its bounding box against hair and bubbles.
    probe = add("Black_Dot.png", designPoint(650, 100), px, py, -1000);
    shampooHand = add("ShampooHand.png", kHandPark, px, py, 1010);
    faceTowel = add("Towel_On_Face.png", kTowelPark, px, py, 1010);
    showerHead = add("Panel_Shower.png", kShowerHeadPark, px, py, 1009);
    // The pivot matches the shelf picture's, so the same spot of the shower sits at the finger.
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
        // The sizes are worked from the definition, not from the current values.
        showerSpray->setStartSize(d.startParticleSize * px);
        showerSpray->setStartSizeVar(d.startParticleSizeVariance * px);
        // kSameAsStartSize is a marker, not a size; multiplying it would turn it into an ordinary
        // number and the end size would stop following the start size.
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

// Makes one sprite for each root and fills parallel data: index i means the same strand in the
// positions, sprites, type codes and rotation records. The sprite arrays have 500 slots and
// nothing here checks the count, so the root tables must fit in them.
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
        // The anchor lies near one end of the picture, at 5 or 4 percent of its height, and the
        // sprite's position is the root. Rotation therefore swings the strand about its root, and
        // a change of scaleY lengthens it from there.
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

// --- strand model ------------------------------------------------------------------------------

float HairSalon::changingAngleAccordingToCoordinateSystem(Vec2 /*root*/, Vec2 /*point*/, float angle) const {
    // Turns the negated bearing from root to point into a sprite rotation that lays the strand
    // away from the point. With the point straight above the root the bearing is 90, so -90 + 270
    // = 180, the angle the shower gives to wet hair.
    return angle + 0 + 270;
}

// Takes the point back into the strand's own space and tests it against the unrotated picture. A
// slanted strand is hit only within its own strip, not in the empty corners of its bounding box.
bool HairSalon::strandHit(const Sprite* strand, Vec2 layerPoint) {
    const AffineTransform& toLayer = strand->nodeToParentTransform();
    // A strand scaled to zero has no inverse transform and counts as missed.
    if (!toLayer.invertible()) return false;
    const Vec2 local = toLayer.inverse().apply(layerPoint);
    const Size size = strand->getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

// Tells hair from stubs. The trimmer leaves 0.04 of the screen factor, below the 0.05 limit here,
// so dryer, comb, towel, shower, styling and colour pass over a stub until the oil regrows it.
bool HairSalon::isActive(const Sprite* strand) {
    return strand->isVisible() && strand->getScale() > 0.05f * meanFactor();
}

// The shortest length that can still be shortened. At or below a fifth, the scissors leave the
// strand alone, the trimmer makes it a stub and the razor hides it.
bool HairSalon::isCuttable(const Sprite* strand) { return strand->getScaleY() > 0.2f * POSY(); }

// Lays the active strands away from the point. It does not refresh the rotation records that
// turnAlongDrag uses; init gets that done through SetDefaultHait.
void HairSalon::BlowerMethod(Vec2 point) {
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) {
        Sprite* strand = FrontHair[i];
        const Vec2 root = PositionsFrontHair[i];
        if (isActive(strand)) {
            const float a = std::atan2(point.y - root.y, point.x - root.x);
            strand->setRotation(changingAngleAccordingToCoordinateSystem(root, point, -a * kRadToDeg));
        }
        const float d = root.distance(point);
        // Front strands nearer the point are drawn higher: at distance 300.4 the order is
        // int(619.6) = 619. The test keeps the order at 1 or more, and beyond 919 the strand keeps
        // its old one. The top value of 920 stays below the drops at 1002. Stubs and hidden
        // strands are reordered too.
        if (920 - d >= 1) reorderChild(strand, int(920 - d));
    }
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) {
        Sprite* strand = BackHair[j];
        const Vec2 root = PositionsBackHair[j];
        if (!isActive(strand)) continue;
        const float a = std::atan2(point.y - root.y, point.x - root.x);
        strand->setRotation(changingAngleAccordingToCoordinateSystem(root, point, -a * kRadToDeg));
    }
}

// Copies the current angle of each strand into the records. turnAlongDrag subtracts these, so code
// that sets angles outright calls this afterwards to keep record and strand equal.
void HairSalon::SetPreviousRotation() {
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i)
        PreviousRotationFrontHair[i] = FrontHair[i]->getRotation();
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j)
        PreviousRotationBackHair[j] = BackHair[j]->getRotation();
}

// Gives the hair its opening style from the tables: angle, length and type. Front strands beyond
// kFrontDefaultCount, if there are such, keep the angle BlowerMethod gave them and the straight
// type from createStrands.
void HairSalon::SetDefaultHait() {
    const float py = POSY();
    for (int i = 0; i < hairdo::kFrontDefaultCount; ++i) {
        const hairdo::DefaultRow& row = hairdo::kFrontDefaults[std::size_t(i)];
        FrontHair[i]->setRotation(row.rotation);
        FrontHair[i]->setScaleY(row.length * py);
        isFrontHairStraight[i] = row.type;
    }
    for (int j = 0; j < hairdo::kBackCount; ++j) {
        const hairdo::DefaultRow& row = hairdo::kBackDefaults[std::size_t(j)];
        BackHair[j]->setRotation(row.rotation);
        BackHair[j]->setScaleY(row.length * py);
        isBackHairStraight[j] = row.type;
    }
    // The types are complete by now, so one pass over the strands sets the matching pictures,
    // including those without a table row.
    TextureCache& cache = Engine::get().textures();
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i)
        FrontHair[i]->setTexture(cache.get(strandImage(isFrontHairStraight[i])).get());
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j)
        BackHair[j]->setTexture(cache.get(strandImage(isBackHairStraight[j])).get());
    SetPreviousRotation();
}

// The length, as a share of the picture's height, at which a cut at p leaves the strand. The
// distance is cut to a whole number first: 150.7 from the root of a picture 300 high gives 150 /
// 300 = 0.5. A picture without height gives 0.
float HairSalon::cutFactor(const Sprite* strand, Vec2 root, Vec2 p) const {
    const float h = strand->getContentSize().height;
    if (h <= 0) return 0;
    return float(int(root.distance(p))) / h;
}

// --- shelf -------------------------------------------------------------------------------------

void HairSalon::parkToolsInUse() {
    // Putting a tool away means moving it off the window. The sprites and effects stay in the
    // tree, so the next step just sets a position to bring one back.
    shampooHand->setPosition(kHandPark);
    faceTowel->setPosition(kTowelPark);
    showerHead->setPosition(kShowerHeadPark);
    showerSpray->setPosition(kShowerSprayPark);
    dryerAir->setPosition(kDryerPark);
    oilSparkle->setPosition(kOilPark);
}

void HairSalon::hideHintHand() {
    // Stopping comes first, or the rest of a running hint would show the hand and move it again.
    hintHand->stopAllActions();
    hintHand->setPosition(kHintPark);
    hintHand->setVisible(false);
}

// Brings the whole shelf back to rest before a new choice: effects silent, tools home, no flag
// set, hints allowed again. It leaves the bubbles and drops on the hair, and it does not touch
// toolUsed or the visibility of the tools.
void HairSalon::ResetAllFlag() {
    sound().stopAllEffects();
    hideHintHand();
    hintAllowed = true;
    parkToolsInUse();
    for (Sprite* tool : tools) {
        // The actions must end before the positions are restored below; a running lift would
        // otherwise carry the tool off its home again.
        tool->stopAllActions();
        tool->setRotation(0);
    }
    for (int i = 0; i < kPlaces; ++i) {
        bottleTint[i]->stopAllActions();
        bottleCover[i]->stopAllActions();
    }
    for (int i = 0; i < kPlaces; ++i) {
        const Place& place = kShelf[i];
        tools[i]->setPosition(designPoint(place.home.x, place.home.y));
        tools[i]->setRotation(0);
        // The other tools get the centre anchor back after chooseLook lowered it. The shower's
        // anchor is not changed by a choice, so it is left as built.
        if (i + 1 != kShowerPlace) tools[i]->setAnchorPoint({0.5f, 0.5f});
        const Vec2 home = designPoint(kBottleX[i % 6], kBottleY);
        for (Sprite* part : {bottleTint[i], bottleCover[i]}) {
            part->setPosition(home);
            part->setRotation(0);
            part->setAnchorPoint({0.5f, 0.5f});
        }
    }
    // Runs after the tools are home, since each shadow is placed half a picture height below its
    // tool's current position.
    for (int i = 0; i < kPlaces; ++i) {
        const Vec2 t = tools[i]->getPosition();
        toolShadows[i]->setPosition(t.x, t.y - tools[i]->getContentSize().height / 2);
        const Vec2 c = bottleCover[i]->getPosition();
        bottleShadows[i]->setPosition(c.x, c.y - bottleCover[i]->getContentSize().height / 2);
    }
    for (const ToolRow& row : kDispatch) this->*row.flag = false;
}

// A resting item has a shadow and a chosen one, which sways, has none. The running action count
// stands in for "chosen", so this must run after a choice or page turn has started its actions.
void HairSalon::Check_Shadow() {
    for (int i = 0; i < kPlaces; ++i) {
        toolShadows[i]->setVisible(tools[i]->isVisible() && tools[i]->getNumberOfRunningActions() == 0);
        bottleShadows[i]->setVisible(bottleTint[i]->isVisible() &&
                                     bottleTint[i]->getNumberOfRunningActions() == 0);
    }
}

// Makes an item sway and rise slightly. The endless sway also marks it as chosen: takesTap refuses
// an item with running actions and Check_Shadow drops its shadow. It moves the anchor, which suits
// the page defaults, as the shower is not among them.
void HairSalon::chooseLook(Sprite* item) {
    item->runAction(RepeatForever::create(
        Sequence::create({RotateTo::create(1, -10), RotateTo::create(1, 10)}).get()));
    const Vec2 at = item->getPosition();
    item->runAction(MoveTo::create(0.3, {at.x, at.y + 1 * POSY()}));
    item->setAnchorPoint({0.5f, 0.3f});
}

// Shows or hides what one page holds. Pages and items count from 1, the arrays from 0. It does not
// change the page number or the choice.
void HairSalon::showPage(int pageNo, bool visible) {
    const Page& contents = kPageContents[pageNo - 1];
    for (int k = 0; k < contents.count; ++k) {
        const int n = contents.items[k] - 1;
        if (contents.bottles) {
            bottleTint[n]->setVisible(visible);
            bottleCover[n]->setVisible(visible);
        } else {
            tools[n]->setVisible(visible);
        }
    }
}

// Picks the first item of the current page. It adds a flag without clearing others, so
// ResetAllFlag has to run first, as turnPage does.
void HairSalon::choosePageDefault() {
    const Page& contents = kPageContents[page - 1];
    const int n = contents.items[0] - 1;
    if (contents.bottles) {
        chooseLook(bottleTint[n]);
        chooseLook(bottleCover[n]);
        const Color3B c = bottleTint[n]->getColor();
        // Keeps a copy of the dye, so ColorMethod does not need to know which bottle was chosen.
        selectedColour = {c.r, c.g, c.b};
        colourOn = true;
    } else {
        chooseLook(tools[n]);
        this->*kShelf[n].flag = true;
    }
}

// The pulse lasts 0.15 + 0.15 = 0.3 seconds. During it takesTap refuses the button because it has
// a running action, so a quick double tap turns one page.
void HairSalon::pulse(Sprite* button) {
    const float S = meanFactor();
    button->runAction(Sequence::create({ScaleTo::create(0.15, 0.9f * S), ScaleTo::create(0.15, S)}).get());
}

// Moves one page on or back. The old page is hidden before the number changes and the new one
// shown after. There is no range check here: endTouch allows +1 up to page 5 and -1 above page 1.
void HairSalon::turnPage(int delta) {
    ResetAllFlag();
    sound().playEffect(kTapSound, false);
    pulse(delta > 0 ? nextButton : prevButton);
    (delta > 0 ? prevButton : nextButton)->setVisible(true);
    showPage(page, false);
    page += delta;
    showPage(page, true);
    choosePageDefault();
    // Both buttons were made available above; at either end the one that would lead out of the
    // range is hidden.
    if (page == kPages) nextButton->setVisible(false);
    if (page == 1) prevButton->setVisible(false);
}

// An item takes a tap if it is visible, at rest and under the finger, and no tool has worked
// during this touch. The last condition keeps a stroke that ends over the shelf from choosing
// another tool.
bool HairSalon::takesTap(const Sprite* item, Vec2 p) const {
    return item->getBoundingBox().containsPoint(p) && item->getNumberOfRunningActions() == 0 &&
           item->isVisible() && !toolUsed;
}

// Chooses a tool by its 1-based place. The reset comes first because it clears the flags and stops
// the actions that the lines below set.
void HairSalon::choosePlace(int place) {
    ResetAllFlag();
    sound().playEffect(kTapSound, false);
    const int n = place - 1;
    this->*kShelf[n].flag = true;
    Sprite* tool = tools[n];
    tool->runAction(RepeatForever::create(
        Sequence::create({RotateTo::create(1, -10), RotateTo::create(1, 10)}).get()));
    tool->setRotation(0);
    const Vec2 at = tool->getPosition();
    const Vec2 lift{at.x, at.y + 1 * POSY()};
    // The shower rises by 1 and then to 35 above its home, both times the screen factor, and keeps
    // its anchor; the other tools rise by 1 and sway about a lower point.
    if (place == kShowerPlace) {
        const Vec2 home = designPoint(kShelf[n].home.x, kShelf[n].home.y);
        tool->runAction(
            Sequence::create({MoveTo::create(0.3, lift), MoveTo::create(0.3, {home.x, home.y + 35 * POSY()})})
                .get());
    } else {
        tool->runAction(MoveTo::create(0.3, lift));
        tool->setAnchorPoint({0.5f, 0.3f});
    }
    toolShadows[n]->setVisible(false);
}

// Chooses a dye. The bottles share the one flag colourOn, and selectedColour tells them apart.
// Both halves get the same sway so that they move as one.
void HairSalon::chooseBottle(int bottle) {
    ResetAllFlag();
    sound().playEffect(kTapSound, false);
    colourOn = true;
    const int n = bottle - 1;
    for (Sprite* part : {bottleTint[n], bottleCover[n]}) {
        part->runAction(RepeatForever::create(
            Sequence::create({RotateTo::create(1, -10), RotateTo::create(1, 10)}).get()));
        part->setRotation(0);
        part->setAnchorPoint({0.5f, 0.3f});
    }
    const Color3B c = bottleTint[n]->getColor();
    selectedColour = {c.r, c.g, c.b};
    bottleShadows[n]->setVisible(false);
}

// Ends a stroke without dropping the choice: the flag stays set, so the next drag goes on with the
// same tool. Setting soundStart lets that drag start its sounds again.
void HairSalon::releaseTools() {
    parkToolsInUse();
    toolUsed = false;
    soundStart = true;
    sound().stopAllEffects();
    // The shower leaves the probe at double size; without this the next tool would measure with
    // too large an area.
    probe->setScale(meanFactor());
    probe->setPosition(kProbePark);
}

// --- touches -----------------------------------------------------------------------------------

void HairSalon::onTouchesBegan(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    const Vec2 p = convertTouchToNodeSpace(*touches[0]);
    // touchStart stays fixed for the whole touch and is the base of the drag angle; lastMovePoint
    // follows the finger and serves the distance test in onTouchesMoved.
    touchStart = lastMovePoint = p;
    if (dryerOn) startFlutter();
    if (combOn) probe->setPosition(p);
}

// Starts an endless two-picture flutter on the strands while the dryer is held. endTouch stops it
// by stopping the strands' actions.
void HairSalon::startFlutter() {
    const float S = meanFactor();
    auto flutter = [S](Sprite* strand, int type) {
        if (strand->getScaleX() <= 0.05f * S) return;
        // A random 0.05 to 0.2 seconds a frame, drawn for each strand, so that the hair does not
        // flicker in step.
        const double delay = 0.05 + 0.15 * randomFraction();
        RefPtr<Animation> frames = Animation::create({strandImage(type), flutterImage(type)}, delay);
        strand->runAction(RepeatForever::create(Animate::create(frames.get()).get()));
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) flutter(FrontHair[i], isFrontHairStraight[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) flutter(BackHair[j], isBackHairStraight[j]);
}

void HairSalon::onTouchesMoved(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    const Vec2 p = convertTouchToNodeSpace(*touches[0]);
    // Moves shorter than 10 units from the last accepted point are dropped, since a step may walk
    // through all the strands. Slow movement still adds up: lastMovePoint stays put until the
    // finger is 10 away.
    if (lastMovePoint.distance(p) < 10) return;
    lastMovePoint = p;

    for (int k = 0; k < kDispatchCount; ++k) {
        const ToolRow& row = kDispatch[k];
        // The first row whose flag is set handles the move and the loop ends there, so one tool
        // acts for each move.
        if (!(this->*row.flag)) continue;
        if (row.step) {
            (this->*row.step)(p);
        } else {
            dryerStep(p);
        }
        toolUsed = true;
        // The sounds start with the first step of a stroke and not again until soundStart is set
        // once more.
        if (soundStart) {
            startToolSounds(k);
            soundStart = false;
        }
        break;
    }
    if (toolUsed) {
        // Using a tool ends the hints until ResetAllFlag allows them again at the next choice.
        hintAllowed = false;
        hideHintHand();
    }
}

void HairSalon::dryerStep(Vec2 p) {
    dryerAir->setPosition(p);
    // The air takes the angle of front strand 1, read before BlowerMethod turns the hair, so it
    // shows the angle from the step before. The hair needs at least two front strands.
    dryerAir->setRotation(FrontHair[1]->getRotation());
    BlowerMethod(p);
}

void HairSalon::startToolSounds(int dispatchIndex) {
    const ToolRow& row = kDispatch[dispatchIndex];
    if (row.voice && !row.voiceAfterLoop) sound().playEffect(row.voice, false);
    // The id is kept so that onExit can stop this loop alone.
    toolLoopId_ = sound().playEffect(row.loop, true);
    if (row.voice && row.voiceAfterLoop) sound().playEffect(row.voice, false);
}

void HairSalon::onTouchesEnded(const TouchSet& touches) { endTouch(touches); }

void HairSalon::onTouchesCancelled(const TouchSet& touches) { endTouch(touches); }

// A lift and a cancelled touch take the same path. It looks for a page button, then a tool, then a
// bottle, and ends the stroke if none took the tap.
void HairSalon::endTouch(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    const Vec2 p = convertTouchToNodeSpace(*touches[0]);
    soundStart = false;
    logf("ccp(%0.2f*POSX, %0.2f*POSY);", double(p.x), double(p.y));
    // Stops the flutter that the dryer started at touch down.
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) BackHair[j]->stopAllActions();
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) FrontHair[i]->stopAllActions();

    if (takesTap(nextButton, p) && page <= 5) {
        turnPage(+1);
    } else if (takesTap(prevButton, p) && page > 1) {
        turnPage(-1);
    } else {
        // Zero means nothing was hit, which is why places and bottles count from 1 here. A tool
        // that was hit rules out the search for a bottle.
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
            // Nothing on the shelf has changed on this path, so the shadows need no check.
            releaseTools();
            return;
        }
    }
    Check_Shadow();
}

void HairSalon::onExit() {
    // Stopping by id: stopping every effect would also cut the next scene's first voice.
    if (toolLoopId_ != 0) sound().stopEffect(toolLoopId_);
    // Zero means no loop to stop.
    toolLoopId_ = 0;
    Layer::onExit();
}

void HairSalon::onKeyBackClicked() {
    // Set before LevelScreen::scene() runs, so that the next screen is made with the 320 by 480
    // resolution already in force.
    Engine::get().director().setDesignResolutionSize(320, 480);
    sound().playEffect("Other button.mp3", false);
    Engine::get().director().replaceScene(LevelScreen::scene().get());
    setKeypadEnabled(false);
}

// --- washing and drying ------------------------------------------------------------------------

void HairSalon::Shampoo_Method(Vec2 p) {
    // The hand follows the finger everywhere; the tests below decide only whether foam appears.
    shampooHand->setPosition(p);
    if (!(p.x < 600 * POSX())) return;
    bool over = false;
    // One strand under the finger is enough, so the search stops at the first hit and a move adds
    // at most one bubble.
    for (std::size_t i = 0; i < PositionsFrontHair.size() && !over; ++i) over = strandHit(FrontHair[i], p);
    if (!over) return;

    const float S = meanFactor();
    RefPtr<Sprite> bubble = Sprite::createWithTexture(bubbleBatch->getTexture());
    bubble->setPosition(p);
    bubbleBatch->addChild(bubble.get(), 0, bubbleTag);
    bubble->setScale(0);
    const double u1 = randomFraction(), u2 = randomFraction();
    // The bubble grows from nothing, then swells between 0.9 and 0.7 for as long as it lives. Each
    // half takes a random 0.3 to 0.6 seconds.
    bubble->runAction(RepeatForever::create(
        Sequence::create({ScaleTo::create(0.3 + 0.3 * u1, S * 0.9f), ScaleTo::create(0.3 + 0.3 * u2, S * 0.7f)})
            .get()));
    // The map finds the bubble again for the towel and shower. Tags count up, so an entry is not
    // overwritten by a later bubble.
    liveBubbles_[bubbleTag] = bubble.get();
    bubbleTag += 1;
}

// Takes a bubble out of both the map and the batch. The tag is read before the removal, because
// the batch may hold the last reference. A null node or one from elsewhere is ignored. The call
// erases from the map, so a loop over liveBubbles_ must allow for that.
void HairSalon::RemoveChildBubble(Node* node) {
    if (!node || node->getParent() != bubbleBatch) return;
    liveBubbles_.erase(node->getTag());
    bubbleBatch->removeChild(node);
}

// The counterpart for drops, with the same order and the same effect on loops over liveDrops_.
void HairSalon::RemoveChildDrop(Node* node) {
    if (!node || node->getParent() != dropBatch) return;
    liveDrops_.erase(node->getTag());
    dropBatch->removeChild(node);
}

// Lays the strands under the finger along the line from the touch's start to p. The angle is
// measured from straight up, so a drag to the right gives 90 and one upwards gives 0.
void HairSalon::turnAlongDrag(Vec2 p) {
    const float a = float(std::atan2(double(p.x - touchStart.x), double(p.y - touchStart.y)) * kDragRadToDeg);
    // After the first refresh every record is current; later refreshes only need the strand
    // just turned, which gives the same records as copying them all again.
    bool fresh = false;
    auto turn = [&](Sprite* strand, float& previous) {
        // A missed strand or a stub keeps both its angle and its record.
        if (!strandHit(strand, p) || !isActive(strand)) return;
        // With record and strand equal, the strand lands on the drag angle itself: at 170 with a
        // record of 170 and a drag angle of 45, 170 + 45 - 170 = 45.
        strand->setRotation(strand->getRotation() + a - previous);
        if (fresh) {
            previous = strand->getRotation();
        } else {
            SetPreviousRotation();
            fresh = true;
        }
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) turn(FrontHair[i], PreviousRotationFrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) turn(BackHair[j], PreviousRotationBackHair[j]);
}

// Dries by touch: combs the hair along the drag, then removes the bubbles and drops whose boxes
// meet the towel's.
void HairSalon::Towel_Method(Vec2 p) {
    faceTowel->setPosition(p);
    turnAlongDrag(p);
    // Read after the towel has moved to p, so the wiping happens where it is now.
    const Rect towel = faceTowel->getBoundingBox();
    for (auto it = liveBubbles_.begin(); it != liveBubbles_.end();) {
        Sprite* bubble = (it++)->second;  // advance first: the removal erases the entry
        if (bubble->getBoundingBox().intersectsRect(towel)) RemoveChildBubble(bubble);
    }
    for (auto it = liveDrops_.begin(); it != liveDrops_.end();) {
        Sprite* drop = (it++)->second;
        if (drop->getBoundingBox().intersectsRect(towel)) RemoveChildDrop(drop);
    }
}

// Puts a drop at a random point below the root, within one picture height, which is where a strand
// turned to 180 hangs.
void HairSalon::addDrop(Sprite* strand) {
    const float S = meanFactor();
    const Vec2 root = strand->getPosition();
    // Division by 2 to the 32nd gives a value from 0 up to but not including 1, while
    // randomFraction can reach 1.
    const double v = double(rng().next()) * (1.0 / 4294967296.0);
    const float h = strand->getContentSize().height;
    RefPtr<Sprite> drop = Sprite::createWithTexture(dropBatch->getTexture());
    drop->setPosition(root.x, float(root.y - v * h * POSY()));
    dropBatch->addChild(drop.get(), 0, dropTag);
    drop->setScale(0);
    const double u1 = randomFraction(), u2 = randomFraction();
    const double w = double(rng().next()) * (1.0 / 4294967296.0);
    // The drop swells to 0.9 and settles at a random size below full. It then stays until the
    // towel takes it.
    drop->runAction(Sequence::create({ScaleTo::create(0.3 + 0.3 * u1, S * 0.9f),
                                      ScaleTo::create(0.3 + 0.3 * u2, float(S * w))})
                        .get());
    liveDrops_[dropTag] = drop.get();
    dropTag += 1;
}

void HairSalon::Shower_Method(Vec2 p) {
    const float px = POSX(), py = POSY();
    showerHead->setPosition(p);
    // The working area lies to the left of the finger, where the spray is, and is twice the
    // probe's size. The box is read further down, after both changes.
    probe->setPosition(p.x - 120 * px, p.y + 11 * py);
    probe->setScale(2 * meanFactor());
    showerSpray->setPosition(p.x - 90 * px, p.y + 115 * py);

    const Rect area = probe->getBoundingBox();
    for (const auto& [tag, bubble] : liveBubbles_) {
        if (bubble->getBoundingBox().intersectsRect(area)) {
            RemoveChildBubble(bubble);
            // The removal has just erased the entry this loop stands on, so going on would use a
            // dead iterator. One move therefore washes off one bubble.
            break;
        }
    }
    // Turns the first dry strand in the area to 180 and returns, so a move wets at most one front
    // and one back strand. Strands at exactly 180 count as wet and are passed over, which lets the
    // next move reach the next strand.
    auto soak = [&](const std::array<Sprite*, 500>& strands, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            Sprite* strand = strands[i];
            if (!strand->getBoundingBox().intersectsRect(area) || !isActive(strand) ||
                strand->getRotation() == 180)
                continue;
            strand->setRotation(180);
            // About one wetted strand in three gets a drop.
            if (rng().next() % 3 == 1) addDrop(strand);
            return;
        }
    };
    soak(FrontHair, PositionsFrontHair.size());
    soak(BackHair, PositionsBackHair.size());
    // Keeps the records equal to the new angles, so the towel or comb starts from the wet hair.
    SetPreviousRotation();
}

void HairSalon::HairOilMethod(Vec2 p) {
    const float px = POSX(), S = meanFactor();
    oilSparkle->setPosition(p);
    probe->setPosition(p);
    const Rect area = probe->getBoundingBox();
    auto grow = [&](Sprite* strand, Vec2 root) {
        // A stub is hard to hit by its picture, so a root inside the probe's box counts as well.
        if (!strandHit(strand, p) && !area.containsPoint(root)) return;
        // Growth stops once the length has reached the screen factor, and the last step may pass
        // it a little. With a factor of 1, a stub of 0.04 grows to 0.14 at the first step and ends
        // at 1.04 after ten.
        if (!(strand->getScaleY() < S)) return;
        // The width returns in one step, which undoes the trimmer's stub, and the line below the
        // growth undoes the razor's hiding.
        strand->setScaleX(px);
        strand->setScaleY(strand->getScaleY() + 0.1f * S);
        strand->setVisible(true);
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) grow(FrontHair[i], PositionsFrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) grow(BackHair[j], PositionsBackHair[j]);
}

void HairSalon::CombMethod(Vec2 p) {
    probe->setPosition(p);
    turnAlongDrag(p);
}

// --- cutting, styling, colouring ---------------------------------------------------------------

void HairSalon::ParticleGenerator(Sprite* strand, Vec2 p, float f) {
    const float S = meanFactor();
    // The falling piece borrows the strand's picture and colour, so it matches the hair as styled
    // and dyed.
    RefPtr<Sprite> piece = Sprite::createWithTexture(strand->getTexture());
    piece->setPosition(p);
    // Its length is what the cut takes off: a strand at 0.9 cut at 0.5 with a factor of 1 drops a
    // piece of 0.4. The scissors call this before they shorten the strand, since the old length is
    // read here.
    piece->setScale(strand->getScaleX(), strand->getScaleY() - f * S);
    piece->setColor(strand->getColor());
    addChild(piece.get(), strand->getLocalZOrder());
    piece->runAction(FadeOut::create(0.5));
    piece->runAction(MoveTo::create(0.5, {p.x, p.y - 100 * POSY()}));
    piece->runAction(RotateTo::create(0.5, float(rng().next() % 360)));
    // A plain pointer goes into the callback, because a counted one held by the piece's own action
    // would keep the piece alive through itself.
    Node* raw = piece.get();
    piece->runAction(
        Sequence::create({DelayTime::create(0.5), CallFunc::create([this, raw] { RemoveChildSeq(raw); })}).get());
}

void HairSalon::RemoveChildSeq(Node* node) {
    // The parent test makes the call harmless for a null node or one that is no longer this
    // layer's child.
    if (node && node->getParent() == this) removeChild(node);
}

// Shortens the strands under the finger to the point touched. Strands at or below the cuttable
// length stay as they are, so the scissors cannot make hair vanish.
void HairSalon::SccisorMethod(Vec2 p) {
    const float S = meanFactor();
    probe->setPosition(p);
    auto cut = [&](Sprite* strand, Vec2 root) {
        if (!strand->isVisible() || !strandHit(strand, p)) return;
        const float f = cutFactor(strand, root, p);
        // A cut has to shorten: a strand at 0.4 touched where the factor is 0.5 is left alone.
        if (!isCuttable(strand) || !(strand->getScaleY() > f)) return;
        // About half of the cuts drop a piece. It comes before the new length is set, because the
        // piece needs the old one.
        if (rng().next() % 2 == 1) ParticleGenerator(strand, p, f);
        strand->setScaleY(f * S);
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) cut(FrontHair[i], PositionsFrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) cut(BackHair[j], PositionsBackHair[j]);
}

// Cuts like the scissors but goes on to stubs: a strand too short to cut, or touched beyond its
// length, shrinks to 0.04.
void HairSalon::TrimmerMethod(Vec2 p) {
    const float S = meanFactor();
    probe->setPosition(p);
    const Rect area = probe->getBoundingBox();
    auto trim = [&](Sprite* strand, Vec2 root) {
        if (!strand->isVisible()) return;
        // The root test lets the trimmer catch short strands whose picture the finger misses.
        if (!strandHit(strand, p) && !area.containsPoint(root)) return;
        const float f = cutFactor(strand, root, p);
        if (isCuttable(strand) && f < strand->getScaleY()) {
            if (rng().next() % 2 == 1) ParticleGenerator(strand, p, f);
            strand->setScaleY(f * S);
        } else {
            // Sets both scales just under the 0.05 limit of isActive, so the stub stays visible
            // but the styling tools pass over it. The oil can still grow it back.
            strand->setScale(0.04f * S);
            ParticleGenerator(strand, p, f);
        }
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) trim(FrontHair[i], PositionsFrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) trim(BackHair[j], PositionsBackHair[j]);
}

// Shortens a strand that is long enough and hides it otherwise. Hidden hair keeps its sprite, and
// the oil can show it again.
void HairSalon::razorCut(Sprite* strand, Vec2 p, float f) {
    const float py = POSY();
    if (isCuttable(strand) && strand->getScaleY() > f * py) {
        if (rng().next() % 2 == 1) ParticleGenerator(strand, p, f);
        strand->setScaleY(f * py);
    } else {
        strand->setVisible(false);
        ParticleGenerator(strand, p, f);
    }
}

// Shaves the strands under the finger by one of two tests: small ones by the widened probe,
// full-sized ones by an exact hit. Hidden strands are skipped in both.
void HairSalon::RazorMethod(Vec2 p) {
    const float S = meanFactor();
    probe->setPosition(p);
    auto shave = [&](Sprite* strand, Vec2 root) {
        const float f = cutFactor(strand, root, p);
        if (strand->getScale() < S) {
            // Stubs are too small to hit: the razor finds them in a working area three times
            // the probe's size.
            probe->setScale(3 * S);
            probe->setPosition(p);
            if (probe->getBoundingBox().intersectsRect(strand->getBoundingBox()) && strand->isVisible())
                razorCut(strand, p, f);
            // Back to normal size before the next strand, and for whichever tool reads the probe
            // after this.
            probe->setScale(S);
        } else if (strand->isVisible() && strandHit(strand, p)) {
            razorCut(strand, p, f);
        }
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) shave(FrontHair[i], PositionsFrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) shave(BackHair[j], PositionsBackHair[j]);
}

// Shared by the three styling tools: gives the active strands under the finger a new picture and
// type, and leaves their angle, length and colour.
void HairSalon::restyle(Vec2 p, const char* image, int type) {
    probe->setPosition(p);
    Texture* texture = nullptr;  // looked up once, only when some strand takes it
    auto style = [&](Sprite* strand, std::int32_t& code) {
        if (!strandHit(strand, p) || !isActive(strand)) return;
        if (!texture) texture = Engine::get().textures().get(image).get();
        strand->setTexture(texture);
        // The code must change with the picture, because the flutter chooses its two frames by
        // code and would otherwise bring back the old style.
        code = type;
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) style(FrontHair[i], isFrontHairStraight[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) style(BackHair[j], isBackHairStraight[j]);
}

void HairSalon::StraightMethod(Vec2 p) { restyle(p, "Straight_Hair_1.png", hairdo::kStraight); }
void HairSalon::CurlMethod(Vec2 p) { restyle(p, "Curl_Hair_1.png", hairdo::kCurl); }
void HairSalon::SoftCurlMethod(Vec2 p) { restyle(p, "Soft_Curl_Hair_1.png", hairdo::kSoftCurl); }

// Dyes the active strands under the finger, with a short puff of the same colour over each one.
void HairSalon::ColorMethod(Vec2 p) {
    const float S = meanFactor();
    // The stored parts came from a Color3B, so they lie within 0..255 and the narrowing loses
    // nothing.
    const Color3B tint{std::uint8_t(selectedColour[0]), std::uint8_t(selectedColour[1]),
                       std::uint8_t(selectedColour[2])};
    auto colour = [&](Sprite* strand) {
        if (!strandHit(strand, p) || !isActive(strand)) return;
        strand->setColor(tint);
        RefPtr<Sprite> spray = Sprite::create("HairParticleImage.png");
        spray->setPosition(p);
        spray->setScale(S);
        spray->setColor(strand->getColor());
        // One above the strand's own order, so the puff covers the strand it belongs to.
        addChild(spray.get(), strand->getLocalZOrder() + 1);
        spray->runAction(FadeOut::create(0.15));
        Node* raw = spray.get();
        spray->runAction(
            Sequence::create({DelayTime::create(0.15), CallFunc::create([this, raw] { RemoveChildSeq(raw); })})
                .get());
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) colour(FrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) colour(BackHair[j]);
}

// --- moods and hints ---------------------------------------------------------------------------

void HairSalon::Random_Animation() {
    // Runs at three-second intervals. Each mood has one chance in ten and the blink has the
    // remaining seven.
    switch (rng().next() % 10) {
        case 0: Happy_Animation(); break;
        case 1: Angry_Animation(); break;
        case 2: Sad_Animation(); break;
        default: EyeAnimation(); break;
    }
}

void HairSalon::EyeAnimation() {
    // Timed to the blink below: its three frames last 0.15 seconds each, and the lashes are hidden
    // from 0.15 to 0.30, just while the middle frame shows.
    eyelash->runAction(Sequence::create({DelayTime::create(0.15), Hide::create(), DelayTime::create(0.15),
                                         Show::create()})
                           .get());
    RefPtr<Animation> blink = Animation::create(
        {"Character_EyeAnimation2.png", "Character_EyeAnimation1.png", "Character_EyeAnimation2.png"}, 0.15);
    blinkLids->runAction(Animate::create(blink.get()).get());
}

void HairSalon::setMood(const char* eyebrowsImage, const char* lipsImage) {
    eyebrows->setTexture(eyebrowsImage);
    lips->setTexture(lipsImage);
    // Drops a return to normal still pending from an earlier mood, which would cut this one short.
    // It stops the other actions run on the layer itself too, so such an action should not be
    // relied on to finish.
    stopAllActions();
    runAction(Sequence::create({DelayTime::create(1), CallFunc::create([this] { Normal_Animation(); })}).get());
}

void HairSalon::Happy_Animation() { setMood("Eyebrow_Happy.png", "Lips_Happy.png"); }
void HairSalon::Angry_Animation() { setMood("Eyebrow_Angry.png", "Lips_Angry.png"); }
// There is no sad mouth: the sad face borrows the angry one.
void HairSalon::Sad_Animation() { setMood("Eyebrow_Sad.png", "Lips_Angry.png"); }

void HairSalon::Normal_Animation() {
    eyebrows->setTexture("Eyebrow_Normal.png");
    lips->setTexture("Lips_Normal.png");
}

void HairSalon::ShowHint() {
    if (!hintAllowed) return;
    // The hand moves to its start before it is shown, so it is not seen jumping there. The
    // sequence takes about 1.8 seconds, well within the six between hints, so two hints do not
    // overlap.
    hintHand->runAction(Sequence::create({MoveTo::create(0.001, designPoint(152, 499)), Show::create(),
                                          Blink::create(0.8, 3),
                                          CallFunc::create([this] { ParticleOnHint(); }),
                                          MoveTo::create(1, designPoint(639, 672)),
                                          CallFunc::create([this] { ParticleOnHint(); }), Hide::create()})
                            .get());
}

void HairSalon::ParticleOnHint() {
    RefPtr<ParticleSystem> sparkle = ParticleSystem::create("TapPartical.plist");
    const Vec2 at = hintHand->getPosition();
    // Read when the callback runs, so the sparkle appears just above wherever the hand is at that
    // moment, first at the start and then at the end of its path.
    sparkle->setPosition(at.x, at.y + 50 * POSY());
    sparkle->setScale(POSX(), POSY());
    addChild(sparkle.get(), 1011);
}

void HairSalon::ScaleMyView_Init() {
    // With the anchor at the middle of the top edge, the vertical scale draws the view up from the
    // bottom and leaves the top in place.
    setAnchorPoint({0.5f, 1.0f});
    setScaleY(kViewScaleY);
    IsScaleWithAnimation = false;
}

void HairSalon::ScaleMyView() {
    // Works once for each time the flag is raised: the flag is cleared below, so later ticks do
    // not start the half-second scaling again.
    if (!IsScaleWithAnimation) return;
    setAnchorPoint({0.5f, 1.0f});
    runAction(ScaleTo::create(0.5, 1.0f, kViewScaleY));
    IsScaleWithAnimation = false;
}
