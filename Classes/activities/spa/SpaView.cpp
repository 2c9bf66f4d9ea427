// The face spa layer: building the face and the shelf, page logic, touches and pick-up, the
// treatments, and the girl's blinks, voices and rewards.
#include "Classes/activities/spa/SpaView.h"

#include <algorithm>

#include "Classes/panels/BMSMenu.h"
#include "Classes/common/Globals.h"
#include "Classes/common/GoogleAnalytics.h"
#include "Classes/screens/LevelScreen.h"
#include "Classes/panels/MyScroll.h"
#include "Classes/shared/RandomVoice.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/common/demoClass.h"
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

// Action tags, so a repeated start replaces an action instead of stacking a second one.
constexpr int kBlinkTag = 41;
constexpr int kHopTag = 42;
constexpr int kFadeOutTag = 43;
constexpr int kSlideTag = 44;
constexpr int kPluckAnimTag = 45;
constexpr int kPutBackTag = 46;

constexpr const char* kClick = "SFX_Cucumber pik.mp3";
constexpr const char* kPickSound = "SFX_Cucumber pik out.mp3";
constexpr const char* kSparkle = "SFX_face clean sparcle.mp3";
constexpr const char* kBrushDrag = "SFX_face brus blue drag.mp3";
constexpr const char* kShowerLoop = "SFX_Shower.mp3";

const RandomVoice kPraise({"VOICE_looking beautiful.mp3", "VOICE_my skin is glowing.mp3",
                           "VOICE_wow.mp3"},
                          0.3);
const RandomVoice kMaskVoice({"VOICE_apply the face mask.mp3", "VOICE_apply the mask.mp3",
                              "VOICE_can i have the mask.mp3"},
                             0.3);
const RandomVoice kIdleVoice({"hello.mp3", "hey whrere you.mp3", "lets continue.mp3"}, 0.3);
const RandomVoice kPainVoice({"VOICE_ouch it hurts.mp3", "VOICE_oh thats painful.mp3"}, 0.2);

// The indices of a page must run from 0 without a gap: ScrollSet counts a page's children and then
// looks them up as tag 100 · (p + 1) + k. With 300 and 302 alone, the count would be 2, k would
// stop at 1, and tool 302 would get neither a touch rectangle nor a home.
struct ShelfTool {
    int code;  // page · 100 + index on the page
    const char* image;
    float x, y;  // design point, in the page layer
    float anchorX, anchorY;
};

// Page by page, in index order.
constexpr ShelfTool kShelf[] = {
    {100, "L_1_face_blackag_cream_bottle.png", 148.48f, 195.59f, 0.5f, 0.5f},
    {101, "L_1_face_blackag_brush.png", 285.18f, 249.41f, 0.5f, 0.5f},
    {102, "L_1_2_shower_on_panel.png", 647.62f, 251.35f, 0.5f, 0.9f},
    {200, "L_2_cucumber_cream_bottle.png", 123.52f, 183.49f, 0.5f, 0.5f},
    {201, "L_2_cucumber_cream_brush.png", 242.28f, 235.58f, 0.5f, 0.5f},
    {202, "L_1_2_shower_on_panel.png", 647.62f, 251.35f, 0.5f, 0.9f},
    {203, "L_2_cucumber_pleat.png", 421.98f, 165.55f, 0.5f, 0.5f},
    {204, "L_2_cucumber_left_on_pleat.png", 370.11f, 179.6f, 0.5f, 0.5f},
    {205, "L_2_cucumber_right_on_pleat.png", 480.88f, 177.65f, 0.5f, 0.5f},
    {300, "L_3_pimple_remover_on_panel.png", 169.44f, 163.61f, 0.5f, 0.5f},
    {301, "L_3_steamer.png", 565.71f, 248.54f, 0.5f, 0.5f},
    {400, "L_4_eye_blackag_cream_pleat.png", 498.82f, 165.55f, 0.5f, 0.5f},
    {401, "L_4_eye_blackag_left_mask.png", 451.92f, 191.49f, 0.5f, 0.5f},
    {402, "L_4_eye_blackag_right_mask.png", 523.78f, 173.55f, 0.5f, 0.5f},
    {403, "L_4_tweezer_on_panel.png", 183.38f, 156.69f, 0.5f, 0.5f},
    {500, "L_5_face_dot_cream_bottle.png", 141.45f, 214.61f, 0.5f, 0.5f},
    {501, "L_5_face_dot_cream_sponge.png", 266.27f, 180.46f, 0.5f, 0.5f},
    {502, "L_5_face_talkem_bottle.png", 622.66f, 181.54f, 0.5f, 0.5f},
    {503, "L_5_face_talkem_sponge.png", 480.88f, 176.57f, 0.5f, 0.5f},
};

// The sprite that follows the finger while the shelf's own sprite is parked off screen. The anchor
// decides which spot of the picture sits under the finger, so {0.6, 0.25} holds a tool low on its
// handle and leaves the rest above the finger.
struct HeldCopy {
    int code;
    const char* image;
    float scale;  // times S
    float anchorX, anchorY;
};

// Every shelf code that isTapTool does not list needs a row here. getSpriteOnPoint gives up when
// heldCopy finds nothing, so a tool without a row can be touched but not picked up.
constexpr HeldCopy kHeldCopies[] = {
    {101, "L_1_face_blackag_brush.png", 1.1f, 0.6f, 0.25f},
    {102, "L_1_2_shower_on_face.png", 1.0f, 0.5f, 0.8f},
    {202, "L_1_2_shower_on_face.png", 1.0f, 0.5f, 0.8f},
    {201, "L_2_cucumber_cream_brush.png", 1.1f, 0.6f, 0.25f},
    {204, "L_2_cucumber_on_face_left.png", 1.0f, 0.5f, 0.1f},
    {205, "L_2_cucumber_on_face_right.png", 1.0f, 0.5f, 0.1f},
    {300, "L_3_pimple_remover_on_face.png", 1.0f, 0.6f, 0.25f},
    {301, "L_3_steamer.png", 1.1f, 0.5f, 0.25f},
    {401, "L_4_eye_blackag_mask_on_face_left.png", 1.0f, 0.5f, 0.1f},
    {402, "L_4_eye_blackag_mask_on_face_right.png", 1.0f, 0.5f, 0.1f},
    {403, "L_4_tweezer_on_face_animation2.png", 1.0f, 0.7f, 0.25f},
    {501, "L_5_face_dot_cream_sponge.png", 1.0f, 0.5f, 0.1f},
    {503, "L_5_face_talkem_sponge.png", 1.0f, 0.5f, 0.1f},
};

// These points serve twice: they place the pimples, and pimpleStep compares each pimple's position
// with its own point to count the ones still on the face.
constexpr float kPimplePoints[SpaView::kPimples][2] = {
    {314.25f, 782.59f}, {405.99f, 728.56f}, {459.91f, 592.83f}, {509.84f, 535.99f},
    {239.36f, 587.86f}, {296.2f, 484.98f},  {374.11f, 425.12f},
};
constexpr float kBrowHairPoints[2][SpaView::kBrowHairs][2] = {
    {{275.24f, 738.66f},
     {298.25f, 738.66f},
     {336.18f, 717.69f},
     {254.27f, 719.64f},
     {286.26f, 712.72f},
     {316.19f, 696.73f}},
    {{489.85f, 738.66f},
     {465.97f, 733.69f},
     {433.01f, 718.56f},
     {519.78f, 714.67f},
     {488.87f, 715.53f},
     {459.91f, 699.75f}},
};

// The falling brow hair's wobble: moves (design units), turns (degrees), shrinking scales (× S).
constexpr float kFallMoves[5][2] = {{-10, -30}, {20, -30}, {-20, -30}, {20, -30}, {-10, -30}};
// The turns add up to zero, and so do the sideways moves above, so the hair sways both ways and
// ends upright, straight below its start, 5 · 30 = 150 design units lower.
constexpr float kFallTurns[5] = {-45, 90, -90, 90, -45};
constexpr float kFallScales[5] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};

