// What the wardrobe offers, as data: per category its button, its request voice, its item panel
// and what choosing an item does; and the girl's full-length layers. A new category is an
// enumerator and a row here (plus its item global); the scene only reads these tables.
#pragma once

#include <initializer_list>
#include <iterator>

#include "Classes/common/Globals.h"
#include "Classes/panels/ItemPanels.h"
#include "Classes/shared/CharacterLayers.h"
#include "Classes/shared/ItemChoice.h"
#include "Classes/shared/KeyedRows.h"
#include "engine/core/Geometry.h"

// The lists in the rows are std::initializer_list so that the tables stay constexpr and can be
// checked while compiling; their arrays live as long as the tables.
namespace dressup {

// The categories, in the order of the buttons (tag = category + 1) and of the panels.
enum Category { kHair, kHeadBand, kEarRings, kNecklace, kDress, kShoes, kMask, kCategories };

// The character layers, in the order they are added (it sets their draw order).
enum Part {
    kEyeBack,
    kLeftPupil,
    kRightPupil,
    kBody,
    kBlush,
    kEyeShadow,
    kLashes,
    kHairLayer,
    kHeadBandLayer,
    kEarRingsLayer,
    kLips,
    kDressLayer,
    kNecklaceLayer,
    kShoesLayer,
    kMaskLayer,
    kParts
};

// What choosing an item does. Entry k of the panel shows its thumbnail's number: image
// firstEntryNumber() + k of `family` (ItemPanelRow).
struct Choice {
    int* global = nullptr;  // set to k
    Part layer = kParts;    // the layer that shows the item
    const char* family = nullptr;
    ItemChoiceRow::None none = ItemChoiceRow::None::Absent;
    std::initializer_list<const char*> sounds{};      // played on a real item, in order
    const char* sparkle = nullptr;                    // particle file
    float sparkleScale = 1;                           // times S
    float sparkleSeconds = 0;                         // 0: the file's own duration
    std::initializer_list<tiplow::Vec2> sparkleAt{};  // design points, one burst each
    bool sparkleAtLayer = false;                      // one burst at the layer instead
    ItemChoiceRow::Effect effect = ItemChoiceRow::Effect::Pop;
    std::initializer_list<const char*> comments{};  // now and then, after a choice
    double commentFactor = 0;
};

struct CategoryRow {
    Category category = kCategories;               // the row's key
    const char* button = nullptr;                  // image of its button in the column
    std::initializer_list<const char*> request{};  // played when its panel opens
    double requestFactor = 0;
    // Its panel stands this many design units above the others' points, shown and hidden.
    float panelRaise = 0;
    // False: its panel is placed at once, even when the backdrop slides in or out with it.
    bool panelSlides = true;
    ItemPanelRow panel{};
    Choice choice{};
};

struct LayerRow {
    Part part = kParts;  // the row's key
    CharacterLayerRow layer{};
};

inline constexpr const char* kPerfect = "VOICE_perfect.mp3";
inline constexpr const char* kBeautiful = "VOICE_this looks so beautifull.mp3";
inline constexpr const char* kGreatChoice = "VOICE_great choice.mp3";
inline constexpr const char* kSuitsMe = "VOICE_thats suits me.mp3";
// The girl says she is ready: every comment list of the wardrobe has these three.
inline constexpr const char* kReady1 = "VOICE_i am all ready now.mp3";
inline constexpr const char* kReady2 = "VOICE_i am ready for the tiplo now.mp3";
inline constexpr const char* kReady3 = "VOICE_i am ready for the party.mp3";
inline constexpr const char* kSparcleTap = "sparcle tap.mp3";
inline constexpr const char* kButtonTap = "SFX_button tap.mp3";

// How every item choice of the wardrobe answers (ItemChoiceStyle).
inline constexpr ItemChoiceStyle kChoiceStyle{
    .bandLow = 136,
    .bandHigh = 834,
    .sparkleZ = 16,
    .effectSeconds = 0.1f,
    .chosenFrom = 0.9f,
    .chosenSeconds = 0.1f,
    .noneSeconds = 0.1f,
};

using None = ItemChoiceRow::None;
using Shown = CharacterLayerRow::Shown;

inline constexpr CategoryRow kCatalogue[] = {
    {.category = kHair,
     .button = "3hair_button.png",
     .request = {"VOICE_i am so exited.mp3", "VOICE_plz do a nice hairstyle.mp3",
                 "VOICE_wish to have a different hair style.mp3"},
     .requestFactor = 0.3,
     .panelRaise = 30,
     .panelSlides = false,
     .panel = {.thumbs = "3hair_thumb_ (%d).png",
               .firstTag = 11,
               .contentHeight = 1600,
               .menuY = 850,
               .padding = 25,
               .fullWidth = true,
               .contentAsBackdrop = true},
     .choice = {.global = &flagHairNo,
                .layer = kHairLayer,
                .family = "3hair_ (%d).png",
                .sounds = {kSparcleTap, kButtonTap},
                .sparkle = "HairChange.plist",
                .sparkleScale = 0.2f,
                .sparkleAt = {{363.09f, 848.51f}},
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2,
                             kReady3, "VOICE_very cool hair style.mp3"},
                .commentFactor = 0.8}},
    {.category = kHeadBand,
     .button = "3head_object_button.png",
     .request = {"VOICE_select a nice crown for me.mp3",
                 "VOICE_can you selest a nice crown for me _.mp3"},
     .requestFactor = 0.2,
     .panel = {.thumbs = "3head_object_thumb_ (%d).png",
               .firstTag = 21,
               .none = true,
               .contentHeight = 1100,
               .menuY = 550,
               .padding = 30,
               .contentAsBackdrop = true},
     .choice = {.global = &flagHeadBandNo,
                .layer = kHeadBandLayer,
                .family = "3head_object_ (%d).png",
                .none = None::HideLayer,
                .sounds = {kSparcleTap, kButtonTap},
                .sparkle = "HeadbandChange.plist",
                .sparkleScale = 0.4f,
                .sparkleAt = {{373.14f, 856.5f}},
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2,
                             kReady3, "VOICE_the crown is beautiful.mp3",
                             "VOICE_its sparkling.mp3"},
                .commentFactor = 0.9}},
    {.category = kEarRings,
     .button = "3ear_ring_button.png",
     .request = {"VOICE_can i have a nice pair of earrings.mp3",
                 "VOICE_choose a smart pair of earrings for me.mp3"},
     .requestFactor = 0.2,
     .panel = {.thumbs = "3ear_ring_thumb_ (%d).png",
               .firstTag = 31,
               .none = true,
               .contentHeight = 1660,
               .menuY = 830,
               .padding = 15,
               .contentAsBackdrop = true},
     .choice = {.global = &flagEarRingNo,
                .layer = kEarRingsLayer,
                .family = "3ear_ring_ (%d).png",
                .none = None::HideLayer,
                .sounds = {kSparcleTap, kButtonTap},
                .sparkle = "EarringChange.plist",
                .sparkleScale = 0.2f,
                .sparkleAt = {{381.03f, 790.59f}, {312.19f, 813.49f}},
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2,
                             kReady3, "VOICE_its sparkling.mp3", "VOICE_wow they are so cool.mp3"},
                .commentFactor = 0.9}},
    {.category = kNecklace,
     .button = "3neckleas_button.png",
     .request = {"VOICE_select a beautifull necklace for me.mp3",
                 "VOICE_i wish to have a maching necklace.mp3"},
     .requestFactor = 0.2,
     .panel = {.thumbs = "3neckleas_thumb_ (%d).png",
               .firstTag = 41,
               .none = true,
               .contentHeight = 1280,
               .menuY = 640,
               .padding = 7,
               .contentAsBackdrop = true},
     .choice = {.global = &flagNeckleasNo,
                .layer = kNecklaceLayer,
                .family = "3neckleas_ (%d).png",
                .none = None::HideLayer,
                .sounds = {"SFX_sparcle tap.mp3", kButtonTap},
                .sparkle = "NeckleasChange.plist",
                .sparkleScale = 0.5f,
                .sparkleAt = {{327.21f, 745.63f}},
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2,
                             kReady3, "VOICE_its sparkling.mp3"},
                .commentFactor = 0.8}},
    {.category = kDress,
     .button = "3dress_button.png",
     .request = {"VOICE_i am so exited.mp3"},
     .panel = {.thumbs = "3dress_thumb_ (%d).png",
               .firstTag = 51,
               .contentHeight = 1440,
               .menuY = 720,
               .padding = 30,
               .contentAsBackdrop = true},
     .choice = {.global = &flagWhichDress,
                .layer = kDressLayer,
                .family = "3dress_(%d).png",
                .sounds = {kSparcleTap},
                .sparkle = "DressChange.plist",
                .sparkleScale = 0.6f,
                .sparkleSeconds = 0.5f,
                .sparkleAtLayer = true,
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2,
                             kReady3},
                .commentFactor = 0.7}},
    {.category = kShoes,
     .button = "3shoes_button.png",
     .request = {"VOICE_can i have a pair of shoes please.mp3",
                 "VOICE_i need pair of maching shoes.mp3"},
     .requestFactor = 0.2,
     .panel = {.thumbs = "3shoes_thumb_ (%d).png",
               .firstTag = 61,
               .contentHeight = 1660,
               .menuY = 830,
               .padding = 20,
               .contentAsBackdrop = true},
     .choice = {.global = &flagWhichShoe,
                .layer = kShoesLayer,
                .family = "3shoes_ (%d).png",
                .sounds = {kSparcleTap, kButtonTap},
                .sparkle = "shoesChange.plist",
                .sparkleScale = 0.6f,
                .sparkleSeconds = 0.5f,
                .sparkleAtLayer = true,
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2,
                             kReady3},
                .commentFactor = 0.7}},
    {.category = kMask,
     .button = "3mask_button.png",
     .request = {"VOICE_hey can i have a mask.mp3"},
     .panel = {.thumbs = "3mask_thumb_ (%d).png",
               .firstTag = 71,
               .none = true,
               .contentHeight = 1400,
               .menuY = 700,
               .padding = 20,
               .contentAsBackdrop = true},
     .choice = {.global = &flagWhichMask,
                .layer = kMaskLayer,
                .family = "3mask_ (%d).png",
                .none = None::HideLayer,
                .sounds = {kSparcleTap, kButtonTap},
                .sparkle = "MaskChange.plist",
                .sparkleScale = 0.6f,
                .sparkleSeconds = 0.5f,
                .sparkleAt = {{363.09f, 827.54f}},
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe, kReady1, kReady2,
                             kReady3},
                .commentFactor = 0.7}},
};

