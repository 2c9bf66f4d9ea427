// The make-up table: building the girl, the shelf and the panels; the shelf's tools opening,
// switching and closing panels; the nine item choices; pupils, idle glances and call-outs.
#include "Classes/activities/makeup/MakeUpView.h"

#include "Classes/panels/BMSMenu.h"
#include "Classes/common/Globals.h"
#include "Classes/common/GoogleAnalytics.h"
#include "Classes/screens/LevelScreen.h"
#include "Classes/panels/MyScroll.h"
#include "Classes/shared/RandomVoice.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/common/demoClass.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"

using namespace tiplow;

namespace {

// Played when a tool is released (EndedAction) and again, after the sparkle sound, in the sound
// list of every choice row.
constexpr const char* kTap = "SFX_button tap.mp3";
constexpr const char* kSparkleTap = "SFX_sparcle tap.mp3";
// These four remarks appear in the comment list of each of the nine choice rows, and every row but
// the eye shadow's adds remarks of its own.
constexpr const char* kPerfect = "VOICE_perfect.mp3";
constexpr const char* kBeautiful = "VOICE_this looks so beautifull.mp3";
constexpr const char* kGreatChoice = "VOICE_great choice.mp3";
constexpr const char* kSuitsMe = "VOICE_thats suits me.mp3";

// The shelf band (design x, y, width, height): a swipe that ends here turns pages and closes.
constexpr float kBandY = 113, kBandH = 102;

// One sprite on the shelf. Several tools may belong to one category: the eye shadow's pot (200)
// and brush (201) both open the same panel.
struct Tool {
    // Page and place in one number, 100 * page + place, with pages counted from 1 and places from
    // 0: 302 is the third place of page 3. ScrollLayerSet takes the page from it, and the touch
    // code rebuilds it from the current page and the place that was hit.
    int tag;
    const char* image;
    float x, y;  // design point in the page, plain factors
    MakeUpView::Category category;
    // May name another sprite of the same category: touching the pot 200 makes the brush 201 hop,
    // while a category with a single tool names that tool itself.
    int hopTag;  // the sprite that hops when the tool is used
};

// The places on each page must run from 0 without a gap. ScrollLayerSet looks up as many tags as
// the page has children, so with two tools tagged 400 and 402 it would try 400 and 401, and 402
// would never get a touch box.
constexpr Tool kTools[] = {
    {100, "hair.png", 183.38f, 183.49f, MakeUpView::kHair, 100},
    {101, "eye-colour.png", 570.68f, 170.52f, MakeUpView::kEyeColour, 101},
    {200, "eye-shadow.png", 165.44f, 190.62f, MakeUpView::kEyeShadow, 201},
    {201, "eye-shadow-brush.png", 242.28f, 168.58f, MakeUpView::kEyeShadow, 201},
    {202, "eye-lash.png", 530.8f, 218.5f, MakeUpView::kEyeLashes, 203},
    {203, "eye-lash-brush.png", 559.76f, 218.5f, MakeUpView::kEyeLashes, 203},
    {300, "blush.png", 153.45f, 194.51f, MakeUpView::kBlush, 301},
    {301, "blush-brush.png", 260.21f, 184.57f, MakeUpView::kBlush, 301},
    {302, "head-band.png", 544.74f, 179.6f, MakeUpView::kHeadBand, 302},
    {400, "ear-ring.png", 179.38f, 214.61f, MakeUpView::kEarRings, 400},
    {401, "neckleas.png", 559.76f, 173.55f, MakeUpView::kNecklace, 401},
    {500, "lips.png", 361.04f, 208.56f, MakeUpView::kLipstick, 500},
};

// What the shelf needs to know of a category when one of its tools is touched or released; the
// panel itself and the item choices have tables of their own.
struct CategoryRow {
    int feedbackTag;               // the tool that flashes when touched
    MakeUpView::Category sibling;  // the other category of its page; kCategories for none
    RandomVoice request;           // played when its panel opens
};

// Indexed directly by Category, so the rows must stand in the enumerators' order. The same holds
// for kPanelRows and choiceRows_, and a new category needs a row in all three.
const CategoryRow kCategoryRows[MakeUpView::kCategories] = {
    {100, MakeUpView::kEyeColour,
     RandomVoice({"VOICE_i am so exited.mp3", "VOICE_plz do a nice hairstyle.mp3",
                  "VOICE_wish to have a different hair style.mp3"},
                 0.3)},
    {101, MakeUpView::kHair, RandomVoice({"VOICE_change the colour lenses plz.mp3"}, 0)},
    {200, MakeUpView::kEyeLashes, RandomVoice({"VOICE_i wish to have a eye shadow.mp3"}, 0)},
    {202, MakeUpView::kEyeShadow,
     RandomVoice({"VOICE_i wish to have acolorfull maskaraLash.mp3",
                  "VOICE_wish to have acolorfull eyelashes.mp3",
                  "VOICE_i wish to have acolorfull eyelashes.mp3"},
                 0.3)},
    {300, MakeUpView::kHeadBand, RandomVoice({"VOICE_aply some blush on me.mp3"}, 0)},
    {302, MakeUpView::kBlush,
     RandomVoice(
         {"VOICE_select a nice crown for me.mp3", "VOICE_can you selest a nice crown for me _.mp3"},
         0.2)},
    {400, MakeUpView::kNecklace,
     RandomVoice({"VOICE_can i have a nice pair of earrings.mp3",
                  "VOICE_choose a smart pair of earrings for me.mp3"},
                 0.2)},
    {401, MakeUpView::kEarRings,
     RandomVoice({"VOICE_select a beautifull necklace for me.mp3",
                  "VOICE_i wish to have a maching necklace.mp3"},
                 0.2)},
    {500, MakeUpView::kCategories, RandomVoice({"VOICE_can i have anice lipstic.mp3"}, 0)},
};

using Shown = CharacterLayerRow::Shown;
// Row order is the order of Part, because part(kLips) and its like pick the built layers by
// position. An offset of 1 goes with layers that always show an item: global 0 means image 1.
// Layers shown from one use offset 0, since their 0 means that nothing is worn and 1 means image
// 1. The two eye colour rows share one global and differ in x and in the mirroring of the right
// pupil.
std::vector<CharacterLayerRow> characterRows() {
    return {
        {"back-eye.png", nullptr, 0, Shown::Always, 0, 384, 664, 1.1f, false},
        {"2eye_colour_ (%d).png", &flagEyeColorNo, 1, Shown::Always, 1, 290, 660, 1, false},
        {"2eye_colour_ (%d).png", &flagEyeColorNo, 1, Shown::Always, 1, 475, 660, 1, true},
        {"character.png", nullptr, 0, Shown::Always, 1, 384, 512, 1, false},
        {"2blush_ (%d).png", &flagBlushNo, 0, Shown::FromOne, 2, 381.03f, 540.96f, 1, false},
        {"2eye_shadow_ (%d).png", &flagEyeShadowNo, 0, Shown::FromOne, 4, 384, 690.74f, 1, false},
        {"default-eye-less.png", &flagEyeLashNo, 0, Shown::UntilOne, 5, 384, 663, 1, false},
        {"2eye_lash_ (%d).png", &flagEyeLashNo, 0, Shown::FromOne, 5, 382, 690, 1, false},
        {"2neckleas_ (%d).png", &flagNeckleasNo, 0, Shown::FromOne, 6, 374, 197.54f, 1, false},
        {"hair_ (%d).png", &flagHairNo, 1, Shown::Always, 7, 399, 542, 1, false},
        {"2head_object_ (%d).png", &flagHeadBandNo, 0, Shown::FromOne, 8, 395, 913.34f, 1, false},
        {"2ear_ring_ (%d).png", &flagEarRingNo, 0, Shown::FromOne, 9, 381.03f, 524.97f, 1, false},
        {"2lips_ (%d).png", &flagLipsNo, 1, Shown::Always, 10, 385, 489.09f, 1, false},
    };
}

// Rows in Category order. The second value is the tag of the panel's first entry, which the
// matching row in setAllScrolls repeats, so change both together. The lipstick starts at thumbnail
// 2 because its "none" entry already stands for lipstick 1.
const std::vector<ItemPanelRow> kPanelRows = {
    {"hair_thumb_ (%d).png", 111, 1, 10, false, 1800, 50.2f, 900, -6, true, false, false, 0},
    {"eye_colour_thumb_ (%d).png", 151, 1, 10, false, 1200, 50.2f, 600, 30, false, false, false, 0},
    {"eye_shadow_ (%d).png", 211, 1, 10, true, 1320, 50.2f, 660, 45, false, false, false, 0},
    {"eye_lash_thumb_ (%d).png", 251, 1, 10, true, 1280, 50.2f, 620, -58, false, false, true, 1230},
    {"blush_thumb_ (%d).png", 311, 1, 10, true, 1460, 50.2f, 730, 15, false, false, false, 0},
    {"head_thumb_ (%d).png", 351, 1, 10, true, 1340, 50.2f, 660, 23, false, false, false, 0},
    {"ear_ring_ (%d).png", 411, 1, 10, true, 1640, 50.2f, 810, 15, false, false, false, 0},
    {"neckleas_thumb_ (%d).png", 451, 1, 10, true, 1260, 50.2f, 620, 7, false, false, false, 0},
    {"lips_thumb_ (%d).png", 511, 2, 10, true, 980, 50.2f, 480, 45, false, false, false, 0},
};

// The values follow the field order of ItemChoiceStyle. The 21 is the sparkles' z: above the shelf
// strip at 20 and below the menu at 30, so a burst covers the tools but not the menu.
constexpr ItemChoiceStyle kStyle{256, 955, 21, 0.2f, 1.1f, 0.2f, 0.2f};

SoundEngine& sound() {
    return Engine::get().sound();
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

RefPtr<Scene> MakeUpView::scene() {
    // If the view cannot be created the scene is still returned, only empty, so the caller gets a
    // scene either way.
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<MakeUpView> layer = create()) scene->addChild(layer.get());
    return scene;
}

RefPtr<MakeUpView> MakeUpView::create() {
    RefPtr<MakeUpView> layer = makeRef<MakeUpView>();
    return layer->init() ? layer : nullptr;
}

// The order of the steps matters: CharacterSet makes the backdrop, the motion points and the
// layers that setAllScrolls reads, and the idle glances need the pupils it sets up. Returns false
// only when the shelf strip could not be made, and create() then hands out null.
bool MakeUpView::init() {
    // Comes before anything is measured or placed, since the positions and scales below are worked
    // out from the window size.
    Engine::get().director().setDesignResolutionSize(320, 480);
    demoClass::VIZPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    demoClass::VIZPromotion_HideMoreButton();

    RefPtr<GoogleAnalytics> analytics = makeRef<GoogleAnalytics>();
    addChild(analytics.get());
    analytics->call_google_analytics("Tiplow_Spa_MakeUpView");

    const Size win = windowSize();
    RefPtr<Sprite> bg = Sprite::create("2Background.png");
    bg->setScale(plainX(), plainY());
    bg->setPosition(win.width / 2, win.height / 2 + 44);
    // The view is stacked by z: background 0, the girl 0 to 10, the panel backdrop 11, the shelf's
    // board 19, its strip 20, sparkles 21, the menu 30. A new child has to fit between these.
    addChild(bg.get(), 0);
    background = bg.get();

    CharacterSet();

    RefPtr<Sprite> shelfBg = Sprite::create("panel.png");
    shelfBg->setScale(meanFactor());
    shelfBg->setPosition(plainPoint(385.03f, 57));
    addChild(shelfBg.get(), 19);
    shelfBackground = shelfBg.get();

    ScrollLayerSet();
    // ScrollLayerSet returns nothing, so an unset toolShelf is how its failure shows. Going on
    // would leave the touch code with null pages.
    if (!toolShelf) return false;

    RefPtr<BMSMenu> panel = makeRef<BMSMenu>();
    panel->setMenuPanel();
    addChild(panel.get(), 30);
    menuPanel = panel.get();

    // Tools do not answer for the first three seconds, until setTouch runs. The pupils follow a
    // finger during that time all the same.
    flagTouch = flagToolTouched = false;
    after(3.0, &MakeUpView::setTouch);
    lastPage = Which_Page1;
    // Watches Which_Page1 so that a page turn closes the open panels even when no new touch
    // follows.
    schedule("ResetPage", [this](float) { ResetPage(); });

    setAllScrolls();

    // Four glances: left, down, up by half as much, and right, with the same offset twice in each
    // so that both eyes move together. The vertical offsets use plainX() as well, which keeps a
    // step equally long in both directions.
    idle_.setup(this, &pupils_,
                {{{{-10 * plainX(), 0}, {-10 * plainX(), 0}},
                  {{0, -10 * plainX()}, {0, -10 * plainX()}},
                  {{0, 5 * plainX()}, {0, 5 * plainX()}},
                  {{10 * plainX(), 0}, {10 * plainX(), 0}}}},
                5.0f);
    idle_.start();

    // Everything above was placed in the view's own unscaled coordinates. Touches are converted to
    // node space before they are compared with those places, so this stretch does not shift the
    // hit boxes.
    setScaleY(kViewScaleY);
    return true;
}

void MakeUpView::CharacterSet() {
    character_.build(this, characterRows());
    // The rest points repeat the positions of the two pupil rows in characterRows(). If only one
    // of the two changed, the pupils would jump when they return to rest after a touch.
    eyeRestLeft = plainPoint(290, 660);
    eyeRestRight = plainPoint(475, 660);
    pupils_.setup(part(kLeftPupil), part(kRightPupil), eyeRestLeft, eyeRestRight);

    RefPtr<Sprite> backdrop = Sprite::create("thumb_panel.png");
    backdrop->setScale(POSX(), POSY());
    // Hidden and shown points, first for the backdrop and then for the panels. The hidden x of
    // 834.65 lies beyond the 768 wide design, so both wait past the right edge and come in
    // leftwards.
    motion_.setup(backdrop.get(), plainPoint(834.65f, 602.77f), plainPoint(697.54f, 602.77f),
                  plainPoint(834.65f, 258.49f), plainPoint(662.53f, 258.49f));
    backdrop->setPosition(motion_.backdropHiddenPoint());
    addChild(backdrop.get(), 11);
    panelBackdrop = backdrop.get();
}

// Builds one layer per page, puts the tools on them, measures the tools and hands the pages to the
// strip. The members pages and toolShelf own nothing; the layers live on as part of the strip.
void MakeUpView::ScrollLayerSet() {
    const float S = meanFactor();
    // Keeps the new pages alive until the strip has taken them, since raw and pages hold plain
    // pointers.
    std::vector<RefPtr<Layer>> held;
    std::vector<Layer*> raw;
    for (int p = 0; p < kPages; ++p) {
        held.push_back(Layer::create());
        held.back()->setTag(MyScroll::kFirstPageTag + p);
        pages[std::size_t(p)] = held.back().get();
        raw.push_back(held.back().get());
    }
    for (const Tool& t : kTools) {
        RefPtr<Sprite> sprite = Sprite::create(t.image);
        sprite->setScale(S);
        sprite->setPosition(plainPoint(t.x, t.y));
        pages[std::size_t(t.tag / 100 - 1)]->addChild(sprite.get(), 0, t.tag);
    }
    // The boxes are measured once, before the strip exists, in the coordinates of the page.
    // onTouchesBegan compares them with a point in the view's coordinates, so they fit a page that
    // rests at the view's origin. Moving a tool later would need a new measurement.
    for (int p = 1; p <= kPages; ++p) {
        const Layer* page = pages[std::size_t(p - 1)];
        const int count = std::min(int(page->getChildrenCount()), kToolsPerPage);
        for (int j = 0; j < count; ++j)
            if (const Node* t = page->getChildByTag(100 * p + j))
                toolRect[std::size_t(p - 1)][std::size_t(j)] = t->getBoundingBox();
    }
    RefPtr<MyScroll> strip = MyScroll::create(
        raw, 0,
        Rect(plainPoint(0, kBandY).x, plainPoint(0, kBandY).y, 768 * plainX(), kBandH * plainY()));
    if (!strip) {
        // The layers die with held on return, so the pointers to them must not stay behind.
        pages.fill(nullptr);
        return;
    }
    addChild(strip.get(), 20, kScrollTag);
    toolShelf = strip.get();
    panelClosed.fill(true);
}

void MakeUpView::setAllScrolls() {
    // The panel index in the callback is cast straight to Category, which is why kPanelRows must
    // keep that order. The panels start at the hidden point, in step with panelClosed being filled
    // with true.
    panels_.build(this, kPanelRows, panelBackdrop->getContentSize(), motion_.panelHidden(),
                  [this](std::size_t c, MenuItem* item) { choose(Category(c), item); });

    // Fills in what the rows share: the two tap sounds and no bare eyelid. The entry count
    // includes "none": ten eye shadows and "none" make 11, while the lipstick has "none" and
    // images 2 to 10, which makes 10. Its offset of 1 turns entry 0 into image 1 and entry 9 into
    // image 10.
    auto row = [](int firstTag, int entries, int* global, std::vector<Sprite*> layers,
                  const char* family, int offset, ItemChoiceRow::None none, const char* sparkle,
                  float sx, float sy, bool plain, float seconds, std::vector<Vec2> at, bool atLayer,
                  ItemChoiceRow::Effect effect, RandomVoice comments) {
        ItemChoiceRow r{firstTag,
                        entries,
                        global,
                        std::move(layers),
                        nullptr,
                        family,
                        offset,
                        none,
                        {kSparkleTap, kTap},
                        sparkle,
                        sx,
                        sy,
                        plain,
                        seconds,
                        std::move(at),
                        atLayer,
                        effect,
                        std::move(comments)};
        return r;
    };
    using None = ItemChoiceRow::None;
    using Effect = ItemChoiceRow::Effect;
    // The layers are taken from part(), so this can only run after CharacterSet. Rows stand in
    // Category order, as choose() indexes them by category.
    choiceRows_ = {
        row(111, 10, &flagHairNo, {part(kHairLayer)}, "hair_ (%d).png", 1, None::Absent,
            "HairChange.plist", 1, 1, false, 0, {{386.11f, 829.49f}}, false, Effect::Squeeze,
            RandomVoice(
                {kPerfect, kBeautiful, kGreatChoice, kSuitsMe, "VOICE_very cool hair style.mp3"},
                0.5)),
        row(151, 10, &flagEyeColorNo, {part(kLeftPupil), part(kRightPupil)},
            "2eye_colour_ (%d).png", 1, None::Absent, "EyeColorChange.plist", 1, 1, false, 0.2f,
            {{289.28f, 660.69f}, {474.93f, 661.77f}}, false, Effect::Fade,
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                         "VOICE_change the colour lenses plz.mp3",
                         "VOICE_wow this iland looks so nice on me.mp3"},
                        0.6)),
        row(211, 11, &flagEyeShadowNo, {part(kEyeShadowLayer)}, "2eye_shadow_ (%d).png", 0,
            None::HideLayer, "EyeShadow_Lip_Change.plist", 2, 1, true, 0.5f,
            {{481.85f, 703.7f}, {278.26f, 703.7f}}, false, Effect::Fade,
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe}, 0.4)),
        row(251, 11, &flagEyeLashNo, {part(kLashes)}, "2eye_lash_ (%d).png", 0, None::Lashes,
            "EyeLashChange.plist", 1, 1, false, 0, {{281.29f, 677.77f}, {484.88f, 677.77f}}, false,
            Effect::Fade,
            RandomVoice(
                {kPerfect, kBeautiful, kGreatChoice, "VOICE_wow they are so cool.mp3", kSuitsMe},
                0.5)),
        row(311, 11, &flagBlushNo, {part(kBlushLayer)}, "2blush_ (%d).png", 0, None::HideLayer,
            "BlushChange.plist", 1, 1, false, 0.5f, {{502.81f, 539.88f}, {270.26f, 539.88f}}, false,
            Effect::Fade,
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                         "VOICE_the shade of the bruses so nice.mp3"},
                        0.5)),
        row(351, 11, &flagHeadBandNo, {part(kHeadBandLayer)}, "2head_object_ (%d).png", 0,
            None::HideLayer, "HeadbandChange.plist", 1, 1, false, 0, {{381.03f, 913}}, false,
            Effect::Pop,
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                         "VOICE_the crown is beautiful.mp3", "VOICE_its sparkling.mp3"},
                        0.6)),
        row(411, 11, &flagEarRingNo, {part(kEarRingsLayer)}, "2ear_ring_ (%d).png", 0,
            None::HideLayer, "EarringChange.plist", 1, 1, false, 0,
            {{553.71f, 532.96f}, {216.34f, 531.88f}}, false, Effect::Pop,
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe, "VOICE_its sparkling.mp3",
                         "VOICE_wow they are so cool.mp3"},
                        0.6)),
        row(451, 11, &flagNeckleasNo, {part(kNecklaceLayer)}, "2neckleas_ (%d).png", 0,
            None::HideLayer, "NeckleasChange.plist", 1, 1, false, 0, {{367.09f, 254.38f}}, false,
            Effect::Pop,
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe, "VOICE_its sparkling.mp3"},
                        0.5)),
        row(511, 10, &flagLipsNo, {part(kLips)}, "2lips_ (%d).png", 1, None::FirstItem,
            "EyeShadow_Lip_Change.plist", 3, 3, false, 0.5f, {}, true, Effect::Pop,
            RandomVoice({kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                         "VOICE_hey the shade of the lipstic is so good.mp3"},
                        0.5)),
    };
    // Only the lashes have a second layer to switch: the bare eyelid is shown while flagEyeLashNo
    // is below one, the lashes from one on.
    choiceRows_[kEyeLashes].bareEyelid = part(kBareEyelid);
    choice_ = std::make_unique<ItemChoice>(this, kStyle);
    flagChoiceReady = true;
}

