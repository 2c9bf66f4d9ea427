// The dress-up wardrobe: building the full-length girl, the button column and the panels; the
// buttons opening, switching and closing panels; the seven item choices; pupils and idle life.
#include "Classes/activities/dressup/DressUpView.h"

#include "Classes/panels/ActivityPreamble.h"
#include "Classes/common/Globals.h"
#include "Classes/common/Navigation.h"
#include "Classes/shared/RandomVoice.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"

using namespace tiplow;

namespace {

SoundEngine& sound() {
    return Engine::get().sound();
}

const dressup::CategoryRow& rowOf(DressUpView::Category c) {
    return dressup::kCatalogue[std::size_t(c)];
}

// The catalogue's choice of a category, with its layer found in the scene's girl.
ItemChoiceRow choiceRow(const dressup::CategoryRow& row, const DressUpView& view) {
    const dressup::Choice& c = row.choice;
    return ItemChoiceRow{
        .firstTag = row.panel.firstTag,
        .entries = row.panel.entries(),
        .global = c.global,
        .layers = {view.part(c.layer)},
        .bareEyelid = nullptr,
        .family = c.family,
        .offset = row.panel.firstEntryNumber(),
        .none = c.none,
        .sounds = std::vector<const char*>(c.sounds),
        .sparkle = c.sparkle,
        .sparkleScaleX = c.sparkleScale,
        .sparkleScaleY = c.sparkleScale,
        .sparkleScaleIsPlain = false,
        .sparkleSeconds = c.sparkleSeconds,
        .sparkleAt = std::vector<Vec2>(c.sparkleAt),
        .sparkleAtLayer = c.sparkleAtLayer,
        .effect = c.effect,
        .comments = RandomVoice(c.comments, c.commentFactor),
    };
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

RefPtr<Scene> DressUpView::scene() {
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<DressUpView> layer = create()) scene->addChild(layer.get());
    return scene;
}

RefPtr<DressUpView> DressUpView::create() {
    RefPtr<DressUpView> layer = makeRef<DressUpView>();
    return layer->init() ? layer : nullptr;
}

bool DressUpView::init() {
    startActivityScene(*this, {{320, 480}, "Tiplow_Spa_DressUpView", ActivityPreamble::Order::kHitFirst});
    setTouchEnabled(true);
    setKeypadEnabled(true);

    const Size win = windowSize();
    RefPtr<Sprite> bg = Sprite::create("3Background.png");
    bg->setScale(plainX(), plainY() + 0.25f);
    bg->setPosition(win.width / 2, win.height / 2 + 20);
    addChild(bg.get(), 0);
    background = bg.get();

    CharacterSet();
    flagTouch = true;
    setAllScrolls();

    menuPanel = addMenuPanel(*this, 30);

    const float gx = plainX();
    idle_.setup(this, &pupils_,
                {{{{-3.6f * gx, 0}, {-3.7f * gx, 0}},
                  {{0, -1.7f * gx}, {0, -1.0f * gx}},
                  {{0, 2.8f * gx}, {0, 2.5f * gx}},
                  {{2.7f * gx, 0}, {3.1f * gx, 0}}}},
                8.0f);
    idle_.start();

    setScaleY(kViewScaleY);
    return true;
}

void DressUpView::CharacterSet() {
    std::vector<CharacterLayerRow> rows;
    for (const dressup::LayerRow& row : dressup::kLayers) rows.push_back(row.layer);
    character_.build(this, rows);
    eyeRestLeft = plainPoint(332, 812);
    eyeRestRight = plainPoint(372, 800);
    pupils_.setup(part(kLeftPupil), part(kRightPupil), eyeRestLeft, eyeRestRight);
    const float ly = windowSize().height / 1024;
    pupils_.setLimits({-195 * ly, 180 * ly, -200 * ly, 85 * ly},
                      {-225 * ly, 185 * ly, -218 * ly, 50 * ly});

    RefPtr<Sprite> backdrop = Sprite::create("thumb_panel.png");
    backdrop->setScale(POSX(), POSY());
    motion_.setup(backdrop.get(), plainPoint(834.65f, 492.98f), plainPoint(697.54f, 492.98f),
                  plainPoint(834.65f, 140.7f), plainPoint(662.53f, 140.7f));
    backdrop->setPosition(motion_.backdropHiddenPoint());
    addChild(backdrop.get(), 15);
    panelBackdrop = backdrop.get();

    const float S = meanFactor();
    std::vector<RefPtr<MenuItemImage>> kept;
    std::vector<MenuItem*> items;
    for (int c = 0; c < kCategories; ++c) {
        const char* image = rowOf(Category(c)).button;
        RefPtr<MenuItemImage> b =
            MenuItemImage::create(image, image, [this](MenuItem* item) { ButtonAction(item); });
        b->setTag(c + 1);
        b->setScale(S);
        buttons[std::size_t(c)] = b.get();
        items.push_back(b.get());
        kept.push_back(b);
    }
    RefPtr<Menu> column = Menu::createWithArray(items);
    column->alignItemsVerticallyWithPadding(-33 * S);
    column->setPosition(plainPoint(72.62f, 492.98f));
    addChild(column.get(), 15);
    buttonMenu = column.get();
}

void DressUpView::setAllScrolls() {
    std::vector<ItemPanelRow> panelRows;
    for (const dressup::CategoryRow& row : dressup::kCatalogue) panelRows.push_back(row.panel);
    panels_.build(this, panelRows, panelBackdrop->getContentSize(), motion_.panelHidden(),
                  [this](std::size_t c, MenuItem* item) { choose(Category(c), item); });

    choiceRows_.clear();
    for (const dressup::CategoryRow& row : dressup::kCatalogue)
        choiceRows_.push_back(choiceRow(row, *this));
    choice_ = std::make_unique<ItemChoice>(this, dressup::kChoiceStyle);
    flagChoiceReady = true;
}

void DressUpView::reSetAllScrolls() {
    for (std::size_t c = 0; c < panels_.size(); ++c) motion_.placeHidden(panels_.panel(c));
}

void DressUpView::after(double seconds, void (DressUpView::*fn)()) {
    runAction(Sequence::create(
                  {DelayTime::create(seconds), CallFunc::create([this, fn] { (this->*fn)(); })})
                  .get());
}

void DressUpView::setTouch() {
    flagTouch = true;
}
void DressUpView::ScrollUpDate() {
    flagChoiceReady = true;
}
void DressUpView::setflagTapSound() {
    flagTapSound = true;
}

// --- the button column -------------------------------------------------------------------------

void DressUpView::ButtonAction(MenuItem* item) {
    if (!item || !flagTouch) return;
    flagTouch = false;
    const int tag = item->getTag();
    if (tag >= 1 && tag <= kCategories) {
        const auto c = Category(tag - 1);
        const dressup::CategoryRow& row = rowOf(c);
        ScrollView* own = panels_.panel(std::size_t(c));
        const float raise = row.panelRaise * POSY();
        sound().playEffect("button tap.mp3", false);
        if (motion_.isShown(own)) {
            motion_.hideBackdrop();
            if (row.panelSlides) {
                motion_.slideOut(own, raise);
            } else {
                motion_.placeHidden(own, raise);
            }
        } else {
            setflagTapSound();
            if (const char* voice = RandomVoice(row.request, row.requestFactor).pick())
                sound().playEffect(voice, false);
            const bool anotherOpen = motion_.backdropShown();
            // Every other panel goes first, so a switch can never leave two panels out.
            for (std::size_t other = 0; other < panels_.size(); ++other)
                if (other != std::size_t(c)) motion_.placeHidden(panels_.panel(other));
            if (!anotherOpen && row.panelSlides) {
                motion_.slideIn(own, raise);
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
    touchPoint = touchStart = convertTouchToNodeSpace(*touches[0]);
    idle_.stop();
}

void DressUpView::onTouchesMoved(const TouchSet& touches) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    idle_.stop();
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

void DressUpView::endTouch(const TouchSet& touches) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    touchLive_ = false;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    idle_.start();
    pupils_.backToRest(0.1f);
}

void DressUpView::onKeyBackClicked() {
    sound().playEffect("Other button.mp3", false);
    Navigation::toChooser();
    setKeypadEnabled(false);
}

// --- idle and choices --------------------------------------------------------------------------

void DressUpView::IdleExpression() {
    idle_.IdleExpression();
}
void DressUpView::scheduleSounds() {
    idle_.scheduleSounds();
}

void DressUpView::choose(Category c, MenuItem* item) {
    if (!choice_ || std::size_t(c) >= choiceRows_.size()) return;
    choice_->choose(choiceRows_[std::size_t(c)], item, touchPoint, flagChoiceReady, flagTapSound);
}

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
