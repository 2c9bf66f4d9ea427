// The make-up table: building the girl, the shelf and the panels; the shelf's tools opening,
// switching and closing panels; the nine item choices; pupils, idle glances and call-outs.
#include "Classes/activities/makeup/MakeUpView.h"

#include "Classes/panels/ActivityPreamble.h"
#include "Classes/common/Globals.h"
#include "Classes/common/Navigation.h"
#include "Classes/panels/MyScroll.h"
#include "Classes/shared/RandomVoice.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"

using namespace tiplow;

namespace {

constexpr const char* kTap = "SFX_button tap.mp3";

// The shelf band (design x, y, width, height): a swipe that ends here turns pages and closes.
constexpr float kBandY = 113, kBandH = 102;

SoundEngine& sound() {
    return Engine::get().sound();
}

const makeup::CategoryRow& rowOf(MakeUpView::Category c) {
    return makeup::kCatalogue[std::size_t(c)];
}

// The catalogue's choice of a category, with its layers found in the scene's girl.
ItemChoiceRow choiceRow(const makeup::CategoryRow& row, const MakeUpView& view) {
    const makeup::Choice& c = row.choice;
    std::vector<Sprite*> layers;
    for (MakeUpView::Part p : c.layers) layers.push_back(view.part(p));
    return ItemChoiceRow{
        .firstTag = row.panel.firstTag,
        .entries = row.panel.entries(),
        .global = c.global,
        .layers = std::move(layers),
        .bareEyelid = c.bareEyelid == makeup::kParts ? nullptr : view.part(c.bareEyelid),
        .family = c.family,
        .offset = row.panel.firstEntryNumber(),
        .none = c.none,
        .sounds = std::vector<const char*>(std::begin(makeup::kChoiceSounds),
                                           std::end(makeup::kChoiceSounds)),
        .sparkle = c.sparkle,
        .sparkleScaleX = c.sparkleScaleX,
        .sparkleScaleY = c.sparkleScaleY,
        .sparkleScaleIsPlain = c.sparkleScaleIsPlain,
        .sparkleSeconds = c.sparkleSeconds,
        .sparkleAt = std::vector<Vec2>(c.sparkleAt),
        .sparkleAtLayer = c.sparkleAtLayer,
        .effect = c.effect,
        .comments = RandomVoice(c.comments, c.commentFactor),
    };
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

RefPtr<Scene> MakeUpView::scene() {
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<MakeUpView> layer = create()) scene->addChild(layer.get());
    return scene;
}

RefPtr<MakeUpView> MakeUpView::create() {
    RefPtr<MakeUpView> layer = makeRef<MakeUpView>();
    return layer->init() ? layer : nullptr;
}

bool MakeUpView::init() {
    startActivityScene(*this, {{320, 480}, "Tiplow_Spa_MakeUpView", ActivityPreamble::Order::kPromotionFirst});
    setTouchEnabled(true);
    setKeypadEnabled(true);

    const Size win = windowSize();
    RefPtr<Sprite> bg = Sprite::create("2Background.png");
    bg->setScale(plainX(), plainY());
    bg->setPosition(win.width / 2, win.height / 2 + 44);
    addChild(bg.get(), 0);
    background = bg.get();

    CharacterSet();

    RefPtr<Sprite> shelfBg = Sprite::create("panel.png");
    shelfBg->setScale(meanFactor());
    shelfBg->setPosition(plainPoint(385.03f, 57));
    addChild(shelfBg.get(), 19);
    shelfBackground = shelfBg.get();

    ScrollLayerSet();
    if (!toolShelf) return false;

    menuPanel = addMenuPanel(*this, 30);

    flagTouch = flagToolTouched = false;
    after(3.0, &MakeUpView::setTouch);
    lastPage = Which_Page1;
    schedule("ResetPage", [this](float) { ResetPage(); });

    setAllScrolls();

    idle_.setup(this, &pupils_,
                {{{{-10 * plainX(), 0}, {-10 * plainX(), 0}},
                  {{0, -10 * plainX()}, {0, -10 * plainX()}},
                  {{0, 5 * plainX()}, {0, 5 * plainX()}},
                  {{10 * plainX(), 0}, {10 * plainX(), 0}}}},
                5.0f);
    idle_.start();

    setScaleY(kViewScaleY);
    return true;
}

void MakeUpView::CharacterSet() {
    std::vector<CharacterLayerRow> rows;
    for (const makeup::LayerRow& row : makeup::kLayers) rows.push_back(row.layer);
    character_.build(this, rows);
    eyeRestLeft = plainPoint(290, 660);
    eyeRestRight = plainPoint(475, 660);
    pupils_.setup(part(kLeftPupil), part(kRightPupil), eyeRestLeft, eyeRestRight);

    RefPtr<Sprite> backdrop = Sprite::create("thumb_panel.png");
    backdrop->setScale(POSX(), POSY());
    motion_.setup(backdrop.get(), plainPoint(834.65f, 602.77f), plainPoint(697.54f, 602.77f),
                  plainPoint(834.65f, 258.49f), plainPoint(662.53f, 258.49f));
    backdrop->setPosition(motion_.backdropHiddenPoint());
    addChild(backdrop.get(), 11);
    panelBackdrop = backdrop.get();
}

void MakeUpView::ScrollLayerSet() {
    const float S = meanFactor();
    std::vector<RefPtr<Layer>> held;
    std::vector<Layer*> raw;
    for (int p = 0; p < kPages; ++p) {
        held.push_back(Layer::create());
        held.back()->setTag(MyScroll::kFirstPageTag + p);
        pages[std::size_t(p)] = held.back().get();
        raw.push_back(held.back().get());
    }
    for (const makeup::CategoryRow& row : makeup::kCatalogue) {
        for (const makeup::ShelfTool& t : row.tools) {
            RefPtr<Sprite> sprite = Sprite::create(t.image);
            sprite->setScale(S);
            sprite->setPosition(plainPoint(t.x, t.y));
            pages[std::size_t(t.tag / 100 - 1)]->addChild(sprite.get(), 0, t.tag);
        }
    }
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
        pages.fill(nullptr);
        return;
    }
    addChild(strip.get(), 20, kScrollTag);
    toolShelf = strip.get();
    panelClosed.fill(true);
}