// A one-shot timer made of a delay and a call, run as an action on this view. Nothing keeps a
// handle to it, so a pending call is not withdrawn when the state changes; the functions passed
// here just set a flag, which makes a late call harmless.
void MakeUpView::after(double seconds, void (MakeUpView::*fn)()) {
    runAction(Sequence::create(
                  {DelayTime::create(seconds), CallFunc::create([this, fn] { (this->*fn)(); })})
                  .get());
}

void MakeUpView::setTouch() {
    flagTouch = true;
}
// Lets items be chosen again, 1.1 seconds after a panel was opened, so that the touch which opened
// it and its slide are over first.
void MakeUpView::ScrollUpDate() {
    flagChoiceReady = true;
}
void MakeUpView::setflagTapSound() {
    flagTapSound = true;
}

// --- look-ups ----------------------------------------------------------------------------------

MakeUpView::Category MakeUpView::categoryOf(int tag) {
    // A tag without a tool, such as 103, gives kCategories. That is one past the last row, so
    // callers must test for it before they index a table.
    for (const Tool& t : kTools)
        if (t.tag == tag) return t.category;
    return kCategories;
}

Sprite* MakeUpView::tool(int tag) const {
    const int page = tag / 100;
    // The page check comes first because the tag may name a page the shelf does not have: tag 99
    // gives page 0, which would index before the array.
    if (page < 1 || page > kPages || !pages[std::size_t(page - 1)]) return nullptr;
    return dynamic_cast<Sprite*>(pages[std::size_t(page - 1)]->getChildByTag(tag));
}

