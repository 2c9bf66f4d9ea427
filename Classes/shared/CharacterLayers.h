// The girl as a stack of sprites built from the item globals: one table row a layer, read by
// one loop, so the make-up table and the wardrobe dress her the same way.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

struct CharacterLayerRow {
    enum class Shown {
        Always,          // image n = global + offset (or the fixed image)
        FromOne,         // image max(1, global) always created; hidden while the global is below 1
        CreatedFromOne,  // created only while the global is 1 or more
        UntilOne,        // a fixed image shown only while the global is below 1 (the bare eyelid)
    };
    const char* image;  // a "%d" family, or a fixed file
    const int* global;  // null: fixed image, always shown
    int offset;         // image number = global + offset
    Shown shown;
    int z;
    float x, y;   // design point, plain factors
    float scale;  // times S
    bool flipX;
};

class CharacterLayers {
public:
    // Number n of a family: "2lips_ (%d).png" and 5 give "2lips_ (5).png".
    [[nodiscard]] static std::string imageOf(const char* family, int n);

    // Adds the rows' sprites to `owner` in order. Rows left out by their rule keep a null slot.
    void build(tiplow::Layer* owner, const std::vector<CharacterLayerRow>& rows);
    // The sprite of row i, or null (not created, or no such row). Plain pointers into the
    // owner's tree, valid while the owner holds its children.
    [[nodiscard]] tiplow::Sprite* at(std::size_t i) const {
        return i < sprites_.size() ? sprites_[i] : nullptr;
    }
    [[nodiscard]] std::size_t size() const { return sprites_.size(); }

private:
    std::vector<tiplow::Sprite*> sprites_;
};