void MakeUpView::setAllScrolls() {
    std::vector<ItemPanelRow> panelRows;
    for (const makeup::CategoryRow& row : makeup::kCatalogue) panelRows.push_back(row.panel);
    panels_.build(this, panelRows, panelBackdrop->getContentSize(), motion_.panelHidden(),
                  [this](std::size_t c, MenuItem* item) { choose(Category(c), item); });

    choiceRows_.clear();
    for (const makeup::CategoryRow& row : makeup::kCatalogue)
        choiceRows_.push_back(choiceRow(row, *this));
    choice_ = std::make_unique<ItemChoice>(this, makeup::kChoiceStyle);
    flagChoiceReady = true;
}

void MakeUpView::after(double seconds, void (MakeUpView::*fn)()) {
    runAction(Sequence::create(
                  {DelayTime::create(seconds), CallFunc::create([this, fn] { (this->*fn)(); })})
                  .get());
}

void MakeUpView::setTouch() {
    flagTouch = true;
}
void MakeUpView::ScrollUpDate() {
    flagChoiceReady = true;
}
void MakeUpView::setflagTapSound() {
    flagTapSound = true;
}

// --- look-ups ----------------------------------------------------------------------------------

MakeUpView::Category MakeUpView::categoryOf(int tag) {
    for (const makeup::CategoryRow& row : makeup::kCatalogue)
        for (const makeup::ShelfTool& t : row.tools)
            if (t.tag == tag) return row.category;
    return kCategories;
}