// --- shelf and panels --------------------------------------------------------------------------

void MakeUpView::ResetPage() {
    // Compares with the page seen last, so the panels are closed once per page turn and not on
    // every call.
    if (lastPage != Which_Page1) {
        AutoAction();
        lastPage = Which_Page1;
    }
}

void MakeUpView::AutoAction() {
    // Goes through every panel without asking panelClosed, and then marks them all closed so that
    // the flags match whatever was open before.
    for (std::size_t c = 0; c < panels_.size(); ++c) motion_.slideOut(panels_.panel(c));
    panelClosed.fill(true);
}

void MakeUpView::BeganAction() {
    // toolIndex counts from 1 and tags from 0, hence the -1: page 2 with toolIndex 2 gives 201,
    // the eye shadow brush. EndedAction works out the same tag.
    const int tag = 100 * Which_Page1 + toolIndex - 1;
    const Category c = categoryOf(tag);
    if (c != kCategories) {
        // The flashing sprite is the category's feedback tool, not necessarily the touched one:
        // touching the brush 201 flashes the pot 200.
        if (Sprite* feedback = tool(kCategoryRows[c].feedbackTag)) {
            feedback->setOpacity(100);
            feedback->runAction(FadeTo::create(0.6, 255).get());
        }
    }
    // Ends the lock that onTouchesBegan sets right after this call. The 0.7 seconds outlast the
    // 0.6 second flash.
    after(0.7, &MakeUpView::setTouch);
}

