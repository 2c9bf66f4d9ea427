// Building the girl's layers from the item globals.
#include "Classes/shared/CharacterLayers.h"

#include <algorithm>
#include <cstdio>

#include "Classes/common/ScreenLayout.h"

using namespace tiplow;

// The family must hold exactly one integer placeholder. Names longer than 127 characters are cut
// off by the buffer.
std::string CharacterLayers::imageOf(const char* family, int n) {
    char name[128];
    std::snprintf(name, sizeof name, family, n);
    return name;
}

// Slots are sized up front so that slot i always belongs to row i, even when a row is skipped. A
// second call resets the slots but leaves the earlier sprites on the owner, so the caller has to
// remove those.
void CharacterLayers::build(Layer* owner, const std::vector<CharacterLayerRow>& rows) {
    using Shown = CharacterLayerRow::Shown;
    const float S = meanFactor();
    sprites_.assign(rows.size(), nullptr);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CharacterLayerRow& row = rows[i];
        const int value = row.global ? *row.global : 0;
        if (row.shown == Shown::CreatedFromOne && value < 1) continue;
        std::string image = row.image;
        // With the global at 4 and offset 1, an Always row loads image 5. FromOne ignores the
        // offset: at 0 it loads image 1 and hides it below, ready to be shown later.
        if (row.global && row.shown != Shown::UntilOne)
            image = imageOf(row.image,
                            row.shown == Shown::FromOne ? std::max(1, value) : value + row.offset);
        RefPtr<Sprite> sprite = Sprite::create(image);
        sprite->setPosition(plainPoint(row.x, row.y));
        sprite->setScale(row.scale * S);
        sprite->setFlipX(row.flipX);
        if (row.shown == Shown::FromOne) sprite->setVisible(value >= 1);
        if (row.shown == Shown::UntilOne) sprite->setVisible(!(row.global && value >= 1));
        owner->addChild(sprite.get(), row.z);
        sprites_[i] = sprite.get();
    }
}
