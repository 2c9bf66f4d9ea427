// The dress-up wardrobe: building the full-length girl, the button column and the panels; the
// buttons opening, switching and closing panels; the seven item choices; pupils and idle life.
#include "Classes/activities/dressup/DressUpView.h"

#include "Classes/panels/BMSMenu.h"
#include "Classes/common/Globals.h"
#include "Classes/common/GoogleAnalytics.h"
#include "Classes/screens/LevelScreen.h"
#include "Classes/shared/RandomVoice.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/common/demoClass.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"

using namespace tiplow;

namespace {

// The voice lines shared by the comment lists in setAllScrolls(). All seven categories draw on
// these seven names, and some add lines of their own, such as the crown comment for the head
// bands.
constexpr const char* kPerfect = "VOICE_perfect.mp3";
constexpr const char* kBeautiful = "VOICE_this looks so beautifull.mp3";
constexpr const char* kGreatChoice = "VOICE_great choice.mp3";
constexpr const char* kSuitsMe = "VOICE_thats suits me.mp3";
constexpr const char* kReady1 = "VOICE_i am all ready now.mp3";
constexpr const char* kReady2 = "VOICE_i am ready for the tiplo now.mp3";
constexpr const char* kReady3 = "VOICE_i am ready for the party.mp3";
// Not the file the necklaces use: their row names "SFX_sparcle tap.mp3" directly, so changing this
// constant leaves the necklace sound as it is.
constexpr const char* kSparcleTap = "sparcle tap.mp3";
constexpr const char* kButtonTap = "SFX_button tap.mp3";

// The hair panel sits this much higher than the others (design units).
constexpr float kHairRaise = 30;

// Indexed by Category, so the order must follow the enum. A swapped pair would show one category's
// picture on the button that opens another's panel.
const char* const kButtonImages[DressUpView::kCategories] = {
    "3hair_button.png",  "3head_object_button.png", "3ear_ring_button.png", "3neckleas_button.png",
    "3dress_button.png", "3shoes_button.png",       "3mask_button.png",
};

// Indexed by Category. ButtonAction() picks from the row when a panel opens, not when it closes,
// and a pick may come back null, which means no voice this time.
const RandomVoice kRequests[DressUpView::kCategories] = {
    RandomVoice({"VOICE_i am so exited.mp3", "VOICE_plz do a nice hairstyle.mp3",
                 "VOICE_wish to have a different hair style.mp3"},
                0.3),
    RandomVoice(
        {"VOICE_select a nice crown for me.mp3", "VOICE_can you selest a nice crown for me _.mp3"},
        0.2),
    RandomVoice({"VOICE_can i have a nice pair of earrings.mp3",
                 "VOICE_choose a smart pair of earrings for me.mp3"},
                0.2),
    RandomVoice({"VOICE_select a beautifull necklace for me.mp3",
                 "VOICE_i wish to have a maching necklace.mp3"},
                0.2),
    RandomVoice({"VOICE_i am so exited.mp3"}, 0),
    RandomVoice(
        {"VOICE_can i have a pair of shoes please.mp3", "VOICE_i need pair of maching shoes.mp3"},
        0.2),
    RandomVoice({"VOICE_hey can i have a mask.mp3"}, 0),
};

using Shown = CharacterLayerRow::Shown;
// One row per Part, in enum order, because part() uses the enumerator as an index into the built
// layers. A row added or moved here without the same change in Part makes later parts return the
// wrong sprite. Where the offset is 1, value 0 of the global already means image 1; where it is 0,
// value 0 means nothing is worn and image 1 belongs to value 1.
std::vector<CharacterLayerRow> characterRows() {
    return {
        {"3eye-back.png", nullptr, 0, Shown::Always, 0, 352, 805, 1, false},
        {"3eye_colour_ (%d).png", &flagEyeColorNo, 1, Shown::Always, 1, 332, 812, 1.1f, false},
        {"3eye_colour_ (%d).png", &flagEyeColorNo, 1, Shown::Always, 1, 372, 800, 1.1f, true},
        {"3character.png", nullptr, 0, Shown::Always, 1, 384, 512, 1, false},
        {"3blush_ (%d).png", &flagBlushNo, 0, Shown::CreatedFromOne, 2, 352.12f, 792.52f, 1, false},
        {"3eye_shadow_ (%d).png", &flagEyeShadowNo, 0, Shown::CreatedFromOne, 4, 354.17f, 812.41f,
         1, false},
        {"3eye_lash_ (%d).png", &flagEyeLashNo, 0, Shown::CreatedFromOne, 5, 355.15f, 813.49f, 1,
         false},
        {"3hair_ (%d).png", &flagHairNo, 1, Shown::Always, 6, 347, 781, 1, false},
        {"3head_object_ (%d).png", &flagHeadBandNo, 0, Shown::FromOne, 7, 374.06f, 851.39f, 1,
         false},
        {"3ear_ring_ (%d).png", &flagEarRingNo, 0, Shown::FromOne, 8, 343, 780.42f, 1, false},
        {"3lips_ (%d).png", &flagLipsNo, 1, Shown::Always, 9, 340.13f, 773.42f, 1, false},
        {"3dress_(%d).png", &flagWhichDress, 1, Shown::Always, 10, 348.12f, 679.65f, 1, false},
        {"3neckleas_ (%d).png", &flagNeckleasNo, 0, Shown::FromOne, 11, 328.18f, 730.63f, 1, false},
        {"3shoes_ (%d).png", &flagWhichShoe, 1, Shown::Always, 12, 353.09f, 229.45f, 1, false},
        {"3mask_ (%d).png", &flagWhichMask, 0, Shown::FromOne, 13, 350.18f, 835.48f, 1, false},
    };
}

// In Category order, since a panel's index comes back as the category in the choice callback. The
// first tags must agree with those given to row() in setAllScrolls(). The menu's y is half the
// content height (1100 and 550, 1660 and 830) except for the hair, which has 850 for 1600, so a
// change of height normally means changing both.
const std::vector<ItemPanelRow> kPanelRows = {
    {"3hair_thumb_ (%d).png", 11, 1, 10, false, 1600, 50.2f, 850, 25, true, true, false, 0},
    {"3head_object_thumb_ (%d).png", 21, 1, 10, true, 1100, 50.2f, 550, 30, false, true, false, 0},
    {"3ear_ring_thumb_ (%d).png", 31, 1, 10, true, 1660, 50.2f, 830, 15, false, true, false, 0},
    {"3neckleas_thumb_ (%d).png", 41, 1, 10, true, 1280, 50.2f, 640, 7, false, true, false, 0},
    {"3dress_thumb_ (%d).png", 51, 1, 10, false, 1440, 50.2f, 720, 30, false, true, false, 0},
    {"3shoes_thumb_ (%d).png", 61, 1, 10, false, 1660, 50.2f, 830, 20, false, true, false, 0},
    {"3mask_thumb_ (%d).png", 71, 1, 10, true, 1400, 50.2f, 700, 20, false, true, false, 0},
};

// Filled by position, in the field order of ItemChoiceStyle. The 16 is the sparkle's z: one above
// the backdrop and the buttons at 15, and below the menu panel at 30.
constexpr ItemChoiceStyle kStyle{136, 834, 16, 0.1f, 0.9f, 0.1f, 0.1f};

SoundEngine& sound() {
    return Engine::get().sound();
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

RefPtr<Scene> DressUpView::scene() {
    // The scene is returned even if the layer could not be created; it is then empty, not null.
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<DressUpView> layer = create()) scene->addChild(layer.get());
    return scene;
}

// The half-built layer is released when init() fails, so callers get either a finished layer or
// null.
RefPtr<DressUpView> DressUpView::create() {
    RefPtr<DressUpView> layer = makeRef<DressUpView>();
    return layer->init() ? layer : nullptr;
}

// The order matters. CharacterSet() creates the sprites, the backdrop and the motion points that
// setAllScrolls() reads, and it sets up the pupils before the idle behaviour starts to use them.
bool DressUpView::init() {
    // The window first: every point below and the analytics hit's screen size depend on it.
    Engine::get().director().setDesignResolutionSize(320, 480);
    // Added as a child so that it outlives this function; the local reference alone would release
    // it on return.
    RefPtr<GoogleAnalytics> analytics = makeRef<GoogleAnalytics>();
    addChild(analytics.get());
    analytics->call_google_analytics("Tiplow_Spa_DressUpView");
    demoClass::VIZPromotion_HideMoreButton();
    setTouchEnabled(true);
    setKeypadEnabled(true);
    demoClass::VIZPromotion_ShowHomeScreenPopup(false);

    const Size win = windowSize();
    RefPtr<Sprite> bg = Sprite::create("3Background.png");
    // The whole layer is squeezed to 0.85 of its height at the end of init(), background included,
    // and the extra 0.25 outweighs that. With plainY() at 0.5 the picture ends up at 0.75 * 0.85 =
    // 0.64 instead of 0.43.
    bg->setScale(plainX(), plainY() + 0.25f);
    bg->setPosition(win.width / 2, win.height / 2 + 20);
    addChild(bg.get(), 0);
    background = bg.get();

    CharacterSet();
    // Until this is set, ButtonAction() ignores every tap.
    flagTouch = true;
    setAllScrolls();

    RefPtr<BMSMenu> panel = makeRef<BMSMenu>();
    panel->setMenuPanel();
    addChild(panel.get(), 30);
    menuPanel = panel.get();

    const float gx = plainX();
    // Four glances: left, down, up and right, each with one offset per pupil. The vertical offsets
    // are scaled by the horizontal factor too. The behaviour keeps a pointer to pupils_, which is
    // declared before idle_ and therefore destroyed after it.
    idle_.setup(this, &pupils_,
                {{{{-3.6f * gx, 0}, {-3.7f * gx, 0}},
                  {{0, -1.7f * gx}, {0, -1.0f * gx}},
                  {{0, 2.8f * gx}, {0, 2.5f * gx}},
                  {{2.7f * gx, 0}, {3.1f * gx, 0}}}},
                8.0f);
    idle_.start();

    // Applies to all children at once, so they are placed in unsqueezed coordinates. Touches are
    // converted to this node's space before they are compared with those positions.
    setScaleY(kViewScaleY);
    return true;
}

// Builds the girl, the shared panel backdrop and the button column. It must run before
// setAllScrolls(), and once only, because each run adds new children.
void DressUpView::CharacterSet() {
    character_.build(this, characterRows());
    // The same points as the two pupil rows in characterRows(). Change them together, or the
    // pupils will settle somewhere other than where they were first drawn.
    eyeRestLeft = plainPoint(332, 812);
    eyeRestRight = plainPoint(372, 800);
    pupils_.setup(part(kLeftPupil), part(kRightPupil), eyeRestLeft, eyeRestRight);
    // Both axes of the pupil limits scale with the height, taken against a design height of 1024.
    // At a height of 480 the factor is 0.469, so -195 becomes about -91.
    const float ly = windowSize().height / 1024;
    pupils_.setLimits({-195 * ly, 180 * ly, -200 * ly, 85 * ly},
                      {-225 * ly, 185 * ly, -218 * ly, 50 * ly});

    RefPtr<Sprite> backdrop = Sprite::create("thumb_panel.png");
    backdrop->setScale(POSX(), POSY());
    // Hidden and shown points differ only in x, so the movement is sideways: the backdrop travels
    // 137.11 design units to the left and a panel 172.12. The hidden x, 834.65, lies beyond the
    // right edge of a 768-wide design.
    motion_.setup(backdrop.get(), plainPoint(834.65f, 492.98f), plainPoint(697.54f, 492.98f),
                  plainPoint(834.65f, 140.7f), plainPoint(662.53f, 140.7f));
    backdrop->setPosition(motion_.backdropHiddenPoint());
    addChild(backdrop.get(), 15);
    panelBackdrop = backdrop.get();

    const float S = meanFactor();
    // The items array holds plain pointers, so this list keeps the buttons alive until the menu
    // has been created from them. Without it each button would lose its local owner at the end of
    // its loop pass.
    std::vector<RefPtr<MenuItemImage>> kept;
    std::vector<MenuItem*> items;
    for (int c = 0; c < kCategories; ++c) {
        RefPtr<MenuItemImage> b = MenuItemImage::create(
            kButtonImages[c], kButtonImages[c], [this](MenuItem* item) { ButtonAction(item); });
        // Tags start at 1: hair is 1 and mask is 7. ButtonAction() subtracts the 1 again to get
        // the category.
        b->setTag(c + 1);
        b->setScale(S);
        buttons[std::size_t(c)] = b.get();
        items.push_back(b.get());
        kept.push_back(b);
    }
    RefPtr<Menu> column = Menu::createWithArray(items);
    // The negative padding pulls neighbouring buttons closer than their image heights would put
    // them.
    column->alignItemsVerticallyWithPadding(-33 * S);
    column->setPosition(plainPoint(72.62f, 492.98f));
    addChild(column.get(), 15);
    buttonMenu = column.get();
}

// Builds the seven item panels and the matching choice rows. It needs the backdrop's size, the
// hidden panel point and the character layers, all of which come from CharacterSet().
void DressUpView::setAllScrolls() {
    // The callback passes the panel's index along with the item. Tags alone would not do: eleven
    // head band entries counted from 21 reach 31, where the earrings begin.
    panels_.build(this, kPanelRows, panelBackdrop->getContentSize(), motion_.panelHidden(),
                  [this](std::size_t c, MenuItem* item) { choose(Category(c), item); });

    using None = ItemChoiceRow::None;
    using Effect = ItemChoiceRow::Effect;
    // Turns the values that differ between categories into a full row. Categories with a none
    // entry count 11 entries and use offset 0; the others count 10 and use offset 1. So hair entry
    // 3 shows image 4, while head band entry 3 shows image 3 and entry 0 takes the band off.
    auto row = [](int firstTag, int entries, int* global, Sprite* layer, const char* family,
                  int offset, None none, std::vector<const char*> sounds, const char* sparkle,
                  float scale, float seconds, std::vector<Vec2> at, RandomVoice comments) {
        // The burst points are copied, not moved, because at.empty() is read later in the same
        // list and would be true after a move. An empty list, as for dress and shoes, asks for one
        // burst at the layer instead.
        return ItemChoiceRow{firstTag,   entries,     global,
                             {layer},    nullptr,     family,
                             offset,     none,        std::move(sounds),
                             sparkle,    scale,       scale,
                             false,      seconds,     at,
                             at.empty(), Effect::Pop, std::move(comments)};
    };
    const std::vector<const char*> usual{kSparcleTap, kButtonTap};
    // In Category order, as choose() indexes it. The layers named here exist from the start,
    // unlike blush, eye shadow and lashes, which may be null.
    choiceRows_ = {
        row(11, 10, &flagHairNo, part(kHairLayer), "3hair_ (%d).png", 1, None::Absent, usual,
            "HairChange.plist", 0.2f, 0, {{363.09f, 848.51f}},
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2, kReady3,
                         "VOICE_very cool hair style.mp3"},
                        0.8)),
        row(21, 11, &flagHeadBandNo, part(kHeadBandLayer), "3head_object_ (%d).png", 0,
            None::HideLayer, usual, "HeadbandChange.plist", 0.4f, 0, {{373.14f, 856.5f}},
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2, kReady3,
                         "VOICE_the crown is beautiful.mp3", "VOICE_its sparkling.mp3"},
                        0.9)),
        row(31, 11, &flagEarRingNo, part(kEarRingsLayer), "3ear_ring_ (%d).png", 0, None::HideLayer,
            usual, "EarringChange.plist", 0.2f, 0, {{381.03f, 790.59f}, {312.19f, 813.49f}},
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2, kReady3,
                         "VOICE_its sparkling.mp3", "VOICE_wow they are so cool.mp3"},
                        0.9)),
        row(41, 11, &flagNeckleasNo, part(kNecklaceLayer), "3neckleas_ (%d).png", 0,
            None::HideLayer, {"SFX_sparcle tap.mp3", kButtonTap}, "NeckleasChange.plist", 0.5f, 0,
            {{327.21f, 745.63f}},
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2, kReady3,
                         "VOICE_its sparkling.mp3"},
                        0.8)),
        row(51, 10, &flagWhichDress, part(kDressLayer), "3dress_(%d).png", 1, None::Absent,
            {kSparcleTap}, "DressChange.plist", 0.6f, 0.5f, {},
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2, kReady3},
                        0.7)),
        row(61, 10, &flagWhichShoe, part(kShoesLayer), "3shoes_ (%d).png", 1, None::Absent, usual,
            "shoesChange.plist", 0.6f, 0.5f, {},
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2, kReady3},
                        0.7)),
        row(71, 11, &flagWhichMask, part(kMaskLayer), "3mask_ (%d).png", 0, None::HideLayer, usual,
            "MaskChange.plist", 0.6f, 0.5f, {{363.09f, 827.54f}},
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2, kReady3},
                        0.7)),
    };
    // Created after the rows are filled; choose() does nothing while this is null.
    choice_ = std::make_unique<ItemChoice>(this, kStyle);
    flagChoiceReady = true;
}