// A tool works as a switch: it opens its category's panel when that is closed and closes it when
// it is open. panelClosed decides which, so each change of a panel has to update it.
void MakeUpView::EndedAction() {
    const int tag = 100 * Which_Page1 + toolIndex - 1;
    const Category c = categoryOf(tag);
    if (c != kCategories) {
        const CategoryRow& row = kCategoryRows[c];
        sound().playEffect(kTap, false);
        ScrollView* own = panels_.panel(std::size_t(c));
        if (panelClosed[c]) {
            setflagTapSound();
            if (const char* voice = row.request.pick()) sound().playEffect(voice, false);
            // Blocks item choices while the panel comes in; the timer at the end of this method
            // lifts the block.
            flagChoiceReady = false;
            ScrollView* sibling =
                row.sibling == kCategories ? nullptr : panels_.panel(std::size_t(row.sibling));
            // With the backdrop away, the panel slides in. With the backdrop already out, the
            // page's other panel is showing, so the two are swapped on the spot. Looking at the
            // sibling alone is enough, because turning the page has closed the panels of other
            // pages.
            if (!motion_.backdropShown()) {
                motion_.slideIn(own);
            } else {
                motion_.placeShown(own);
                if (sibling) motion_.placeHidden(sibling);
            }
            // Also covers the slide-in case, where the branch above does not touch the sibling.
            if (c == kEyeLashes) motion_.placeHidden(panels_.panel(kEyeShadow));
            panelClosed[c] = false;
            // The lipstick has no sibling, and kCategories would index past the end of
            // panelClosed.
            if (row.sibling != kCategories) panelClosed[row.sibling] = true;
        } else {
            motion_.slideOut(own);
            panelClosed[c] = true;
        }
        // Finds the touched tool's row for its hopTag. The jump has no displacement, so the sprite
        // lands where it stood and its stored touch box still fits.
        for (const Tool& t : kTools) {
            if (t.tag != tag) continue;
            if (Sprite* hop = tool(t.hopTag))
                hop->runAction(JumpBy::create(0.6, {0, 0}, 15, 1).get());
        }
    }
    if (!flagChoiceReady) after(1.1, &MakeUpView::ScrollUpDate);
}

