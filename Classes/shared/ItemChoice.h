// The thumbnail call-backs of the make-up table and the wardrobe: one routine, fed by a row per
// category, that writes the item global and dresses the girl with sounds, sparkles, a layer
// effect and now and then a spoken comment.
#pragma once

#include <vector>

#include "Classes/shared/RandomVoice.h"
#include "engine/core/Geometry.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/input/Menu.h"

struct ItemChoiceRow {
    enum class None {
        Absent,     // no "none.png": entry 0 is the family's first item
        HideLayer,  // entry 0 hides the layer
        Lashes,     // entry 0 hides the lashes and fades the bare eyelid back in
        FirstItem,  // entry 0 is item 1 shown without fuss (the first lipstick)
    };
    enum class Effect { Fade, Pop, Squeeze };  // the layer's answer to a new item

    int firstTag;
    int entries;  // k runs below this
    int* global;  // set to k
    // The layers that show the item (two pupils), and the bare eyelid for the lashes.
    std::vector<tiplow::Sprite*> layers;
    tiplow::Sprite* bareEyelid = nullptr;
    const char* family;  // image n = k + offset
    int offset;
    None none;
    std::vector<const char*> sounds;  // played on a real item, in order
    const char* sparkle;              // particle file; null for none
    float sparkleScaleX, sparkleScaleY;
    bool sparkleScaleIsPlain;             // the scale is times the plain factors, not times S
    float sparkleSeconds;                 // 0: the file's own duration
    std::vector<tiplow::Vec2> sparkleAt;  // design points (plain factors)
    bool sparkleAtLayer;                  // one sparkle at the first layer's position instead
    Effect effect;
    RandomVoice comments;
};

// What differs between the two scenes' families as a whole.
struct ItemChoiceStyle {
    float bandLow, bandHigh;  // design y: a choice counts only strictly inside
    int sparkleZ;
    float effectSeconds;  // fade, pop and squeeze
    float chosenFrom;     // the chosen thumbnail starts at this times S and returns to S
    float chosenSeconds;
    float noneSeconds;  // "none.png" shrinks from 0.4·S to 0.3·S in this time
};

class ItemChoice {
public:
    ItemChoice(tiplow::Layer* owner, ItemChoiceStyle style) : owner_(owner), style_(style) {}

    // The call-back of a thumbnail of `row`. `touchPoint` is the layer's last touch point;
    // `tapSound` is the scene's comment gate, reopened 2 s after a comment.
    void choose(const ItemChoiceRow& row, tiplow::MenuItem* item, tiplow::Vec2 touchPoint,
                bool ready, bool& tapSound) const;

private:
    void sparkles(const ItemChoiceRow& row) const;
    void answer(const ItemChoiceRow& row, tiplow::Sprite* layer) const;

    tiplow::Layer* owner_;  // the scene's layer, which outlives its rows' sprites
    ItemChoiceStyle style_;
};