SoundEngine& sound() {
    return Engine::get().sound();
}

// An empty list gives false, and so does code 0 (no tool touched) for the lists used here, so
// callers can pass touchCode() without checking it first.
bool isOneOf(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// An instant step for the end of a sequence. It holds a plain pointer, so run it on the same node
// that it moves, as the callers here do; another node's sequence could outlast this one.
RefPtr<Action> place(Node* node, Vec2 at) {
    return CallFunc::create([node, at] { node->setPosition(at); });
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

RefPtr<Scene> SpaView::scene() {
    // When create() fails the caller still gets a scene, only an empty one.
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<SpaView> layer = create()) scene->addChild(layer.get());
    return scene;
}

// Gives null when init() fails, which happens when ScrollSet could not build the page strip.
RefPtr<SpaView> SpaView::create() {
    RefPtr<SpaView> layer = makeRef<SpaView>();
    return layer->init() ? layer : nullptr;
}

Vec2 SpaView::design(float x, float y) {
    return designPoint(x, y);
}

// Being at this point is a state and not just a way to hide: isHeld and steamingSound compare a
// shelf tool's position with it exactly. Park tools with this function and not with some other
// far-off point.
Vec2 SpaView::offScreenPoint() {
    return designPoint(100000, 100000);
}

bool SpaView::init() {
    Engine::get().director().setDesignResolutionSize(320, 480);
    setKeypadEnabled(true);
    demoClass::VIZPromotion_ShowHomeScreenPopup(false);
    demoClass::VIZPromotion_HideMoreButton();

    RefPtr<GoogleAnalytics> analytics = makeRef<GoogleAnalytics>();
    addChild(analytics.get(), 0);
    analytics->call_google_analytics("Tiplow_Spa_SpaView");

    resetItemFlags();

    RefPtr<Sprite> bg = Sprite::create("Background.png");
    bg->setPosition(windowCentre());
    bg->setScale(POSX(), POSY());
    addChild(bg.get(), 0);
    background = bg.get();
    // The face comes before everything that reads it: Expression and AutoAction use the eye
    // sprites without a null check.
    CharacterSet();
    RefPtr<Sprite> panelSprite = Sprite::create("panel.png");
    panelSprite->setPosition(design(385.03f, 57));
    panelSprite->setScale(meanFactor());
    addChild(panelSprite.get(), 19);
    shelfPanel = panelSprite.get();
    ScrollSet();
    // ScrollSet leaves scroll null when the strip could not be made. Stopping here matters because
    // the touch code calls scroll without checking it.
    if (!scroll) return false;

    RefPtr<BMSMenu> panel = makeRef<BMSMenu>();
    panel->setMenuPanel();
    addChild(panel.get(), 30);
    menuPanel = panel.get();

    touchPoint = touchStart = {0, 0};
    toolIndex = touchPage = 0;
    heldTool = nullptr;
    // flagTouch true means the shelf takes a new touch. pickedThisTouch starts true so that
    // nothing counts as a tap before a touch has begun.
    flagTouch = pickedThisTouch = true;
    pickArmed = shelfTouchesOff = false;
    voiceGate = effectGate = darkCircleVoiceGate = true;
    // The tweezer stays idle until AutoAction opens this gate, either three seconds from now or at
    // the first page change.
    pluckGate = false;
    cucumberStage = blackheadCreamLevel = cucumberCreamLevel = blackheadCreamDone =
        cucumberCreamDone = 0;
    // These mirror the opacity of the two dot sprites. dotSpongeStep takes 5 off per move, so a
    // side is clean after 255 / 5 = 51 moves over it.
    leftDotsLevel = rightDotsLevel = 255;
    dotsPending = leftCucumberFree = rightCucumberFree = leftMaskFree = rightMaskFree = true;
    toolSoundId = steamSoundId = 0;
    stepDone.fill(false);
    // Starting on the current page keeps the first ResetPage from seeing a page change that never
    // happened.
    lastPage = Which_Page1;

    armOnce("AutoAction", 3.0f, &SpaView::AutoAction);
    // The page number is a global that changes outside this class, so it is polled; otherwise a
    // swipe would go unnoticed until the next touch.
    schedule("ResetPage", [this](float) { ResetPage(); });
    Expression();
    startIdleVoice();
    return true;
}

// Opacity is used as state on the face, not only as looks. A slice or eye mask at 255 lies on the
// eye, a brow hair at 255 is still to be plucked, and the creams' opacity follows their level
// counters. Changing a starting opacity here therefore changes how the treatments behave.
void SpaView::CharacterSet() {
    const float S = meanFactor();
    // The layer's child list keeps the sprite alive after the local RefPtr is gone, so the
    // returned plain pointer is good for as long as the sprite stays a child.
    auto add = [this, S](const char* image, Vec2 at, int z, std::uint8_t opacity = 255) {
        RefPtr<Sprite> s = Sprite::create(image);
        s->setPosition(at);
        s->setScale(S);
        s->setOpacity(opacity);
        addChild(s.get(), z);
        return s.get();
    };

    // The points are kept as members because they are needed later too: showerStep puts the washed
    // slices back on faceCucumberPoint, and pimpleStep counts by pimplePoint.
    eyeColourPoint = {design(286, 651), design(479, 651)};
    faceEyeMaskPoint = {design(282.26f, 615.74f), design(482.93f, 617.9f)};
    faceCucumberPoint = {design(287.23f, 658.75f), design(480.88f, 658.75f)};
    for (int i = 0; i < kPimples; ++i)
        pimplePoint[std::size_t(i)] = design(kPimplePoints[i][0], kPimplePoints[i][1]);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kBrowHairs; ++i)
            browHairPoint[std::size_t(side)][std::size_t(i)] =
                design(kBrowHairPoints[side][i][0], kBrowHairPoints[side][i][1]);

    backEye = add("back-eye.png", design(384, 655), 0);
    for (int i = 0; i < 2; ++i)
        eyeColour[std::size_t(i)] = add("2eye_colour_ (1).png", eyeColourPoint[std::size_t(i)], 0);
    eyeColour[1]->setFlipX(true);
    character = add("character.png", windowCentre(), 0);
    closedEyes = add("close-eye.png", design(383.08f, 670.64f), 15, 0);
    openEyes = add("default-eye-less.png", design(383.08f, 661.64f), 15, 255);
    hairTowel = add("hair towel.png", design(390, 548), 15);
    // This sprite must stay in place even when its opacity is 0: addBurst uses its position as the
    // centre of the reward, and talcSpongeStep uses its box as the area to powder.
    blackheads = add("face_blackag.png", design(384.05f, 599.75f), 1, 150);
    leftDots = add("face-dot-left.png", design(285, 570), 0);
    rightDots = add("face-dot-right.png", design(482, 570), 0);
    leftDarkCircle = add("left_eye_blackag.png", design(277.29f, 659.83f), 0);
    rightDarkCircle = add("right_eye_blackag.png", design(487.9f, 659.83f), 0);
    faceEyeMask[0] = add("L_4_eye_blackag_mask_on_face_left.png", faceEyeMaskPoint[0], 0, 0);
    faceEyeMask[1] = add("L_4_eye_blackag_mask_on_face_right.png", faceEyeMaskPoint[1], 0, 0);
    for (int i = 0; i < kPimples; ++i)
        pimples[std::size_t(i)] = add("pimpleFace.png", pimplePoint[std::size_t(i)], 0);
    for (int i = 0; i < kBrowHairs; ++i) {
        const std::string n = std::to_string(i + 1);
        leftBrowHairs[std::size_t(i)] =
            add(("L_" + n + ".png").c_str(), browHairPoint[0][std::size_t(i)], 0);
        rightBrowHairs[std::size_t(i)] =
            add(("R_" + n + ".png").c_str(), browHairPoint[1][std::size_t(i)], 0);
    }
    blackheadCreamMask = add("face_blackag_mask.png", design(384.05f, 612.93f), 10, 0);
    // Its position is also the spot the steamer has to reach in steamerStep, so moving the mask
    // moves that target.
    cucumberCreamMask = add("cucumber_mask.png", design(384.05f, 612.93f), 10, 0);
    faceCucumber[0] = add("L_2_cucumber_on_face_left.png", faceCucumberPoint[0], 21, 0);
    faceCucumber[1] = add("L_2_cucumber_on_face_right.png", faceCucumberPoint[1], 21, 0);
    // Used for its bounding box, not for its picture: it marks where the working end of the held
    // tool is. Each tool rescales it at pick-up, and z −1 keeps it behind the background at 0.
    // While parked off screen it cannot meet the face.
    hitArea = add("Brush.png", offScreenPoint(), -1);

    // Each code gets a sprite of its own, even when two share a picture as 102 and 202 do, so a
    // put-back still running on one page's shower cannot disturb the other's.
    for (const HeldCopy& row : kHeldCopies) {
        Sprite* copy = add(row.image, offScreenPoint(), 25);
        copy->setScale(row.scale * S);
        copy->setAnchorPoint({row.anchorX, row.anchorY});
        heldCopies_[row.code] = copy;
    }

    auto particle = [this, S](const char* file) {
        RefPtr<ParticleSystem> p = ParticleSystem::create(file);
        p->setAutoRemoveOnFinish(false);  // kept for the whole scene and moved with the tool
        p->setScale(S);
        p->setPosition(offScreenPoint());
        addChild(p.get(), 24);
        return p.get();
    };
    // Loaded once because pimpleStep makes a new pop for every pimple it hits on every move. If
    // the file is not found, pimplePop_ stays empty and pimpleStep creates the effect by file
    // name.
    if (const std::string path = Engine::get().textures().resolve("pimpleNew.plist"); !path.empty())
        pimplePop_ = ParticleDefinition::load(path);
    showerSpray = particle("Shower1_1.plist");
    steamCloud = particle("Steam.plist");
    dotFoam = particle("DotSponge.plist");
    talcDust = particle("talkemSponge.plist");
}