// --- touches -----------------------------------------------------------------------------------

void MakeUpView::onTouchesBegan(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    // Moves and ends are ignored unless a touch began here, and an end clears this again, so each
    // touch is finished once.
    touchLive_ = true;
    touchPoint = touchStart = convertTouchToNodeSpace(*touches[0]);
    idle_.stop();
    // Done before the tools are tested: if the page has just turned, the old panels are closed
    // before this touch can open a new one.
    ResetPage();
    // A page outside the shelf (none published yet) has no tools.
    if (!flagTouch || Which_Page1 < 1 || Which_Page1 > kPages) return;
    const Layer* page = pages[std::size_t(Which_Page1 - 1)];
    const int count = std::min(int(page->getChildrenCount()), kToolsPerPage);
    for (int j = 0; j < count; ++j) {
        if (!toolRect[std::size_t(Which_Page1 - 1)][std::size_t(j)].containsPoint(touchPoint))
            continue;
        toolIndex = j + 1;
        BeganAction();
        // Set after BeganAction, whose timer gives it back. Until then further touches still move
        // the eyes but reach no tool.
        flagTouch = false;
        flagToolTouched = true;
    }
}

void MakeUpView::onTouchesMoved(const TouchSet& touches) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    idle_.stop();
    // A one by one box at the place where the touch began. The start decides, not the present
    // point: a drag that began on the panel or the shelf never moves the pupils, while one that
    // began on the face keeps leading them over either.
    const Rect start{touchStart.x, touchStart.y, 1, 1};
    const Rect band{0, kBandY * plainY(), 768 * plainX(), kBandH * plainY()};
    if (start.intersectsRect(panelBackdrop->getBoundingBox()) || start.intersectsRect(band)) return;
    pupils_.follow(touchPoint);
}

