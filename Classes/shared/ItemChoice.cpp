// The item choice routine.
#include "Classes/shared/ItemChoice.h"

#include "Classes/shared/CharacterLayers.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Engine.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;

namespace {
constexpr const char* kTap = "SFX_button tap.mp3";
SoundEngine& sound() {
    return Engine::get().sound();
}
}  // namespace

// Checks the touch, stores the choice, then takes one of two ways: the "none" entry answers
// quietly and returns, a real item brings sounds, perhaps a comment, sparkles and the new picture.
// A rejected touch leaves the global unchanged.
void ItemChoice::choose(const ItemChoiceRow& row, MenuItem* item, Vec2 touchPoint, bool ready,
                        bool& tapSound) const {
    if (!item || !row.global) return;
    const float y = touchPoint.y, h = windowSize().height;
    // The band is given for a height of 1024 and scaled to the window: a limit of 200 becomes
    // 93.75 at a height of 480.
    if (!(y > style_.bandLow * h / 1024 && y < style_.bandHigh * h / 1024) || !ready) return;
    // With firstTag 200, tag 203 is entry 3. Tags outside the row are dropped before the global is
    // written.
    const int k = item->getTag() - row.firstTag;
    if (k < 0 || k >= row.entries) return;
    *row.global = k;
    const float S = meanFactor();

    using None = ItemChoiceRow::None;
    if (k == 0 && row.none != None::Absent) {
        sound().playEffect(kTap, false);
        item->setScale(0.4f * S);
        item->runAction(ScaleTo::create(style_.noneSeconds, 0.3f * S).get());
        if (row.none == None::HideLayer || row.none == None::Lashes) {
            for (Sprite* layer : row.layers)
                if (layer) layer->setVisible(false);
        }
        if (row.none == None::Lashes && row.bareEyelid) {
            row.bareEyelid->setVisible(true);
            row.bareEyelid->setOpacity(100);
            row.bareEyelid->runAction(FadeTo::create(style_.effectSeconds, 255).get());
        }
        // k is 0 here, so the picture number is just the offset: 1 loads the family's first item.
        if (row.none == None::FirstItem) {
            for (Sprite* layer : row.layers) {
                if (!layer) continue;
                layer->setTexture(CharacterLayers::imageOf(row.family, k + row.offset));
                answer(row, layer);
            }
        }
        return;
    }

    // An earlier "none" may have hidden these layers, so they are shown before they get their new
    // picture.
    for (Sprite* layer : row.layers)
        if (layer) layer->setVisible(true);
    if (row.bareEyelid) row.bareEyelid->setVisible(false);
    for (const char* file : row.sounds) sound().playEffect(file, false);
    // The gate closes for 2 s even if pick() gives no comment. The delayed action writes through a
    // plain pointer, so the caller's flag has to live as long as the owner can run it.
    if (tapSound) {
        tapSound = false;
        if (const char* voice = row.comments.pick()) sound().playEffect(voice, false);
        bool* gate = &tapSound;
        owner_->runAction(
            Sequence::create({DelayTime::create(2.0), CallFunc::create([gate] { *gate = true; })})
                .get());
    }
    sparkles(row);
    for (Sprite* layer : row.layers) {
        if (!layer) continue;
        layer->setTexture(CharacterLayers::imageOf(row.family, k + row.offset));
        answer(row, layer);
    }
    item->setScale(style_.chosenFrom * S);
    item->runAction(ScaleTo::create(style_.chosenSeconds, S).get());
}

void ItemChoice::sparkles(const ItemChoiceRow& row) const {
    if (!row.sparkle) return;
    const float S = meanFactor();
    std::vector<Vec2> at;
    // A layer's position is already in window points and is used as it is; the listed points are
    // design points and go through plainPoint first.
    if (row.sparkleAtLayer) {
        if (!row.layers.empty() && row.layers[0]) at.push_back(row.layers[0]->getPosition());
    } else {
        for (Vec2 p : row.sparkleAt) at.push_back(plainPoint(p.x, p.y));
    }
    for (Vec2 p : at) {
        RefPtr<ParticleSystem> burst = ParticleSystem::create(row.sparkle);
        if (row.sparkleScaleIsPlain) {
            burst->setScale(row.sparkleScaleX * plainX(), row.sparkleScaleY * plainY());
        } else {
            burst->setScale(row.sparkleScaleX * S, row.sparkleScaleY * S);
        }
        if (row.sparkleSeconds > 0) burst->setDuration(row.sparkleSeconds);
        burst->setPosition(p);
        owner_->addChild(burst.get(), style_.sparkleZ);
    }
}

// Each effect jumps to a starting value and eases back to full opacity or to S. Pop and Squeeze
// therefore suit layers built with a row scale of 1: one built at 0.5 would end at S, twice its
// size.
void ItemChoice::answer(const ItemChoiceRow& row, Sprite* layer) const {
    const float S = meanFactor();
    switch (row.effect) {
        case ItemChoiceRow::Effect::Fade:
            layer->setOpacity(100);
            layer->runAction(FadeTo::create(style_.effectSeconds, 255).get());
            break;
        case ItemChoiceRow::Effect::Pop:
            layer->setScale(1.1f * S);
            layer->runAction(ScaleTo::create(style_.effectSeconds, S).get());
            break;
        case ItemChoiceRow::Effect::Squeeze:
            layer->setScale(0.98f * S);
            layer->runAction(ScaleTo::create(style_.effectSeconds, S).get());
            break;
    }
}