void DressUpView::reSetAllScrolls() {
    for (std::size_t c = 0; c < panels_.size(); ++c) motion_.placeHidden(panels_.panel(c));
}

// Runs fn once after the delay, as an action of this layer. A new call does not cancel earlier
// ones, so several delays can be pending together.
void DressUpView::after(double seconds, void (DressUpView::*fn)()) {
    runAction(Sequence::create(
                  {DelayTime::create(seconds), CallFunc::create([this, fn] { (this->*fn)(); })})
                  .get());
}

void DressUpView::setTouch() {
    flagTouch = true;
}
// Sets the flag that choose() hands on with an item. ButtonAction() schedules it one second after
// an accepted tap.
void DressUpView::ScrollUpDate() {
    flagChoiceReady = true;
}
void DressUpView::setflagTapSound() {
    flagTapSound = true;
}

// --- the button column -------------------------------------------------------------------------

void DressUpView::ButtonAction(MenuItem* item) {
    if (!item || !flagTouch) return;
    // Locks the column until setTouch() runs half a second later: a second tap after 0.3 seconds
    // is dropped, one after 0.6 is taken.
    flagTouch = false;
    const int tag = item->getTag();
    if (tag >= 1 && tag <= kCategories) {
        const auto c = Category(tag - 1);
        ScrollView* own = panels_.panel(std::size_t(c));
        const bool hair = c == kHair;
        const float raise = hair ? kHairRaise * POSY() : 0;
        sound().playEffect("button tap.mp3", false);
        // A tap on the open category's button closes it. The hair panel jumps to its hidden place,
        // while the others slide out.
        if (motion_.isShown(own)) {
            motion_.hideBackdrop();
            if (hair) {
                motion_.placeHidden(own, raise);
            } else {
                motion_.slideOut(own);
            }
        } else {
            setflagTapSound();
            if (const char* voice = kRequests[c].pick()) sound().playEffect(voice, false);
            // Read before the panels are moved. This category's own panel is known to be closed
            // here, so a backdrop that is out belongs to another one.
            const bool anotherOpen = motion_.backdropShown();
            // Every other panel goes first, so a switch can never leave two panels out.
            for (std::size_t other = 0; other < panels_.size(); ++other)
                if (other != std::size_t(c)) motion_.placeHidden(panels_.panel(other));
            // Only a first opening slides. If the dress panel is open and shoes is tapped, the
            // dress panel is put away and the shoes panel placed at once on the backdrop already
            // there. Hair is placed at once in either case, and brings the backdrop out itself
            // when nothing was open.
            if (!anotherOpen && !hair) {
                motion_.slideIn(own);
            } else {
                if (!anotherOpen) motion_.showBackdrop();
                motion_.placeShown(own, raise);
            }
        }
    }
    after(1.0, &DressUpView::ScrollUpDate);
    after(0.5, &DressUpView::setTouch);
}