void MakeUpView::onTouchesEnded(const TouchSet& touches) {
    endTouch(touches, false);
}

void MakeUpView::onTouchesCancelled(const TouchSet& touches) {
    endTouch(touches, true);
}

void MakeUpView::endTouch(const TouchSet& touches, bool cancelled) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    touchLive_ = false;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    if (cancelled) {
        // Its tool touch is void too, or the next lift anywhere would act on that tool.
        flagToolTouched = false;
    } else {
        const Size win = windowSize();
        // Positive when the finger moved left. In a window 320 wide the swipe limit of 115 design
        // points comes to about 48 units.
        const float d = touchStart.x - touchPoint.x;
        // The upper limit 215 is kBandY + kBandH, 113 + 102, and has to follow them if the band is
        // moved.
        const bool onBand =
            touchPoint.y > kBandY * win.height / 1024 && touchPoint.y < 215 * win.height / 1024;
        if (d >= 115 * win.width / 768 && (flagToolTouched || onBand)) AutoAction();
        if (d < 10 && flagToolTouched) {
            // Cleared before the tool acts, so that one touch of a tool switches its panel once.
            flagToolTouched = false;
            EndedAction();
        }
    }
    // Reached by lifted and cancelled touches alike, since onTouchesBegan stopped the idle glances
    // for both.
    idle_.start();
    pupils_.backToRest(0.1f);
}

