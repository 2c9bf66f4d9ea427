// What the make-up table offers, as data: per category its shelf tools, its request voice, its
// item panel and what choosing an item does; and the girl's close-up layers. A new category is
// an enumerator and a row here (plus its item global); the scene only reads these tables.
#pragma once

#include <array>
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
namespace makeup {

// The categories, in the order of their panels and of their tools on the shelf.
enum Category {
    kHair,
    kEyeColour,
    kEyeShadow,
    kEyeLashes,
    kBlush,
    kHeadBand,
    kEarRings,
    kNecklace,
    kLipstick,
    kCategories
};

// The character layers, in the order they are added (it sets their draw order).
enum Part {
    kEyeBack,
    kLeftPupil,
    kRightPupil,
    kBody,
    kBlushLayer,
    kEyeShadowLayer,
    kBareEyelid,
    kLashes,
    kNecklaceLayer,
    kHairLayer,
    kHeadBandLayer,
    kEarRingsLayer,
    kLips,
    kParts
};

inline constexpr int kPages = 5;
inline constexpr int kToolsPerPage = 4;

struct ShelfTool {
    int tag = 0;  // 100 · page + its place on the page, counted from 0
    const char* image = nullptr;
    float x = 0, y = 0;  // design point in the page, plain factors
};

// What choosing an item does. Entry k of the panel shows its thumbnail's number: image
// firstEntryNumber() + k of `family` (ItemPanelRow).
struct Choice {
    int* global = nullptr;                 // set to k
    std::initializer_list<Part> layers{};  // the layers that show the item
    Part bareEyelid = kParts;              // hidden by an item, faded back by "none"; kParts: none
    const char* family = nullptr;
    ItemChoiceRow::None none = ItemChoiceRow::None::Absent;
    const char* sparkle = nullptr;  // particle file
    float sparkleScaleX = 1, sparkleScaleY = 1;
    bool sparkleScaleIsPlain = false;                 // times the plain factors, not times S
    float sparkleSeconds = 0;                         // 0: the file's own duration
    std::initializer_list<tiplow::Vec2> sparkleAt{};  // design points, one burst each
    bool sparkleAtLayer = false;                      // one burst at the first layer instead
    ItemChoiceRow::Effect effect = ItemChoiceRow::Effect::Pop;
    std::initializer_list<const char*> comments{};  // now and then, after a choice
    double commentFactor = 0;
};

struct CategoryRow {
    Category category = kCategories;  // the row's key
    // Its tools on the shelf: touching any of them flashes the first and makes the last hop.
    std::initializer_list<ShelfTool> tools{};
    Category sibling = kCategories;       // the other category of its page, swapped at once
    Category alsoPutsAway = kCategories;  // a panel put away at once whenever this one opens
    std::initializer_list<const char*> request{};  // played when its panel opens
    double requestFactor = 0;
    ItemPanelRow panel{};
    Choice choice{};
};

struct LayerRow {
    Part part = kParts;  // the row's key
    CharacterLayerRow layer{};
};

// How every item choice of the make-up table answers (ItemChoiceStyle).
inline constexpr ItemChoiceStyle kChoiceStyle{
    .bandLow = 256,
    .bandHigh = 955,
    .sparkleZ = 21,
    .effectSeconds = 0.2f,
    .chosenFrom = 1.1f,
    .chosenSeconds = 0.2f,
    .noneSeconds = 0.2f,
};

// Every item choice plays these, in order, unless it is a "none".
inline constexpr const char* kChoiceSounds[] = {"SFX_sparcle tap.mp3", "SFX_button tap.mp3"};

inline constexpr const char* kPerfect = "VOICE_perfect.mp3";
inline constexpr const char* kBeautiful = "VOICE_this looks so beautifull.mp3";
inline constexpr const char* kGreatChoice = "VOICE_great choice.mp3";
inline constexpr const char* kSuitsMe = "VOICE_thats suits me.mp3";

using None = ItemChoiceRow::None;
using Effect = ItemChoiceRow::Effect;
using Shown = CharacterLayerRow::Shown;

inline constexpr CategoryRow kCatalogue[] = {
    {.category = kHair,
     .tools = {{.tag = 100, .image = "hair.png", .x = 183.38f, .y = 183.49f}},
     .sibling = kEyeColour,
     .request = {"VOICE_i am so exited.mp3", "VOICE_plz do a nice hairstyle.mp3",
                 "VOICE_wish to have a different hair style.mp3"},
     .requestFactor = 0.3,
     .panel = {.thumbs = "hair_thumb_ (%d).png",
               .firstTag = 111,
               .contentHeight = 1800,
               .menuY = 900,
               .padding = -6,
               .fullWidth = true},
     .choice = {.global = &flagHairNo,
                .layers = {kHairLayer},
                .family = "hair_ (%d).png",
                .sparkle = "HairChange.plist",
                .sparkleAt = {{386.11f, 829.49f}},
                .effect = Effect::Squeeze,
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                             "VOICE_very cool hair style.mp3"},
                .commentFactor = 0.5}},
    {.category = kEyeColour,
     .tools = {{.tag = 101, .image = "eye-colour.png", .x = 570.68f, .y = 170.52f}},
     .sibling = kHair,
     .request = {"VOICE_change the colour lenses plz.mp3"},
     .panel = {.thumbs = "eye_colour_thumb_ (%d).png",
               .firstTag = 151,
               .contentHeight = 1200,
               .menuY = 600,
               .padding = 30},
     .choice = {.global = &flagEyeColorNo,
                .layers = {kLeftPupil, kRightPupil},
                .family = "2eye_colour_ (%d).png",
                .sparkle = "EyeColorChange.plist",
                .sparkleSeconds = 0.2f,
                .sparkleAt = {{289.28f, 660.69f}, {474.93f, 661.77f}},
                .effect = Effect::Fade,
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                             "VOICE_change the colour lenses plz.mp3",
                             "VOICE_wow this iland looks so nice on me.mp3"},
                .commentFactor = 0.6}},
    {.category = kEyeShadow,
     .tools = {{.tag = 200, .image = "eye-shadow.png", .x = 165.44f, .y = 190.62f},
               {.tag = 201, .image = "eye-shadow-brush.png", .x = 242.28f, .y = 168.58f}},
     .sibling = kEyeLashes,
     .request = {"VOICE_i wish to have a eye shadow.mp3"},
     .panel = {.thumbs = "eye_shadow_ (%d).png",
               .firstTag = 211,
               .none = true,
               .contentHeight = 1320,
               .menuY = 660,
               .padding = 45},
     .choice = {.global = &flagEyeShadowNo,
                .layers = {kEyeShadowLayer},
                .family = "2eye_shadow_ (%d).png",
                .none = None::HideLayer,
                .sparkle = "EyeShadow_Lip_Change.plist",
                .sparkleScaleX = 2,
                .sparkleScaleIsPlain = true,
                .sparkleSeconds = 0.5f,
                .sparkleAt = {{481.85f, 703.7f}, {278.26f, 703.7f}},
                .effect = Effect::Fade,
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe},
                .commentFactor = 0.4}},
    {.category = kEyeLashes,
     .tools = {{.tag = 202, .image = "eye-lash.png", .x = 530.8f, .y = 218.5f},
               {.tag = 203, .image = "eye-lash-brush.png", .x = 559.76f, .y = 218.5f}},
     .sibling = kEyeShadow,
     .alsoPutsAway = kEyeShadow,
     .request = {"VOICE_i wish to have acolorfull maskaraLash.mp3",
                 "VOICE_wish to have acolorfull eyelashes.mp3",
                 "VOICE_i wish to have acolorfull eyelashes.mp3"},
     .requestFactor = 0.3,
     .panel = {.thumbs = "eye_lash_thumb_ (%d).png",
               .firstTag = 251,
               .none = true,
               .contentHeight = 1280,
               .menuY = 620,
               .padding = -58,
               .noneAlone = true,
               .noneY = 1230},
     .choice = {.global = &flagEyeLashNo,
                .layers = {kLashes},
                .bareEyelid = kBareEyelid,
                .family = "2eye_lash_ (%d).png",
                .none = None::Lashes,
                .sparkle = "EyeLashChange.plist",
                .sparkleAt = {{281.29f, 677.77f}, {484.88f, 677.77f}},
                .effect = Effect::Fade,
                .comments = {kPerfect, kBeautiful, kGreatChoice, "VOICE_wow they are so cool.mp3",
                             kSuitsMe},
                .commentFactor = 0.5}},
    {.category = kBlush,
     .tools = {{.tag = 300, .image = "blush.png", .x = 153.45f, .y = 194.51f},
               {.tag = 301, .image = "blush-brush.png", .x = 260.21f, .y = 184.57f}},
     .sibling = kHeadBand,
     .request = {"VOICE_aply some blush on me.mp3"},
     .panel = {.thumbs = "blush_thumb_ (%d).png",
               .firstTag = 311,
               .none = true,
               .contentHeight = 1460,
               .menuY = 730,
               .padding = 15},
     .choice = {.global = &flagBlushNo,
                .layers = {kBlushLayer},
                .family = "2blush_ (%d).png",
                .none = None::HideLayer,
                .sparkle = "BlushChange.plist",
                .sparkleSeconds = 0.5f,
                .sparkleAt = {{502.81f, 539.88f}, {270.26f, 539.88f}},
                .effect = Effect::Fade,
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                             "VOICE_the shade of the bruses so nice.mp3"},
                .commentFactor = 0.5}},
    {.category = kHeadBand,
     .tools = {{.tag = 302, .image = "head-band.png", .x = 544.74f, .y = 179.6f}},
     .sibling = kBlush,
     .request = {"VOICE_select a nice crown for me.mp3",
                 "VOICE_can you selest a nice crown for me _.mp3"},
     .requestFactor = 0.2,
     .panel = {.thumbs = "head_thumb_ (%d).png",
               .firstTag = 351,
               .none = true,
               .contentHeight = 1340,
               .menuY = 660,
               .padding = 23},
     .choice = {.global = &flagHeadBandNo,
                .layers = {kHeadBandLayer},
                .family = "2head_object_ (%d).png",
                .none = None::HideLayer,
                .sparkle = "HeadbandChange.plist",
                .sparkleAt = {{381.03f, 913}},
                .effect = Effect::Pop,
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                             "VOICE_the crown is beautiful.mp3", "VOICE_its sparkling.mp3"},
                .commentFactor = 0.6}},
    {.category = kEarRings,
     .tools = {{.tag = 400, .image = "ear-ring.png", .x = 179.38f, .y = 214.61f}},
     .sibling = kNecklace,
     .request = {"VOICE_can i have a nice pair of earrings.mp3",
                 "VOICE_choose a smart pair of earrings for me.mp3"},
     .requestFactor = 0.2,
     .panel = {.thumbs = "ear_ring_ (%d).png",
               .firstTag = 411,
               .none = true,
               .contentHeight = 1640,
               .menuY = 810,
               .padding = 15},
     .choice = {.global = &flagEarRingNo,
                .layers = {kEarRingsLayer},
                .family = "2ear_ring_ (%d).png",
                .none = None::HideLayer,
                .sparkle = "EarringChange.plist",
                .sparkleAt = {{553.71f, 532.96f}, {216.34f, 531.88f}},
                .effect = Effect::Pop,
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                             "VOICE_its sparkling.mp3", "VOICE_wow they are so cool.mp3"},
                .commentFactor = 0.6}},
    {.category = kNecklace,
     .tools = {{.tag = 401, .image = "neckleas.png", .x = 559.76f, .y = 173.55f}},
     .sibling = kEarRings,
     .request = {"VOICE_select a beautifull necklace for me.mp3",
                 "VOICE_i wish to have a maching necklace.mp3"},
     .requestFactor = 0.2,
     .panel = {.thumbs = "neckleas_thumb_ (%d).png",
               .firstTag = 451,
               .none = true,
               .contentHeight = 1260,
               .menuY = 620,
               .padding = 7},
     .choice = {.global = &flagNeckleasNo,
                .layers = {kNecklaceLayer},
                .family = "2neckleas_ (%d).png",
                .none = None::HideLayer,
                .sparkle = "NeckleasChange.plist",
                .sparkleAt = {{367.09f, 254.38f}},
                .effect = Effect::Pop,
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                             "VOICE_its sparkling.mp3"},
                .commentFactor = 0.5}},
    // Its "none.png" stands for lipstick 1, so the thumbnails start at 2.
    {.category = kLipstick,
     .tools = {{.tag = 500, .image = "lips.png", .x = 361.04f, .y = 208.56f}},
     .request = {"VOICE_can i have anice lipstic.mp3"},
     .panel = {.thumbs = "lips_thumb_ (%d).png",
               .firstTag = 511,
               .firstNumber = 2,
               .none = true,
               .contentHeight = 980,
               .menuY = 480,
               .padding = 45},
     .choice = {.global = &flagLipsNo,
                .layers = {kLips},
                .family = "2lips_ (%d).png",
                .none = None::FirstItem,
                .sparkle = "EyeShadow_Lip_Change.plist",
                .sparkleScaleX = 3,
                .sparkleScaleY = 3,
                .sparkleSeconds = 0.5f,
                .sparkleAtLayer = true,
                .effect = Effect::Pop,
                .comments = {kPerfect, kBeautiful, kGreatChoice, kSuitsMe,
                             "VOICE_hey the shade of the lipstic is so good.mp3"},
                .commentFactor = 0.5}},
};

