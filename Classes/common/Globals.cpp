// Storage and start values of the game's shared state.
#include "Classes/common/Globals.h"

#include "Classes/screens/MultiLang.h"

// Defines the shared globals with their load values, puts them back on request and copies them
// into JSON for diagnostics. The load values stand both here and in the resets, so a changed
// default must be changed in both places, and a new global also needs a snapshot entry.
int whichView = 1;
bool SOUND = true;
int LanguageID = 10;
float ScalePixels = 100.0f;
bool IsScaleWithAnimation = false;
bool isReplace = false;
bool newPopup = false;
bool isMinigameOpened = false;
bool isMultilanguageFromMainScreen = false;
// Weak references: they do not keep a pop-up alive.
tiplow::WeakRef<MultiLang> ml;
tiplow::WeakRef<MultiLang> Multi_LevelScreen;

int flagHairNo = 0;
int flagEyeColorNo = 0;
int flagEyeLashNo = 0;
int flagLipsNo = 0;
int flagWhichDress = 0;
int flagWhichShoe = 0;
// This flag and the next four start at -1, not 0, so no single value means "at its start" for all
// the item flags.
int flagEyeShadowNo = -1;
int flagBlushNo = -1;
int flagHeadBandNo = -1;
int flagEarRingNo = -1;
int flagNeckleasNo = -1;
int flagWhichMask = 0;

int Which_Page1 = 1;
tiplow::Size s1{0, 0};
// Stays 0 by 0 until launch sets it to 768 by 1024.
tiplow::Size My_ScreenSize{0, 0};

void resetItemFlags() {
    flagHairNo = 0;
    flagEyeColorNo = 0;
    flagEyeLashNo = 0;
    flagLipsNo = 0;
    flagWhichDress = 0;
    flagWhichShoe = 0;
    flagEyeShadowNo = -1;
    flagBlushNo = -1;
    flagHeadBandNo = -1;
    flagEarRingNo = -1;
    flagNeckleasNo = -1;
    // Differs from the load value of 0, which is why resetGlobals sets this flag again after
    // calling here.
    flagWhichMask = -1;
}

void resetGlobals() {
    whichView = 1;
    SOUND = true;
    LanguageID = 10;
    ScalePixels = 100.0f;
    IsScaleWithAnimation = false;
    isReplace = false;
    newPopup = false;
    isMinigameOpened = false;
    isMultilanguageFromMainScreen = false;
    // Only forgets the pop-up; it does not close one that is still showing.
    ml.reset();
    Multi_LevelScreen.reset();
    resetItemFlags();
    flagWhichMask = 0;  // at load the mask starts at 0, unlike a screen's reset
    Which_Page1 = 1;
    s1 = {0, 0};
    My_ScreenSize = {0, 0};
}

namespace {

// Width comes first: 768 by 1024 becomes an array of 768, then 1024.
nlohmann::json sizeJson(tiplow::Size s) { return nlohmann::json::array({s.width, s.height}); }

// A pop-up reference shows as its class name while the pop-up lives, else null.
nlohmann::json popupJson(const tiplow::WeakRef<MultiLang>& ref) {
    // Both branches are wrapped as json because a bare literal and nullptr would share the type
    // const char*, and the null case would then be read as a string.
    return ref.get() ? nlohmann::json("MultiLang") : nlohmann::json(nullptr);
}

}  // namespace

// Each entry is a pair that starts with a string, so the library builds an object, not an array.
// The values are copies, and later changes to the globals do not reach a snapshot already taken.
nlohmann::json globalsSnapshot() {
    return nlohmann::json{
        {"whichView", whichView},
        {"SOUND", SOUND},
        {"LanguageID", LanguageID},
        {"ScalePixels", ScalePixels},
        {"IsScaleWithAnimation", IsScaleWithAnimation},
        {"isReplace", isReplace},
        {"newPopup", newPopup},
        {"isMinigameOpened", isMinigameOpened},
        {"isMultilanguageFromMainScreen", isMultilanguageFromMainScreen},
        {"ml", popupJson(ml)},
        {"Multi_LevelScreen", popupJson(Multi_LevelScreen)},
        {"flagHairNo", flagHairNo},
        {"flagEyeColorNo", flagEyeColorNo},
        {"flagEyeLashNo", flagEyeLashNo},
        {"flagLipsNo", flagLipsNo},
        {"flagWhichDress", flagWhichDress},
        {"flagWhichShoe", flagWhichShoe},
        {"flagEyeShadowNo", flagEyeShadowNo},
        {"flagBlushNo", flagBlushNo},
        {"flagHeadBandNo", flagHeadBandNo},
        {"flagEarRingNo", flagEarRingNo},
        {"flagNeckleasNo", flagNeckleasNo},
        {"flagWhichMask", flagWhichMask},
        {"Which_Page1", Which_Page1},
        {"s1", sizeJson(s1)},
        {"My_ScreenSize", sizeJson(My_ScreenSize)},
    };
}