void MakeUpView::onKeyBackClicked() {
    sound().playEffect("Other button.mp3", false);
    Engine::get().director().replaceScene(LevelScreen::scene().get());
    // With the keypad off, a second press of the back key during the change does not ask for
    // another scene.
    setKeypadEnabled(false);
}

// --- idle --------------------------------------------------------------------------------------

void MakeUpView::IdleExpression() {
    idle_.IdleExpression();
}
void MakeUpView::scheduleSounds() {
    idle_.scheduleSounds();
}

// --- item choices ------------------------------------------------------------------------------

void MakeUpView::choose(Category c, MenuItem* item) {
    // Covers a call that comes before setAllScrolls has filled the table, and kCategories, which
    // has no row.
    if (!choice_ || std::size_t(c) >= choiceRows_.size()) return;
    // Passes the point kept by the touch handlers and the two flags that opening a panel changes,
    // so the choice is made against the current state of the view.
    choice_->choose(choiceRows_[std::size_t(c)], item, touchPoint, flagChoiceReady, flagTapSound);
}

// This and the eight methods after it are fixed entries, one per category. The panels call
// choose() directly through the callback in setAllScrolls, so both ways pass the same checks and
// use the same rows.
void MakeUpView::actionScrollHair(MenuItem* item) {
    choose(kHair, item);
}
void MakeUpView::actionScrollEyeColor(MenuItem* item) {
    choose(kEyeColour, item);
}
void MakeUpView::actionScrollEyeShadow(MenuItem* item) {
    choose(kEyeShadow, item);
}
void MakeUpView::actionScrollEyeLash(MenuItem* item) {
    choose(kEyeLashes, item);
}
void MakeUpView::actionScrollBlush(MenuItem* item) {
    choose(kBlush, item);
}
void MakeUpView::actionScrollHeadBand(MenuItem* item) {
    choose(kHeadBand, item);
}
void MakeUpView::actionScrollEarRing(MenuItem* item) {
    choose(kEarRings, item);
}
void MakeUpView::actionScrollNeckleas(MenuItem* item) {
    choose(kNecklace, item);
}
void MakeUpView::actionScrollLipStick(MenuItem* item) {
    choose(kLipstick, item);
}