void SpaView::ScrollSet() {
    const float S = meanFactor();
    std::vector<RefPtr<Layer>> held;  // keeps the pages alive until the strip holds them
    std::vector<Layer*> pages;
    for (int p = 0; p < kPages; ++p) {
        held.push_back(Layer::create());
        held.back()->setTag(MyScroll::kFirstPageTag + p);
        pageLayer[std::size_t(p)] = held.back().get();
        pages.push_back(held.back().get());
    }
    for (const ShelfTool& tool : kShelf) {
        RefPtr<Sprite> s = Sprite::create(tool.image);
        s->setAnchorPoint({tool.anchorX, tool.anchorY});
        s->setPosition(design(tool.x, tool.y));
        s->setScale(S);
        // The hundreds give the page and the array counts from 0, so 403 goes to pageLayer[3]. The
        // code doubles as the child's tag, which is how shelfTool finds the sprite again.
        pageLayer[std::size_t(tool.code / 100 - 1)]->addChild(s.get(), 1, tool.code);
    }
    for (int p = 0; p < kPages; ++p) {
        const Layer* page = pageLayer[std::size_t(p)];
        // Capped so that a page with more children than the arrays hold cannot write past their
        // end.
        const int children = std::min(int(page->getChildrenCount()), kMaxToolsPerPage);
        toolCount[std::size_t(p)] = children;
        for (int k = 0; k < children; ++k) {
            if (const Node* tool = page->getChildByTag(100 * (p + 1) + k)) {
                // Taken once while every tool stands at home. Later hops and pick-ups do not move
                // the rectangle, so a touch is tested against the tool's place on the shelf and
                // not against the sprite's position at that moment.
                toolRect[std::size_t(p)][std::size_t(k)] = tool->getBoundingBox();
                toolHome[std::size_t(p)][std::size_t(k)] = tool->getPosition();
            }
        }
    }

    const Size win = windowSize();
    // The band is given in 1024ths of the window height: in a window 480 high it starts at about
    // 53 and is about 48 tall.
    RefPtr<MyScroll> strip = MyScroll::create(
        pages, 0, Rect(0, 113 * win.height / 1024, win.width, 102 * win.height / 1024));
    if (!strip) {
        // Without a strip the pages die with the local list, so the pointers are cleared before
        // they dangle; shelfTool then answers null.
        pageLayer.fill(nullptr);
        return;
    }
    addChild(strip.get(), 20, kScrollTag);
    scroll = strip.get();
    shelfTouchesOff = false;
}

// --- page logic --------------------------------------------------------------------------------

void SpaView::ResetPage() {
    // Runs from the poll and again at the start of every touch, so a touch is never tested against
    // a page whose clean-up is still due. Between changes it costs one comparison.
    if (lastPage != Which_Page1) {
        AutoAction();
        lastPage = Which_Page1;
    }
}

// Brings the face back to a neutral state for a new page: eyes open, blink restarted, slices gone
// at once, eye masks faded out. Visibility then gives the slices or masks back to the shelf if the
// new page is the one that owns them.
void SpaView::AutoAction() {
    setTouchEnabled(true);
    stopBlink();
    openTheEyes();
    Expression();
    pluckGate = true;
    if (faceCucumber[0]->getOpacity() == 255 || faceCucumber[1]->getOpacity() == 255)
        for (Sprite* slice : faceCucumber) slice->setOpacity(0);
    Visibility();
    for (Sprite* mask : faceEyeMask) mask->runAction(FadeTo::create(0.8, 0));
    // A second call once the 0.8 s fade has run, so that on page 4 the masks end up cleared and
    // their shelf tools visible.
    after(0.8, &SpaView::Visibility);
}

// Undoes layOnEye for the page now showing, and only for pages 2 and 4. A slice used on page 2
// stays hidden on the shelf while another page is open and comes back when page 2 does. The free
// flags must be set along with the opacities, or a visible tool could not be laid on an eye.
void SpaView::Visibility() {
    if (Which_Page1 == 2) {
        for (int code : {204, 205}) {
            if (Sprite* tool = shelfTool(code)) tool->setOpacity(255);
            if (Sprite* copy = heldCopy(code)) copy->setOpacity(255);
        }
        for (Sprite* slice : faceCucumber) slice->setOpacity(0);
        leftCucumberFree = rightCucumberFree = true;
    } else if (Which_Page1 == 4) {
        for (int code : {401, 402}) {
            if (Sprite* tool = shelfTool(code)) tool->setOpacity(255);
            if (Sprite* copy = heldCopy(code)) copy->setOpacity(255);
        }
        for (Sprite* mask : faceEyeMask) mask->setOpacity(0);
        darkCircleVoiceGate = leftMaskFree = rightMaskFree = true;
    }
}

// Called 0.6 s after a touch that hit a tool. That is longer than the 0.3 s put-back and the 0.5 s
// hop, so the tool is home again before the shelf can be touched.
void SpaView::setTouch() {
    flagTouch = true;
}

void SpaView::onKeyBackClicked() {
    sound().playEffect("Other button.mp3", false);
    Engine::get().director().replaceScene(LevelScreen::scene().get());
    setKeypadEnabled(false);
}

void SpaView::onExit() {
    // A loop started here must not outlive the spa (the shower's water, the steam machine).
    if (toolSoundLoops_) stopToolSound();
    stopSteamSound();
    Layer::onExit();
}

// --- look-ups ----------------------------------------------------------------------------------

int SpaView::touchCode() const {
    // toolIndex counts from 1 so that 0 can mean no tool. On page 2 the fifth tool gives 2 · 100 +
    // 5 − 1 = 204.
    return toolIndex == 0 ? 0 : touchPage * 100 + toolIndex - 1;
}

// Takes any code: 0 gives page 0 and so null, as does a page that was never built. Callers rely on
// that when no tool was touched.
Sprite* SpaView::shelfTool(int code) const {
    const int page = code / 100;
    if (page < 1 || page > kPages || !pageLayer[std::size_t(page - 1)]) return nullptr;
    return dynamic_cast<Sprite*>(pageLayer[std::size_t(page - 1)]->getChildByTag(code));
}