inline constexpr LayerRow kLayers[] = {
    {.part = kEyeBack, .layer = {.image = "back-eye.png", .x = 384, .y = 664, .scale = 1.1f}},
    {.part = kLeftPupil,
     .layer = {.image = "2eye_colour_ (%d).png",
               .global = &flagEyeColorNo,
               .offset = 1,
               .z = 1,
               .x = 290,
               .y = 660}},
    {.part = kRightPupil,
     .layer = {.image = "2eye_colour_ (%d).png",
               .global = &flagEyeColorNo,
               .offset = 1,
               .z = 1,
               .x = 475,
               .y = 660,
               .flipX = true}},
    {.part = kBody, .layer = {.image = "character.png", .z = 1, .x = 384, .y = 512}},
    {.part = kBlushLayer,
     .layer = {.image = "2blush_ (%d).png",
               .global = &flagBlushNo,
               .shown = Shown::FromOne,
               .z = 2,
               .x = 381.03f,
               .y = 540.96f}},
    {.part = kEyeShadowLayer,
     .layer = {.image = "2eye_shadow_ (%d).png",
               .global = &flagEyeShadowNo,
               .shown = Shown::FromOne,
               .z = 4,
               .x = 384,
               .y = 690.74f}},
    {.part = kBareEyelid,
     .layer = {.image = "default-eye-less.png",
               .global = &flagEyeLashNo,
               .shown = Shown::UntilOne,
               .z = 5,
               .x = 384,
               .y = 663}},
    {.part = kLashes,
     .layer = {.image = "2eye_lash_ (%d).png",
               .global = &flagEyeLashNo,
               .shown = Shown::FromOne,
               .z = 5,
               .x = 382,
               .y = 690}},
    {.part = kNecklaceLayer,
     .layer = {.image = "2neckleas_ (%d).png",
               .global = &flagNeckleasNo,
               .shown = Shown::FromOne,
               .z = 6,
               .x = 374,
               .y = 197.54f}},
    {.part = kHairLayer,
     .layer = {.image = "hair_ (%d).png",
               .global = &flagHairNo,
               .offset = 1,
               .z = 7,
               .x = 399,
               .y = 542}},
    {.part = kHeadBandLayer,
     .layer = {.image = "2head_object_ (%d).png",
               .global = &flagHeadBandNo,
               .shown = Shown::FromOne,
               .z = 8,
               .x = 395,
               .y = 913.34f}},
    {.part = kEarRingsLayer,
     .layer = {.image = "2ear_ring_ (%d).png",
               .global = &flagEarRingNo,
               .shown = Shown::FromOne,
               .z = 9,
               .x = 381.03f,
               .y = 524.97f}},
    {.part = kLips,
     .layer = {.image = "2lips_ (%d).png",
               .global = &flagLipsNo,
               .offset = 1,
               .z = 10,
               .x = 385,
               .y = 489.09f}},
};