// The face make-up of the make-up table is only worn here: those layers exist only once chosen.
inline constexpr LayerRow kLayers[] = {
    {.part = kEyeBack, .layer = {.image = "3eye-back.png", .x = 352, .y = 805}},
    {.part = kLeftPupil,
     .layer = {.image = "3eye_colour_ (%d).png",
               .global = &flagEyeColorNo,
               .offset = 1,
               .z = 1,
               .x = 332,
               .y = 812,
               .scale = 1.1f}},
    {.part = kRightPupil,
     .layer = {.image = "3eye_colour_ (%d).png",
               .global = &flagEyeColorNo,
               .offset = 1,
               .z = 1,
               .x = 372,
               .y = 800,
               .scale = 1.1f,
               .flipX = true}},
    {.part = kBody, .layer = {.image = "3character.png", .z = 1, .x = 384, .y = 512}},
    {.part = kBlush,
     .layer = {.image = "3blush_ (%d).png",
               .global = &flagBlushNo,
               .shown = Shown::CreatedFromOne,
               .z = 2,
               .x = 352.12f,
               .y = 792.52f}},
    {.part = kEyeShadow,
     .layer = {.image = "3eye_shadow_ (%d).png",
               .global = &flagEyeShadowNo,
               .shown = Shown::CreatedFromOne,
               .z = 4,
               .x = 354.17f,
               .y = 812.41f}},
    {.part = kLashes,
     .layer = {.image = "3eye_lash_ (%d).png",
               .global = &flagEyeLashNo,
               .shown = Shown::CreatedFromOne,
               .z = 5,
               .x = 355.15f,
               .y = 813.49f}},
    {.part = kHairLayer,
     .layer = {.image = "3hair_ (%d).png",
               .global = &flagHairNo,
               .offset = 1,
               .z = 6,
               .x = 347,
               .y = 781}},
    {.part = kHeadBandLayer,
     .layer = {.image = "3head_object_ (%d).png",
               .global = &flagHeadBandNo,
               .shown = Shown::FromOne,
               .z = 7,
               .x = 374.06f,
               .y = 851.39f}},
    {.part = kEarRingsLayer,
     .layer = {.image = "3ear_ring_ (%d).png",
               .global = &flagEarRingNo,
               .shown = Shown::FromOne,
               .z = 8,
               .x = 343,
               .y = 780.42f}},
    {.part = kLips,
     .layer = {.image = "3lips_ (%d).png",
               .global = &flagLipsNo,
               .offset = 1,
               .z = 9,
               .x = 340.13f,
               .y = 773.42f}},
    {.part = kDressLayer,
     .layer = {.image = "3dress_(%d).png",
               .global = &flagWhichDress,
               .offset = 1,
               .z = 10,
               .x = 348.12f,
               .y = 679.65f}},
    {.part = kNecklaceLayer,
     .layer = {.image = "3neckleas_ (%d).png",
               .global = &flagNeckleasNo,
               .shown = Shown::FromOne,
               .z = 11,
               .x = 328.18f,
               .y = 730.63f}},
    {.part = kShoesLayer,
     .layer = {.image = "3shoes_ (%d).png",
               .global = &flagWhichShoe,
               .offset = 1,
               .z = 12,
               .x = 353.09f,
               .y = 229.45f}},
    {.part = kMaskLayer,
     .layer = {.image = "3mask_ (%d).png",
               .global = &flagWhichMask,
               .shown = Shown::FromOne,
               .z = 13,
               .x = 350.18f,
               .y = 835.48f}},
};

// --- checks, while compiling -------------------------------------------------------------------

// Each category has a button, thumbnails, a request voice, and an image family and a layer to
// show its items. (Whether it names its global cannot be asked while compiling.)
constexpr bool categoriesComplete() {
    for (const CategoryRow& row : kCatalogue)
        if (!row.button || !row.panel.thumbs || row.request.size() == 0 || !row.choice.family ||
            row.choice.layer == kParts)
            return false;
    return true;
}

static_assert(std::size(kCatalogue) == kCategories, "every wardrobe category has its row");
static_assert(keyedInOrder(kCatalogue, &CategoryRow::category),
              "each category row stands in its category's place");
static_assert(std::size(kLayers) == kParts, "every character layer has its row");
static_assert(keyedInOrder(kLayers, &LayerRow::part), "each layer row stands in its part's place");
static_assert(categoriesComplete(), "every category has a button, thumbnails, a request, a layer");

}  // namespace dressup