Sprite* SpaView::heldCopy(int code) const {
    auto it = heldCopies_.find(code);
    return it == heldCopies_.end() ? nullptr : it->second;
}

// A tool is in the hand exactly while its shelf sprite is parked off screen, so there is no
// separate flag to keep in step.
bool SpaView::isHeld(int code) const {
    const Sprite* tool = shelfTool(code);
    return tool && tool->getPosition() == offScreenPoint();
}

// These react to a tap and are never picked up. 203 and 400 are plates: they are listed so that
// touching one does not start a pick-up, though they do nothing themselves.
bool SpaView::isTapTool(int code) {
    return isOneOf(code, {100, 200, 203, 400, 500, 502});
}

bool SpaView::eyesOpen() const {
    return closedEyes->getOpacity() == 0 && openEyes->getOpacity() == 255;
}

Rect SpaView::faceRect() const {
    // The corner scales with the screen, while the width and height are plain layer units. Both
    // the brushes and the showers test their hit area against this rectangle.
    const Vec2 corner = design(322, 498);
    return {corner.x, corner.y, 200, 300};
}

// --- helpers -----------------------------------------------------------------------------------

void SpaView::after(double seconds, void (SpaView::*fn)()) {
    // Each call runs its own untagged sequence, so calls add up and cannot be cancelled one by
    // one. If two of them are waiting to open the same gate, the earlier one opens it. Use armOnce
    // for anything that has to be called off.
    runAction(Sequence::create(
                  {DelayTime::create(seconds), CallFunc::create([this, fn] { (this->*fn)(); })})
                  .get());
}

// The key is what makes this different from after(): unschedule(key) can call the action off, as a
// moving finger does with "getSpriteOnPoint".
void SpaView::armOnce(const char* key, float seconds, void (SpaView::*fn)()) {
    scheduleOnce(
        key, [this, fn](float) { (this->*fn)(); }, seconds);
}

// A touch stops this timer and its end starts it again, so the 20 seconds are counted from the
// last time the finger was lifted.
void SpaView::startIdleVoice() {
    schedule(
        "scheduleSounds", [this](float) { scheduleSounds(); }, 20.0f);
}

void SpaView::stopIdleVoice() {
    unschedule("scheduleSounds");
}

void SpaView::openTheEyes() {
    closedEyes->setOpacity(0);
    openEyes->setOpacity(255);
}

void SpaView::closeTheEyes() {
    closedEyes->setOpacity(255);
    openEyes->setOpacity(0);
}

// Stops everything on the eyes, fades included, whereas Expression replaces only the blink loop.
// Without this, a running blink would open closed eyes again a few seconds into a treatment.
void SpaView::stopBlink() {
    closedEyes->stopAllActions();
    openEyes->stopAllActions();
}

// A stopped id is forgotten: there is nothing left to stop, and a later stop must not hit
// whatever the engine plays next.
void SpaView::stopToolSound() {
    if (toolSoundId != 0) sound().stopEffect(toolSoundId);
    toolSoundId = 0;
    toolSoundLoops_ = false;
}

void SpaView::stopSteamSound() {
    if (steamSoundId != 0) sound().stopEffect(steamSoundId);
    steamSoundId = 0;
    // Both timers go: the one waiting to start the sound and the one repeating it. A steamer put
    // down within its first second therefore never starts hissing.
    unschedule("steamingSound");
    unschedule("steamingSoundStart");
}

// The offset leads from the finger to the working end of the drawn tool, which sits well away from
// the fingertip so that the child can see it.
void SpaView::placeHitArea(Vec2 offset) {
    hitArea->setPosition(touchPoint + offset);
}

void SpaView::hop(int code) {
    Sprite* tool = shelfTool(code);
    if (!tool) return;
    const int page = code / 100, index = code % 100;
    // A hop still in the air would otherwise become the next hop's ground.
    tool->stopActionByTag(kHopTag);
    // Jumping from the stored home, and not from where the sprite happens to be, keeps repeated
    // taps from pushing the tool upwards.
    if (index < toolCount[std::size_t(page - 1)])
        tool->setPosition(toolHome[std::size_t(page - 1)][std::size_t(index)]);
    RefPtr<Action> jump = JumpBy::create(0.5, {0, 0}, 15, 1);
    jump->setTag(kHopTag);
    tool->runAction(jump.get());
}

void SpaView::addBurst() {
    RefPtr<ParticleSystem> burst = ParticleSystem::create("removeDone.plist");
    burst->setScale(4 * meanFactor());
    burst->setDuration(1);
    burst->setPosition(blackheads->getPosition());
    addChild(burst.get(), 15);
}

void SpaView::completionReward() {
    sound().playEffect(kSparkle, false);
    sound().playEffect(kPraise.pick(), false);
    addBurst();
}

// --- touches -----------------------------------------------------------------------------------

void SpaView::onTouchesBegan(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    // Moves and ends count only between here and endTouch. An end or cancel that comes without a
    // matching start is ignored.
    touchLive_ = true;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    stopIdleVoice();
    touchStart = touchPoint;

    pickArmed = true;
    heldTool = nullptr;
    pickedThisTouch = false;
    toolIndex = 0;
    touchPage = 0;
    // Done before the hit test, so that the rectangles used belong to the page now showing and a
    // new page's slices and masks are reset first.
    ResetPage();

    // A page outside the shelf (none published yet) has no tools to hit.
    if (!flagTouch || Which_Page1 < 1 || Which_Page1 > kPages) return;
    const int page = Which_Page1;
    const int tools = std::min(int(pageLayer[std::size_t(page - 1)]->getChildrenCount()),
                               toolCount[std::size_t(page - 1)]);
    for (int c = 0; c < tools; ++c) {
        if (!toolRect[std::size_t(page - 1)][std::size_t(c)].containsPoint(touchPoint)) continue;
        // Overlapping tools (slices on their plate) each react; the last one hit is the touch's.
        toolIndex = c + 1;
        touchPage = page;
        const int code = touchCode();
        if (isTapTool(code)) {
            BeganAction();
        } else {
            // The first of two ways to pick up a tool: keep the finger still for a second. The
            // other is to drag upwards, handled in onTouchesMoved.
            armOnce("getSpriteOnPoint", 1.0f, &SpaView::getSpriteOnPoint);
            // Taking up a brush starts a fresh coat. The done flag must go back to 0 as well,
            // since brushStep returns at once while it is set. The progress in stepDone is left
            // alone.
            if (code == 101) {
                blackheadCreamMask->setOpacity(0);
                blackheadCreamDone = blackheadCreamLevel = 0;
            } else if (code == 201) {
                cucumberCreamMask->setOpacity(0);
                cucumberCreamDone = cucumberCreamLevel = 0;
            }
        }
        // Shuts the shelf until setTouch opens it after this touch. The flag is read before the
        // loop, not in it, so a second tool lying under the same finger still gets its turn.
        flagTouch = false;
    }
}

void SpaView::onTouchesMoved(const TouchSet& touches) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    stopIdleVoice();
    // A moving finger is either swiping the shelf or pulling a tool out, so the hold timer must
    // not fire in the middle of it.
    unschedule("getSpriteOnPoint");

    const int code = touchCode();
    if (toolIndex != 0 && pickArmed && !isTapTool(code)) {
        if (const Sprite* tool = shelfTool(code)) {
            // The finger has to stay over the tool's width while it rises, or it is taken for a
            // page swipe. For a tool 80 wide at x = 200 that means x between 160 and 240, and more
            // than 10 · POSY() above the starting point.
            const float half = tool->getContentSize().width / 2;
            const float x = tool->getPositionX();
            if (touchPoint.x > x - half && touchPoint.x < x + half &&
                touchPoint.y - touchStart.y > 10 * POSY())
                getSpriteOnPoint();
        }
    }

    // Runs before the held sprite is moved. Treatments that test the sprite's own box (steamer and
    // sponges) thus see its place from the previous move, while those using hitArea work from the
    // new touch point.
    MovedAction();

    if (heldTool) {
        // The shower head stops at this height although the finger may go on. showerStep uses the
        // same 680 for the spray and the hit area, so change them together.
        const float top = 680 * POSY();
        if ((code == 102 || code == 202) && touchPoint.y > top) {
            heldTool->setPosition(touchPoint.x, top);
        } else {
            heldTool->setPosition(touchPoint);
        }
    }
}