// --- checks, while compiling -------------------------------------------------------------------

// Every category's tools sit on one shelf page, in the places 0, 1, ... of that page: a touch
// finds a tool by its place, so a tool past the page's count could never be touched.
constexpr bool shelfIsWhole() {
    std::array<int, kPages + 1> onPage{};
    for (const CategoryRow& row : kCatalogue) {
        if (row.tools.size() == 0) return false;
        for (const ShelfTool& t : row.tools) {
            const int page = t.tag / 100;
            if (page < 1 || page > kPages || page != row.tools.begin()->tag / 100) return false;
            ++onPage[std::size_t(page)];
        }
    }
    for (const CategoryRow& row : kCatalogue)
        for (const ShelfTool& t : row.tools)
            if (t.tag % 100 >= onPage[std::size_t(t.tag / 100)] || t.tag % 100 >= kToolsPerPage)
                return false;
    return true;
}

// Siblings go in pairs: opening one closes the other, both ways.
constexpr bool siblingsPair() {
    for (const CategoryRow& row : kCatalogue)
        if (row.sibling != kCategories &&
            (row.sibling == row.category || kCatalogue[row.sibling].sibling != row.category))
            return false;
    return true;
}

// Each category has thumbnails, a request voice, and an image family and a layer to show its
// items. (Whether it names its global cannot be asked while compiling.)
constexpr bool choicesComplete() {
    for (const CategoryRow& row : kCatalogue)
        if (row.choice.layers.size() == 0 || !row.choice.family || !row.panel.thumbs ||
            row.request.size() == 0)
            return false;
    return true;
}

static_assert(std::size(kCatalogue) == kCategories, "every make-up category has its row");
static_assert(keyedInOrder(kCatalogue, &CategoryRow::category),
              "each category row stands in its category's place");
static_assert(std::size(kLayers) == kParts, "every character layer has its row");
static_assert(keyedInOrder(kLayers, &LayerRow::part), "each layer row stands in its part's place");
static_assert(shelfIsWhole(), "tools on pages 1..kPages, each page's places counted from 0");
static_assert(siblingsPair(), "page siblings name each other");
static_assert(choicesComplete(), "every category has thumbnails, a request and a layer");

}  // namespace makeup
