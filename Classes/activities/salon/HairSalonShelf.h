// The salon's tools as data: the shelf (where each tool and bottle sits, on which page) and,
// beside it, the dispatch (which step a move runs for the chosen tool, and the sounds it starts).
// A tool is one row in each table, joined by its flag; its step lives in tools/.
#pragma once

#include "Classes/activities/salon/HairSalon.h"
#include "engine/core/Geometry.h"

namespace salon {

using tiplow::Color3B;
using tiplow::Vec2;

// --- the shelf -----------------------------------------------------------------------------------

struct Place {
    const char* image;
    int page;
    Vec2 home;  // design point
    bool HairSalon::*flag;  // set while the place is chosen
    Vec2 anchor{0.5f, 0.5f};
    // Hangs by its handle: keeps its anchor when chosen and rises clear of the shelf instead of
    // tilting on (0.5, 0.3).
    bool hangs = false;
};

// Shelf places 1..12 at indices 0..11, in the order the tool choice tests them.
inline constexpr Place kShelf[HairSalon::kPlaces] = {
    {.image = "Panel_ShampooBottle.png", .page = 1, .home = {113, 176}, .flag = &HairSalon::shampooOn},
    {.image = "Panel_Towel.png", .page = 1, .home = {397, 109}, .flag = &HairSalon::towelOn},
    {.image = "Panel_Shower.png", .page = 1, .home = {683, 126}, .flag = &HairSalon::showerOn,
     .anchor = {0.7f, 0.85f}, .hangs = true},
    {.image = "Panel_Hairoil.png", .page = 2, .home = {113, 187}, .flag = &HairSalon::oilOn},
    {.image = "Panel_Comb.png", .page = 2, .home = {370, 175}, .flag = &HairSalon::combOn},
    {.image = "Panel_Dryer.png", .page = 2, .home = {645, 175}, .flag = &HairSalon::dryerOn},
    {.image = "Panel_Scissor.png", .page = 3, .home = {150, 165}, .flag = &HairSalon::scissorsOn},
    {.image = "Panel_Trimmer.png", .page = 3, .home = {400, 165}, .flag = &HairSalon::trimmerOn},
    {.image = "Panel_Straightner.png", .page = 4, .home = {175, 175}, .flag = &HairSalon::straightenerOn},
    {.image = "Panel_Curlytool.png", .page = 4, .home = {417, 190}, .flag = &HairSalon::curlerOn},
    {.image = "Panel_SoftCurly.png", .page = 4, .home = {627, 190}, .flag = &HairSalon::softCurlerOn},
    {.image = "ToolRazor.png", .page = 3, .home = {627, 165}, .flag = &HairSalon::razorOn},
};

// Colour bottles 1..12: bottles k and k + 6 share a home, one on page 5, the other on page 6.
inline constexpr float kBottleX[6] = {93, 208, 323, 438, 553, 668};
inline constexpr float kBottleY = 155;
inline constexpr Color3B kBottleColours[HairSalon::kPlaces] = {
    {26, 159, 202}, {6, 68, 185},   {65, 0, 112},   {76, 231, 41},  {255, 240, 205}, {255, 0, 0},
    {251, 81, 0},   {10, 10, 10},   {219, 0, 168},  {204, 253, 76}, {60, 14, 8},     {250, 222, 130},
};

struct Page {
    bool bottles;
    int items[6];  // places, or bottles 1..12; the first is chosen on arrival
    int count;
};
inline constexpr Page kPageContents[HairSalon::kPages] = {
    {.bottles = false, .items = {1, 2, 3}, .count = 3},
    {.bottles = false, .items = {4, 5, 6}, .count = 3},
    {.bottles = false, .items = {7, 8, 12}, .count = 3},
    {.bottles = false, .items = {9, 10, 11}, .count = 3},
    {.bottles = true, .items = {1, 2, 3, 4, 5, 6}, .count = 6},
    {.bottles = true, .items = {7, 8, 9, 10, 11, 12}, .count = 6},
};

// --- the dispatch --------------------------------------------------------------------------------

struct ToolRow {
    bool HairSalon::*flag;
    void (HairSalon::*step)(Vec2);  // null: the dryer, which the dispatch runs itself
    const char* voice;              // played once; null: none
    const char* loop;               // looped until the finger lifts
    bool voiceAfterLoop = false;
};

// The order in which a move looks for the chosen tool, with the sounds its first step starts.
// The dryer's step is not a row's: before blowing, the dispatch also places the air.
inline constexpr ToolRow kDispatch[] = {
    {.flag = &HairSalon::shampooOn, .step = &HairSalon::Shampoo_Method, .voice = "SHAMPOO TIME .mp3",
     .loop = "shampoo rub.mp3"},
    {.flag = &HairSalon::towelOn, .step = &HairSalon::Towel_Method, .voice = "WIPE IT PROPERLY .mp3",
     .loop = "towel.mp3"},
    {.flag = &HairSalon::showerOn, .step = &HairSalon::Shower_Method, .voice = "COOL SHOWER .mp3",
     .loop = "shower.mp3"},
    {.flag = &HairSalon::combOn, .step = &HairSalon::CombMethod, .voice = "COMB IT PROPERLY .mp3",
     .loop = "comb.mp3"},
    {.flag = &HairSalon::dryerOn, .step = nullptr, .voice = "WOW HAIR DRYER .mp3", .loop = "blower.mp3"},
    {.flag = &HairSalon::scissorsOn, .step = &HairSalon::SccisorMethod,
     .voice = "THIS HAIR CUT LOOKS SO BEAUTIFUL .mp3", .loop = "scissor cut.mp3"},
    {.flag = &HairSalon::trimmerOn, .step = &HairSalon::TrimmerMethod, .voice = "TRIM IT CAREFULLY .mp3",
     .loop = "hair trimmer.mp3"},
    {.flag = &HairSalon::oilOn, .step = &HairSalon::HairOilMethod, .voice = "this will grow my hair.mp3",
     .loop = "hair restoration.mp3"},
    {.flag = &HairSalon::straightenerOn, .step = &HairSalon::StraightMethod,
     .voice = "STRAIGHT HAIR LOOKS SO COOL .mp3", .loop = "hair straightener.mp3"},
    {.flag = &HairSalon::curlerOn, .step = &HairSalon::CurlMethod, .voice = "I LOVE CURLS .mp3",
     .loop = "hair design machine sound.mp3", .voiceAfterLoop = true},
    {.flag = &HairSalon::softCurlerOn, .step = &HairSalon::SoftCurlMethod, .voice = nullptr,
     .loop = "hair design machine sound.mp3"},
    {.flag = &HairSalon::colourOn, .step = &HairSalon::ColorMethod, .voice = "Nice Color.mp3",
     .loop = "spray.mp3"},
    {.flag = &HairSalon::razorOn, .step = &HairSalon::RazorMethod, .voice = "use the razor.mp3",
     .loop = "razer.mp3"},
};
inline constexpr int kDispatchCount = int(sizeof(kDispatch) / sizeof(kDispatch[0]));

// A place whose flag no dispatch row tests would be a tool that can be chosen and does nothing.
constexpr bool everyPlaceDispatched() {
    for (const Place& place : kShelf) {
        bool found = false;
        for (const ToolRow& row : kDispatch) found = found || row.flag == place.flag;
        if (!found) return false;
    }
    return true;
}
static_assert(everyPlaceDispatched(), "every shelf place needs its row in kDispatch");

// --- where the tools in use wait -----------------------------------------------------------------

// Far window points (not scaled); whole boxes lie off the window, so the renderers cull them.
inline constexpr Vec2 kHandPark{645564, 564564};
inline constexpr Vec2 kTowelPark{64445564, 5645464};
inline constexpr Vec2 kShowerHeadPark{4545, 564564};
inline constexpr Vec2 kShowerSprayPark{545, 5645464};
inline constexpr Vec2 kDryerPark{4545, 564564};
inline constexpr Vec2 kOilPark{4545, 564564};

}  // namespace salon