void SpaView::onTouchesEnded(const TouchSet& touches) {
    endTouch(touches, false);
}

void SpaView::onTouchesCancelled(const TouchSet& touches) {
    endTouch(touches, true);
}

void SpaView::endTouch(const TouchSet& touches, bool cancelled) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    touchLive_ = false;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    unschedule("getSpriteOnPoint");
    stopSteamSound();

    if (shelfTouchesOff) {
        // The counterpart of detachTouches in getSpriteOnPoint. The flag keeps the two calls in
        // pairs, so a touch that picked up nothing does not attach a second time.
        scroll->attachTouches();
        shelfTouchesOff = false;
    }
    // A cancel is no tap: the finger was taken away, not lifted on the tool.
    if (!cancelled && touchStart.x - touchPoint.x < 30 && !pickedThisTouch) EndedAction();
    pickedThisTouch = true;
    if (heldTool) {
        // The put-back only starts the glide here, so the copy still lies where the finger left it
        // when EndedActionCompletion checks whether it covers an eye. heldTool is cleared last.
        putSpriteFromPoint();
        EndedActionCompletion();
        heldTool = nullptr;
    }
    if (toolIndex != 0) {
        const int code = touchCode();
        const bool onEyes =
            faceCucumber[0]->getOpacity() == 255 || faceCucumber[1]->getOpacity() == 255 ||
            faceEyeMask[0]->getOpacity() == 255 || faceEyeMask[1]->getOpacity() == 255;
        // Eyes closed for a treatment open again here, unless a slice or mask lies on them. Slices
        // and masks are left out because layOnEye has already decided for them.
        if (!isOneOf(code, {204, 205, 401, 402}) && !onEyes) openTheEyes();
        armOnce("setTouch", 0.6f, &SpaView::setTouch);
    }
    hitArea->setPosition(offScreenPoint());
    // The effects are never removed, only parked, so each one is ready for the next pick-up.
    for (ParticleSystem* p : {showerSpray, steamCloud, dotFoam, talcDust})
        p->setPosition(offScreenPoint());
    startIdleVoice();

    // Looked at only when a touch ends, so a step finished by a timer, such as the three seconds
    // of steam, counts from the end of that touch at the earliest.
    if (std::all_of(stepDone.begin(), stepDone.end(), [](bool done) { return done; }))
        menuPanel->openMenuPanel();

    if (touchPoint.y < 211 * POSY()) {
        // A finger lifted on the shelf wipes the creams off; what was achieved stays achieved.
        blackheadCreamMask->setOpacity(0);
        cucumberCreamMask->setOpacity(0);
        blackheadCreamLevel = cucumberCreamLevel = 0;
    }
}

void SpaView::BeganAction() {
    const int code = touchCode();
    if (!isOneOf(code, {100, 200, 500, 502})) return;
    if (Sprite* bottle = shelfTool(code)) {
        bottle->setOpacity(150);
        bottle->runAction(FadeTo::create(1.0, 255));
    }
    sound().playEffect(kClick, false);
}

void SpaView::EndedAction() {
    if (toolIndex == 0) return;
    const int code = touchCode();
    switch (code) {
        case 100:
        case 200:
            // Tapping a bottle makes its applicator hop as a hint, and the applicator is always
            // the next code: 100 → 101, 200 → 201, 500 → 501, 502 → 503.
            hop(code + 1);
            if (voiceGate) {
                voiceGate = false;
                sound().playEffect(kMaskVoice.pick(), false);
                after(1.5, &SpaView::reSetSound);
            }
            break;
        case 500:
            hop(501);
            break;
        case 502:
            hop(503);
            break;
        case 401:
        case 402:
            // At opacity 0 this mask is lying on an eye and its place on the shelf is empty, so
            // there is nothing to hop.
            if (const Sprite* mask = shelfTool(code); mask && mask->getOpacity() == 255) {
                hop(code);
                sound().playEffect(kClick, false);
            }
            break;
        case 101:
        case 102:
        case 201:
        case 202:
        case 204:
        case 205:
        case 300:
        case 301:
        case 403:
        case 501:
        case 503:
            hop(code);
            sound().playEffect(kClick, false);
            break;
        default:
            break;  // the plates 203 and 400
    }
}

// --- pick-up and put-back ----------------------------------------------------------------------

void SpaView::getSpriteOnPoint() {
    // Reached from the hold timer or from an upward drag. touchCode() still names the tool hit
    // when the touch began, wherever the finger is now.
    const int code = touchCode();
    Sprite* tool = shelfTool(code);
    Sprite* copy = heldCopy(code);
    if (!tool || !copy || isTapTool(code)) return;

    // pickedThisTouch keeps endTouch from treating the release as a tap, shelfTouchesOff makes it
    // re-attach the strip, and voiceGate lets the new tool speak at once.
    pickedThisTouch = shelfTouchesOff = voiceGate = true;
    heldTool = nullptr;
    pickArmed = false;
    // While a tool is in the hand the same finger must not scroll the pages.
    scroll->detachTouches();

    const float px = POSX(), py = POSY(), S = meanFactor();
    if (isOneOf(code, {101, 102, 201, 202})) stopBlink();
    menuPanel->setVisible(false);
    // A put-back left over from the last drop would otherwise finish during this hold, setting the
    // shelf tool back at home and throwing the copy off screen.
    tool->stopActionByTag(kPutBackTag);
    copy->stopActionByTag(kPutBackTag);
    sound().playEffect(isOneOf(code, {204, 205, 401, 402}) ? kClick : kPickSound, false);
    tool->setPosition(offScreenPoint());
    copy->setPosition(touchPoint);
    heldTool = copy;

    auto maskVoice = [this](double reopenAfter) {
        voiceGate = false;
        sound().playEffect(kMaskVoice.pick(), false);
        after(reopenAfter, &SpaView::reSetSound);
    };
    auto voice = [this](const char* file) {
        voiceGate = false;
        sound().playEffect(file, false);
        after(1.5, &SpaView::reSetSound);
    };
    // The offsets passed in appear again in brushStep, which places the hit area on every later
    // move. Keep the two in step, or the brush will jump at its first stroke.
    auto brush = [&](Vec2 offset, float scale) {
        maskVoice(1.0);
        placeHitArea(offset);
        hitArea->setScale(scale * S);
        copy->setRotation(20);
        copy->runAction(EaseElastic::create(RotateTo::create(0.1, -10).get(), 0.2f).get());
        closeTheEyes();
    };
    auto shower = [&](Vec2 offset) {
        placeHitArea(offset);
        hitArea->setScale(8 * S);
        closeTheEyes();
        // Never lose a live loop's id: the old one would sound for ever.
        if (toolSoundLoops_) stopToolSound();
        toolSoundId = sound().playEffect(kShowerLoop, true);
        toolSoundLoops_ = true;
        showerSpray->setPosition(touchPoint + Vec2{0, 150 * py});
    };

    switch (code) {
        case 101:
            brush({-55 * px, 140 * py}, 5);
            break;
        case 201:
            brush({-50 * px, 130 * py}, 3.5f);
            break;
        case 102:
            shower({4 * px, 150 * py});
            break;
        case 202:
            shower({4, 29});
            break;
        // Only a pimple at full opacity prompts the request, so she does not ask again once they
        // are all gone or fading.
        case 300: {
            voiceGate = false;
            if (std::any_of(pimples.begin(), pimples.end(),
                            [](const Sprite* p) { return p->getOpacity() == 255; }))
                sound().playEffect("VOICE_remove the pimples.mp3", false);
            after(1.5, &SpaView::reSetSound);
            placeHitArea({-35 * px, 140 * py});
            hitArea->setScale(0.5f * S);
            break;
        }
        case 301:
            voice("VOICE_can i have the steam.mp3");
            // The machine starts a second after pick-up, leaving time for the spoken request.
            // stopSteamSound cancels this timer by its key.
            armOnce("steamingSoundStart", 1.0f, &SpaView::steamingSound);
            steamCloud->setPosition(touchPoint + Vec2{0, 150 * py});
            break;
        case 401:
            // Both masks share this gate, so picking up the second one does not repeat the plea.
            // Visibility opens it again.
            if (darkCircleVoiceGate) {
                darkCircleVoiceGate = voiceGate = false;
                if (leftDarkCircle->getOpacity() == 255 && rightDarkCircle->getOpacity() == 255) {
                    sound().playEffect("VOICE_remove the dark circles plz.mp3", false);
                    after(1.5, &SpaView::reSetSound);
                }
            }
            break;
        case 402:
            if (darkCircleVoiceGate) {
                darkCircleVoiceGate = false;
                voice("VOICE_remove the dark circles plz.mp3");
            }
            break;
        case 403: {
            auto standing = [](const Sprite* hair) { return hair->getOpacity() == 255; };
            if (std::any_of(leftBrowHairs.begin(), leftBrowHairs.end(), standing) ||
                std::any_of(rightBrowHairs.begin(), rightBrowHairs.end(), standing))
                voice("VOICE_remove the unwanted hair.mp3");
            placeHitArea({-95 * px, 95 * py});
            // The size of one brow hair: the tweezer takes a hair at a time.
            hitArea->setScale(S);
            break;
        }
        case 501:
            dotFoam->setPosition(touchPoint);
            break;
        default:
            break;  // 204, 205, 503
    }
}