Sprite* MakeUpView::tool(int tag) const {
    const int page = tag / 100;
    if (page < 1 || page > kPages || !pages[std::size_t(page - 1)]) return nullptr;
    return dynamic_cast<Sprite*>(pages[std::size_t(page - 1)]->getChildByTag(tag));
}

// --- shelf and panels --------------------------------------------------------------------------

void MakeUpView::ResetPage() {
    if (lastPage != Which_Page1) {
        AutoAction();
        lastPage = Which_Page1;
    }
}

void MakeUpView::AutoAction() {
    for (std::size_t c = 0; c < panels_.size(); ++c) motion_.slideOut(panels_.panel(c));
    panelClosed.fill(true);
}

void MakeUpView::BeganAction() {
    const int tag = 100 * Which_Page1 + toolIndex - 1;
    const Category c = categoryOf(tag);
    if (c != kCategories) {
        if (Sprite* feedback = tool(rowOf(c).tools.begin()->tag)) {
            feedback->setOpacity(100);
            feedback->runAction(FadeTo::create(0.6, 255).get());
        }
    }
    after(0.7, &MakeUpView::setTouch);
}

void MakeUpView::EndedAction() {
    const int tag = 100 * Which_Page1 + toolIndex - 1;
    const Category c = categoryOf(tag);
    if (c != kCategories) {
        const makeup::CategoryRow& row = rowOf(c);
        sound().playEffect(kTap, false);
        ScrollView* own = panels_.panel(std::size_t(c));
        if (panelClosed[c]) {
            setflagTapSound();
            if (const char* voice = RandomVoice(row.request, row.requestFactor).pick())
                sound().playEffect(voice, false);
            flagChoiceReady = false;
            ScrollView* sibling =
                row.sibling == kCategories ? nullptr : panels_.panel(std::size_t(row.sibling));
            if (!motion_.backdropShown()) {
                motion_.slideIn(own);
            } else {
                motion_.placeShown(own);
                if (sibling) motion_.placeHidden(sibling);
            }
            if (row.alsoPutsAway != kCategories)
                motion_.placeHidden(panels_.panel(std::size_t(row.alsoPutsAway)));
            panelClosed[c] = false;
            if (row.sibling != kCategories) panelClosed[row.sibling] = true;
        } else {
            motion_.slideOut(own);
            panelClosed[c] = true;
        }
        if (Sprite* hop = tool((row.tools.end() - 1)->tag))
            hop->runAction(JumpBy::create(0.6, {0, 0}, 15, 1).get());
    }
    if (!flagChoiceReady) after(1.1, &MakeUpView::ScrollUpDate);
}

// --- touches -----------------------------------------------------------------------------------

void MakeUpView::onTouchesBegan(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    touchLive_ = true;
    touchPoint = touchStart = convertTouchToNodeSpace(*touches[0]);
    idle_.stop();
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
        flagTouch = false;
        flagToolTouched = true;
    }
}

void MakeUpView::onTouchesMoved(const TouchSet& touches) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    idle_.stop();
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
        const float d = touchStart.x - touchPoint.x;
        const bool onBand =
            touchPoint.y > kBandY * win.height / 1024 && touchPoint.y < 215 * win.height / 1024;
        if (d >= 115 * win.width / 768 && (flagToolTouched || onBand)) AutoAction();
        if (d < 10 && flagToolTouched) {
            flagToolTouched = false;
            EndedAction();
        }
    }
    idle_.start();
    pupils_.backToRest(0.1f);
}

void MakeUpView::onKeyBackClicked() {
    sound().playEffect("Other button.mp3", false);
    Navigation::toChooser();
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
    if (!choice_ || std::size_t(c) >= choiceRows_.size()) return;
    choice_->choose(choiceRows_[std::size_t(c)], item, touchPoint, flagChoiceReady, flagTapSound);
}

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