// --- touches -----------------------------------------------------------------------------------

void DressUpView::onTouchesBegan(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    touchLive_ = true;
    // The start point is kept for the whole drag; onTouchesMoved() uses it to tell scrolling from
    // playing with the eyes.
    touchPoint = touchStart = convertTouchToNodeSpace(*touches[0]);
    // Idle glances would move the same pupils that follow the finger.
    idle_.stop();
}

void DressUpView::onTouchesMoved(const TouchSet& touches) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    idle_.stop();
    // Tests where the drag began, as a 1 by 1 rectangle, not where it is now. Scrolling a panel
    // leaves the eyes alone, while a drag begun on the girl keeps them following even over the
    // panel.
    if (Rect{touchStart.x, touchStart.y, 1, 1}.intersectsRect(panelBackdrop->getBoundingBox()))
        return;
    pupils_.follow(touchPoint);
}

void DressUpView::onTouchesEnded(const TouchSet& touches) {
    endTouch(touches);
}

void DressUpView::onTouchesCancelled(const TouchSet& touches) {
    endTouch(touches);
}

// Shared by lift and cancel. Clearing touchLive_ makes a further end without a new beginning do
// nothing, so the idle timers are restarted once per touch.
void DressUpView::endTouch(const TouchSet& touches) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    touchLive_ = false;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    idle_.start();
    pupils_.backToRest(0.1f);
}