void SpaView::putSpriteFromPoint() {
    const int code = touchCode();
    Sprite* tool = shelfTool(code);
    Sprite* copy = heldCopy(code);
    if (!tool || !copy || isTapTool(code)) return;
    const int page = code / 100, index = code % 100;
    // Guards the array read below: toolHome holds a value only for indices that were counted in
    // ScrollSet.
    if (index >= toolCount[std::size_t(page - 1)]) return;

    menuPanel->setVisible(true);
    if (isOneOf(code, {101, 102, 201, 202})) Expression();
    if (code == 301) stopSteamSound();

    // Its own home, whatever page the shelf shows by now.
    const Vec2 home = toolHome[std::size_t(page - 1)][std::size_t(index)];
    tool->stopActionByTag(kPutBackTag);
    copy->stopActionByTag(kPutBackTag);
    // Both sequences last 0.3 s. The copy glides home while the shelf sprite waits off screen,
    // then the two change places, so the child sees a single tool returning.
    RefPtr<Action> wait = Sequence::create({DelayTime::create(0.3), place(tool, home)});
    wait->setTag(kPutBackTag);
    tool->runAction(wait.get());
    RefPtr<Action> glide =
        Sequence::create({MoveTo::create(0.3, home), place(copy, offScreenPoint())});
    glide->setTag(kPutBackTag);
    copy->runAction(glide.get());

    switch (code) {
        case 101:
        case 201:
            voiceGate = true;
            stopToolSound();
            break;
        case 102:
        case 202:
            stopToolSound();
            break;
        case 301:
            stopToolSound();
            // Putting the steamer down before its three seconds are up cancels the reward.
            // effectGate was shut when the timer was armed and steamDoneSound does not open it, so
            // it is reopened here for the next try. The talc sponge below works the same way.
            unschedule("steamDoneSound");
            after(0.3, &SpaView::setSoundFlag);
            break;
        case 503:
            unschedule("talkemDoneSound");
            after(0.3, &SpaView::setSoundFlag);
            break;
        default:
            break;
    }
}

// --- treatments --------------------------------------------------------------------------------

void SpaView::MovedAction() {
    switch (const int code = touchCode()) {
        case 101:
        case 201:
            brushStep(code);
            break;
        case 102:
        case 202:
            showerStep(code);
            break;
        case 300:
            pimpleStep();
            break;
        case 301:
            steamerStep();
            break;
        case 403:
            tweezerStep();
            break;
        case 501:
            dotSpongeStep();
            break;
        case 503:
            talcSpongeStep();
            break;
        default:
            break;
    }
    if (Which_Page1 == 2)
        for (Sprite* slice : faceCucumber)
            if (slice->getOpacity() == 255) reorderChild(slice, 19);
}

void SpaView::brushStep(int code) {
    const bool blackhead = code == 101;
    // One routine serves both creams. The references pick the state to change, so the raised level
    // and the done flag land in the right pair of members.
    int& done = blackhead ? blackheadCreamDone : cucumberCreamDone;
    int& level = blackhead ? blackheadCreamLevel : cucumberCreamLevel;
    Sprite* mask = blackhead ? blackheadCreamMask : cucumberCreamMask;
    const Vec2 offset =
        blackhead ? Vec2{-55 * POSX(), 140 * POSY()} : Vec2{-50 * POSX(), 130 * POSY()};
    if (done != 0) return;

    // Until the brush is in the hand the hit area stays off screen, so the face test below fails
    // and a finger merely sliding over the shelf paints nothing.
    if (isHeld(code)) placeHitArea(offset);
    if (!hitArea->getBoundingBox().intersectsRect(faceRect())) {
        stopToolSound();
        voiceGate = true;
        return;
    }
    // The gate shuts for 0.2 s after each stroke sound; without it every move would start another
    // one.
    if (voiceGate) {
        voiceGate = false;
        if (toolSoundLoops_) stopToolSound();
        toolSoundId = sound().playEffect(kBrushDrag, false);
        after(0.2, &SpaView::reSetSound);
    }
    placeHitArea(offset);
    if (!blackhead) cucumberStage = 1;
    // Each move on the face adds 2, so a full coat takes 125 moves. The cap is 250, and reaching
    // it sets done, which blocks further strokes and keeps the reward from repeating.
    level = std::min(level + 2, 250);
    mask->setOpacity(std::uint8_t(level));
    if (level == 250) {
        done = 1;
        addBurst();
        sound().playEffect(kSparkle, false);
        stepDone[blackhead ? 0 : 1] = true;
    }
}

void SpaView::showerStep(int code) {
    const float px = POSX(), py = POSY();
    if (isHeld(code)) {
        // Below the limit the water follows the finger. Above it only x follows and y stays at 835
        // design units, matching the stop that onTouchesMoved puts on the shower head.
        if (touchPoint.y < 680 * py) {
            placeHitArea({4 * px, 150 * py});
            showerSpray->setPosition(touchPoint + Vec2{0, 150 * py});
        } else {
            hitArea->setPosition(touchPoint.x + 4 * px, 835 * py);
            showerSpray->setPosition(touchPoint.x, 835 * py);
        }
    }
    const Rect water = hitArea->getBoundingBox();
    const bool cucumberPage = code / 100 == 2;
    int& level = cucumberPage ? cucumberCreamLevel : blackheadCreamLevel;
    Sprite* mask = cucumberPage ? cucumberCreamMask : blackheadCreamMask;
    // Every move under the water takes 2 off, so a full coat of 250 needs 125 moves. The test for
    // level > 0 makes the reward fire once, at the step that reaches 0, and never on a face
    // without cream.
    if (water.intersectsRect(faceRect()) && level > 0) {
        level = std::max(level - 2, 0);
        mask->setOpacity(std::uint8_t(level));
        if (level == 0) {
            completionReward();
            stepDone[0] = true;
            if (cucumberPage) blackheads->setOpacity(0);
        }
    }
    if (!cucumberPage) return;
    const bool onEye = faceCucumber[0]->getOpacity() == 255 || faceCucumber[1]->getOpacity() == 255;
    if (!onEye || !(water.intersectsRect(faceCucumber[0]->getBoundingBox()) ||
                    water.intersectsRect(faceCucumber[1]->getBoundingBox())))
        return;
    // The reward for washing off the slices needs both slices used and stage 0, which
    // afterCucumberRelease sets once both lie on the eyes. Moving to stage 2 keeps the following
    // moves from paying it again.
    if (cucumberStage != 1 && cucumberStage != 2 && !leftCucumberFree && !rightCucumberFree) {
        cucumberStage = 2;
        sound().playEffect(kSparkle, false);
        sound().playEffect("VOICE_feeling fresh.mp3", false);
        addBurst();
        stepDone[1] = true;
    }
    // The water washes the slices down off the eyes; one slide at a time, however many moves.
    if (faceCucumber[0]->getActionByTag(kSlideTag) || faceCucumber[1]->getActionByTag(kSlideTag))
        return;
    for (int i = 0; i < 2; ++i) {
        Sprite* slice = faceCucumber[std::size_t(i)];
        RefPtr<Action> slide = Sequence::create(
            {MoveBy::create(1.0, {0, -50 * py}), place(slice, faceCucumberPoint[std::size_t(i)])});
        slide->setTag(kSlideTag);
        slice->runAction(slide.get());
    }
    // Set to 0.9 s because the slide takes 1.0 s: the slices are hidden just before their sequence
    // snaps them back onto the eyes, so the jump is not seen.
    after(0.9, &SpaView::Visibility);
}

