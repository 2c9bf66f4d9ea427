// The game's shared state: the globals through which the screens talk to each other.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

class MultiLang;

// Main thread only, like everything else in the game.
extern int whichView;
extern bool SOUND;
extern int LanguageID;
extern float ScalePixels;
extern bool IsScaleWithAnimation;
extern bool isReplace;
extern bool newPopup;
extern bool isMinigameOpened;
extern bool isMultilanguageFromMainScreen;
// The pop-ups opened from the title screen and from the chooser; empty once they are gone.
extern tiplow::WeakRef<MultiLang> ml;
extern tiplow::WeakRef<MultiLang> Multi_LevelScreen;

extern int flagHairNo;
extern int flagEyeColorNo;
extern int flagEyeLashNo;
extern int flagLipsNo;
extern int flagWhichDress;
extern int flagWhichShoe;
extern int flagEyeShadowNo;
extern int flagBlushNo;
extern int flagHeadBandNo;
extern int flagEarRingNo;
extern int flagNeckleasNo;
extern int flagWhichMask;

extern int Which_Page1;
extern tiplow::Size s1;
extern tiplow::Size My_ScreenSize;

// The twelve item flags back to a fresh girl (the title screen and the spa do this).
void resetItemFlags();

// Every global back to its value at program load (tests start each case from here).
void resetGlobals();

// Every global by its name, for diagnostics.
[[nodiscard]] nlohmann::json globalsSnapshot();