void DressUpView::onKeyBackClicked() {
    sound().playEffect("Other button.mp3", false);
    Engine::get().director().replaceScene(LevelScreen::scene().get());
    // Keeps another press of the back key from replacing the scene a second time.
    setKeypadEnabled(false);
}

// --- idle and choices --------------------------------------------------------------------------

void DressUpView::IdleExpression() {
    idle_.IdleExpression();
}
void DressUpView::scheduleSounds() {
    idle_.scheduleSounds();
}

// The common path of all item choices: the category selects the row, and the last touch point and
// both flags go with it. Calls before setAllScrolls() has finished are ignored.
void DressUpView::choose(Category c, MenuItem* item) {
    if (!choice_ || std::size_t(c) >= choiceRows_.size()) return;
    choice_->choose(choiceRows_[std::size_t(c)], item, touchPoint, flagChoiceReady, flagTapSound);
}

// This and the six methods below are named entries to choose(), one per category. The panels' own
// callback calls choose() directly, so behaviour added here would not affect taps on panel items.
void DressUpView::actionScrollHair(MenuItem* item) {
    choose(kHair, item);
}
void DressUpView::actionScrollHeadBand(MenuItem* item) {
    choose(kHeadBand, item);
}
void DressUpView::actionScrollEarRing(MenuItem* item) {
    choose(kEarRings, item);
}
void DressUpView::actionScrollNeckleas(MenuItem* item) {
    choose(kNecklace, item);
}
void DressUpView::actionScrollDress(MenuItem* item) {
    choose(kDress, item);
}
void DressUpView::actionScrollShoes(MenuItem* item) {
    choose(kShoes, item);
}
void DressUpView::actionScrollMask(MenuItem* item) {
    choose(kMask, item);
}