void SpaView::pimpleStep() {
    const float S = meanFactor();
    placeHitArea({-35 * POSX(), 140 * POSY()});
    const Rect tip = hitArea->getBoundingBox();
    for (Sprite* pimple : pimples) {
        if (!tip.intersectsRect(pimple->getBoundingBox())) continue;
        if (voiceGate) {
            // Two gates work here: this one spaces the squelch 0.2 s apart, while effectGate
            // inside painfulSounds spaces her cries 1.5 s apart.
            voiceGate = false;
            sound().playEffect("SFX_pimple remove.mp3", false);
            after(0.2, &SpaView::reSetSound);
            if (effectGate) painfulSounds();
        }
        RefPtr<ParticleSystem> pop =
            pimplePop_ ? ParticleSystem::createWithDefinition(*pimplePop_, "pimpleNew.plist")
                       : ParticleSystem::create("pimpleNew.plist");
        pop->setScale(S);
        pop->setDuration(0.3f);
        pop->setPosition(pimple->getPosition());
        addChild(pop.get(), 15);
        pimple->stopActionByTag(kFadeOutTag);
        // The pimple is parked only after its fade, and the count below goes by position. One that
        // is still fading therefore counts as being on the face for another 0.4 s.
        RefPtr<Action> out = Sequence::create(
            {FadeTo::create(0.4, 0), ScaleTo::create(0, 0), place(pimple, offScreenPoint())});
        out->setTag(kFadeOutTag);
        pimple->runAction(out.get());
    }
    int left = 0;
    for (int i = 0; i < kPimples; ++i) {
        const Vec2 at = pimples[std::size_t(i)]->getPosition(), home = pimplePoint[std::size_t(i)];
        if (at.x == home.x || at.y == home.y) ++left;
    }
    // The last pimple is given up to the girl (she is done once one is left), and two taken in
    // one stroke must not skip past that moment for good.
    if ((left == 1 && voiceGate) || (left == 0 && !stepDone[5])) {
        voiceGate = false;
        after(1.0, &SpaView::EyePimpleParticle);
        stepDone[5] = true;
    }
}

void SpaView::steamerStep() {
    if (isHeld(301)) steamCloud->setPosition(touchPoint + Vec2{0, 150 * POSY()});
    const Sprite* steamer = heldCopy(301);
    // The target is a 10 by 10 square at the cream mask's position. Overlapping it once starts the
    // three seconds; moving away does not stop them, only putting the steamer down does.
    const Vec2 corner = cucumberCreamMask->getPosition();
    if (steamer && steamer->getBoundingBox().intersectsRect({corner.x, corner.y, 10, 10}) &&
        effectGate) {
        // Shut as soon as the timer is armed, so later moves over the face do not arm it again.
        effectGate = false;
        armOnce("steamDoneSound", 3.0f, &SpaView::steamDoneSound);
    }
}

void SpaView::tweezerStep() {
    placeHitArea({-95 * POSX(), 95 * POSY()});
    const Rect tip = hitArea->getBoundingBox();
    for (int side = 0; side < 2; ++side) {
        for (Sprite* hair : side == 0 ? leftBrowHairs : rightBrowHairs) {
            if (!tip.intersectsRect(hair->getBoundingBox())) {
                stopToolSound();
                continue;
            }
            if (voiceGate) {
                voiceGate = false;
                sound().playEffect("SFX_eyebrow pluking.mp3", false);
                after(0.1, &SpaView::reSetSound);
                if (effectGate) painfulSounds();
            }
            // pluckHair shuts this gate at once and opens it 0.2 s later. If the tip covers two
            // hairs, the first in the loop goes now and the other has to wait for a later move.
            if (pluckGate) pluckHair(hair);
        }
    }
    // Checked after every move, so the last hair plucked finishes the brows even when the
    // finger has already left it.
    auto standing = [](const Sprite* hair) { return hair->getOpacity() == 255; };
    // Goes by opacity, unlike the pimple count, so a hair is counted as gone as soon as its fade
    // has begun and not when it is parked.
    const bool anyLeft = std::any_of(leftBrowHairs.begin(), leftBrowHairs.end(), standing) ||
                         std::any_of(rightBrowHairs.begin(), rightBrowHairs.end(), standing);
    if (!anyLeft && !stepDone[6]) {
        voiceGate = false;
        after(0.5, &SpaView::EyePimpleParticle);
        stepDone[6] = true;
    }
}

void SpaView::pluckHair(Sprite* hair) {
    const float px = POSX(), py = POSY(), S = meanFactor();
    pluckGate = false;
    after(0.2, &SpaView::reSetFlagEyebrow);
    if (Sprite* tweezer = heldCopy(403)) {
        tweezer->stopActionByTag(kPluckAnimTag);
        RefPtr<Animation> snap = Animation::create(
            {"L_4_tweezer_on_face_animation1.png", "L_4_tweezer_on_face_animation2.png"}, 0.1, 5);
        RefPtr<Action> anim = Animate::create(snap.get());
        anim->setTag(kPluckAnimTag);
        tweezer->runAction(anim.get());
    }
    hair->stopActionByTag(kFadeOutTag);
    // Parking the hair after the fade takes its box out of the tweezer's reach, so the same hair
    // cannot be plucked again.
    RefPtr<Action> out = Sequence::create({FadeTo::create(0.5, 0), place(hair, offScreenPoint())});
    out->setTag(kFadeOutTag);
    hair->runAction(out.get());

    RefPtr<Sprite> falling = Sprite::create("single-part.png");
    falling->setPosition(touchPoint + Vec2{-60 * px, 65 * py});
    addChild(falling.get(), 0);
    // Three sequences of five 0.2 s steps run side by side for one second. The fade and the
    // removal belong to the moves because that is the longest of them; removing the node from
    // another list would cut the fall short.
    std::vector<RefPtr<Action>> moves, turns, scales;
    for (int i = 0; i < 5; ++i) {
        moves.push_back(MoveBy::create(0.2, {kFallMoves[i][0] * px, kFallMoves[i][1] * py}));
        turns.push_back(RotateBy::create(0.2, kFallTurns[i]));
        scales.push_back(ScaleTo::create(0.2, kFallScales[i] * S));
    }
    moves.push_back(FadeTo::create(0.2, 0));
    moves.push_back(ScaleTo::create(0, 0));
    // Gone from sight by now; dropping it keeps a long plucking session from piling up nodes.
    moves.push_back(CallFuncN::create([](Node* n) { n->removeFromParent(); }));
    falling->runAction(Sequence::create(std::move(turns)).get());
    falling->runAction(Sequence::create(std::move(scales)).get());
    falling->runAction(Sequence::create(std::move(moves)).get());
}

void SpaView::dotSpongeStep() {
    if (isHeld(501)) dotFoam->setPosition(touchPoint);
    const Sprite* sponge = heldCopy(501);
    if (!sponge) return;
    const Rect pad = sponge->getBoundingBox();
    // The sides are counted separately, so a sponge covering both wears both down in a single
    // move. At 0 a side is skipped, which keeps the level from going negative.
    if (pad.intersectsRect(leftDots->getBoundingBox()) && leftDotsLevel > 0) {
        leftDotsLevel = std::max(leftDotsLevel - 5, 0);
        leftDots->setOpacity(std::uint8_t(leftDotsLevel));
    }
    if (pad.intersectsRect(rightDots->getBoundingBox()) && rightDotsLevel > 0) {
        rightDotsLevel = std::max(rightDotsLevel - 5, 0);
        rightDots->setOpacity(std::uint8_t(rightDotsLevel));
    }
    if (leftDotsLevel <= 0 && rightDotsLevel <= 0 && dotsPending) {
        // Cleared first so that the reward comes once, on the move that finishes the second side.
        dotsPending = false;
        completionReward();
        stepDone[2] = true;
        leftDots->setPosition(offScreenPoint());
        rightDots->setPosition(offScreenPoint());
    }
}

void SpaView::talcSpongeStep() {
    if (isHeld(503)) talcDust->setPosition(touchPoint);
    const Sprite* sponge = heldCopy(503);
    // Like the steamer: the first contact arms a three-second timer and shuts effectGate, and
    // putting the sponge down early cancels it. The blackheads' box is the target even after they
    // have been washed away.
    if (sponge && sponge->getBoundingBox().intersectsRect(blackheads->getBoundingBox()) &&
        effectGate) {
        effectGate = false;
        armOnce("talkemDoneSound", 3.0f, &SpaView::talkemDoneSound);
    }
}

void SpaView::EndedActionCompletion() {
    const int code = touchCode();
    // Laying comes first, so the checks below already see the slice or mask just dropped and can
    // react to the second one in the same touch.
    if (isOneOf(code, {204, 205, 401, 402})) layOnEye(code);
    if (touchPage == 2) afterCucumberRelease();
    if (touchPage == 4) afterMaskRelease();
}

void SpaView::layOnEye(int code) {
    const bool cucumber = code / 100 == 2;
    // A reference, so clearing it below marks this very slice or mask as used until Visibility
    // frees it.
    bool& free = code == 204   ? leftCucumberFree
                 : code == 205 ? rightCucumberFree
                 : code == 401 ? leftMaskFree
                               : rightMaskFree;
    std::array<Sprite*, 2>& targets = cucumber ? faceCucumber : faceEyeMask;
    // The right mask looks for the right eye first; everything else the left eye first.
    const std::array<int, 2> order =
        code == 402 ? std::array<int, 2>{1, 0} : std::array<int, 2>{0, 1};
    Sprite* copy = heldCopy(code);
    Sprite* tool = shelfTool(code);
    if (!copy || !tool) return;

    stopBlink();
    bool landed = false;
    // The loop does not break after a hit; clearing free does that job. A slice dropped across
    // both eyes takes the first in the order, and the second is then skipped. An eye already
    // covered is passed over, so the slice can still go to the other one.
    for (int i : order) {
        Sprite* target = targets[std::size_t(i)];
        if (!copy->getBoundingBox().intersectsRect(target->getBoundingBox()) || !free ||
            target->getOpacity() == 255)
            continue;
        sound().playEffect(cucumber ? kPickSound : "SFX_dark cercle remover.mp3", false);
        closeTheEyes();
        // Nothing is moved onto the eye: the face has its own hidden sprite, which is shown while
        // the shelf tool and the copy vanish. The copy goes on gliding home unseen.
        target->setOpacity(255);
        tool->setOpacity(0);
        copy->setOpacity(0);
        free = false;
        landed = true;
    }
    if (landed) return;
    // Missed both eyes: unless something already lies on them, she looks again and blinks.
    const bool onEyes = faceCucumber[0]->getOpacity() == 255 ||
                        faceCucumber[1]->getOpacity() == 255 ||
                        faceEyeMask[0]->getOpacity() == 255 || faceEyeMask[1]->getOpacity() == 255;
    if (!onEyes) {
        openTheEyes();
        Expression();
    }
}

void SpaView::afterCucumberRelease() {
    if (faceCucumber[0]->getOpacity() != 255 || faceCucumber[1]->getOpacity() != 255) return;
    sound().playEffect("VOICE_wash iit with the shower.mp3", false);
    // Stage 0 makes the shower's reward for the slices possible again. This runs after any page 2
    // tool is put down while both slices are on.
    if (cucumberStage != 1) cucumberStage = 0;
}

void SpaView::afterMaskRelease() {
    if (faceEyeMask[0]->getOpacity() != 255 || faceEyeMask[1]->getOpacity() != 255) return;
    for (Sprite* mask : faceEyeMask) mask->runAction(FadeTo::create(1.0, 0));
    leftDarkCircle->runAction(FadeTo::create(0.5, 0));
    rightDarkCircle->runAction(FadeTo::create(0.5, 0));
    // Together these open the eyes gradually in half a second, where openTheEyes would do it at
    // once.
    closedEyes->runAction(FadeTo::create(0.5, 0));
    openEyes->runAction(FadeTo::create(0.5, 255));
    completionReward();
    stepDone[3] = true;
    // Late enough for the half-second eye fades to be over; then both masks return to the shelf,
    // provided page 4 is still showing.
    after(0.6, &SpaView::Visibility);
    Expression();
}

// --- voices, sounds and expressions ------------------------------------------------------------

void SpaView::Expression() {
    // Restarting replaces the loop; fades on the eyes (the mask reward) run on.
    closedEyes->stopActionByTag(kBlinkTag);
    openEyes->stopActionByTag(kBlinkTag);
    // One blink is 4 s of rest and 0.1 s of change. The two loops are mirror images started
    // together, so the closed eyes show at the very moment the open ones hide; start or stop them
    // as a pair.
    auto loop = [](std::uint8_t during, std::uint8_t after) {
        RefPtr<Action> blink = RepeatForever::create(
            Sequence::create({DelayTime::create(4.0), FadeTo::create(0, during),
                              DelayTime::create(0.1), FadeTo::create(0, after)})
                .get());
        blink->setTag(kBlinkTag);
        return blink;
    };
    closedEyes->runAction(loop(255, 0).get());
    openEyes->runAction(loop(0, 255).get());
}

void SpaView::scheduleSounds() {
    sound().playEffect(kIdleVoice.pick(), false);
}

void SpaView::painfulSounds() {
    // The gate is shut here and opened 1.5 s later, which spaces out the cries however fast the
    // hits come. The steam and talc timers use the same gate.
    if (effectGate) {
        effectGate = false;
        sound().playEffect(kPainVoice.pick(), false);
    }
    after(1.5, &SpaView::setSoundFlag);
}

void SpaView::steamingSound() {
    const Sprite* steamer = shelfTool(301);
    // Keeps the machine silent if the steamer is already back on its shelf when the timer fires.
    if (!steamer || steamer->getPosition() != offScreenPoint()) return;
    // Played without looping and started afresh every 1.58 s. Only the latest id is kept, which is
    // enough for stopSteamSound to cut off the sound now playing.
    steamSoundId = sound().playEffect("SFX_Steam mashine.mp3", false);
    schedule(
        "steamingSound", [this](float) { steamingSound(); }, 1.58f);
}

// Reached only if the steamer was not put down in the meantime, because putSpriteFromPoint cancels
// the timer.
void SpaView::steamDoneSound() {
    completionReward();
    stepDone[4] = true;
}

void SpaView::talkemDoneSound() {
    completionReward();
    stepDone[7] = true;
}

// Serves both the pimples and the brows. The callers set their own entry in stepDone before this
// delayed reward plays, so it cannot be queued twice by the same finishing check.
void SpaView::EyePimpleParticle() {
    completionReward();
}

// This and the two below exist because after() and armOnce take a member function without
// arguments; each opens one gate when its pause is over.
void SpaView::reSetSound() {
    voiceGate = true;
}

void SpaView::setSoundFlag() {
    effectGate = true;
}

void SpaView::reSetFlagEyebrow() {
    pluckGate = true;
}
