// The face spa: the girl's dirty face, a five-page shelf of spa tools, eight treatment steps,
// and her blinks, voices and rewards.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "engine/audio/SoundEngine.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/particles/ParticleDefinition.h"

class BMSMenu;
class MyScroll;
namespace tiplow {
class ParticleSystem;
}

class SpaView : public tiplow::Layer {
public:
    static constexpr int kPages = 5;
    static constexpr int kMaxToolsPerPage = 6;
    static constexpr int kPimples = 7;
    static constexpr int kBrowHairs = 6;
    static constexpr int kSteps = 8;
    static constexpr int kScrollTag = 10000;

    static tiplow::RefPtr<tiplow::Scene> scene();
    static tiplow::RefPtr<SpaView> create();
    [[nodiscard]] const char* className() const override { return "SpaView"; }

    // --- building and page logic --------------------------------------------------------------
    void CharacterSet();
    void ScrollSet();
    void AutoAction();
    void Visibility();
    void ResetPage();
    void setTouch();

    // --- touches, pick-up and put-back ----------------------------------------------------------
    void onTouchesBegan(const tiplow::TouchSet& touches) override;
    void onTouchesMoved(const tiplow::TouchSet& touches) override;
    void onTouchesEnded(const tiplow::TouchSet& touches) override;
    // The system took the finger: ends the touch like a lift, so nothing stays held or looping.
    void onTouchesCancelled(const tiplow::TouchSet& touches) override;
    void onKeyBackClicked() override;
    void onExit() override;
    void BeganAction();
    void EndedAction();
    void getSpriteOnPoint();
    void putSpriteFromPoint();

    // --- treatments ---------------------------------------------------------------------------
    void MovedAction();
    void EndedActionCompletion();

    // --- voices, sounds and expressions -------------------------------------------------------
    void Expression();
    void scheduleSounds();
    void painfulSounds();
    void steamingSound();
    void steamDoneSound();
    void talkemDoneSound();
    void EyePimpleParticle();
    void reSetSound();
    void setSoundFlag();
    void reSetFlagEyebrow();

    // --- queries ------------------------------------------------------------------------------
    // Design point (100000, 100000) in window points: where unused sprites wait. Computed here
    // only, so a parked sprite's position compares equal to it.
    [[nodiscard]] static tiplow::Vec2 offScreenPoint();
    // The code of the tool the current touch began on (page·100 + index), or 0 for none.
    [[nodiscard]] int touchCode() const;
    // The shelf tool with this code, or null.
    [[nodiscard]] tiplow::Sprite* shelfTool(int code) const;
    // The held copy of this code, or null for tools that are never lifted.
    [[nodiscard]] tiplow::Sprite* heldCopy(int code) const;
    [[nodiscard]] bool isHeld(int code) const;
    [[nodiscard]] static bool isTapTool(int code);
    // The eyes as the blink loop and treatments leave them.
    [[nodiscard]] bool eyesOpen() const;
    [[nodiscard]] MyScroll* shelf() const { return scroll; }
    [[nodiscard]] BMSMenu* panel() const { return menuPanel; }

    // --- state, under the names the spa's design gives it ---------------------------------------
    // Every sprite pointer is a plain reference into this layer's own tree and lives as long
    // as the layer's children.
    tiplow::Sprite* background = nullptr;
    tiplow::Sprite* backEye = nullptr;
    std::array<tiplow::Sprite*, 2> eyeColour{};
    tiplow::Sprite* character = nullptr;
    tiplow::Sprite* closedEyes = nullptr;
    tiplow::Sprite* openEyes = nullptr;
    tiplow::Sprite* hairTowel = nullptr;
    tiplow::Sprite* blackheads = nullptr;
    tiplow::Sprite* leftDots = nullptr;
    tiplow::Sprite* rightDots = nullptr;
    tiplow::Sprite* leftDarkCircle = nullptr;
    tiplow::Sprite* rightDarkCircle = nullptr;
    std::array<tiplow::Sprite*, 2> faceEyeMask{};
    std::array<tiplow::Sprite*, kPimples> pimples{};
    std::array<tiplow::Sprite*, kBrowHairs> leftBrowHairs{};
    std::array<tiplow::Sprite*, kBrowHairs> rightBrowHairs{};
    tiplow::Sprite* blackheadCreamMask = nullptr;
    tiplow::Sprite* cucumberCreamMask = nullptr;
    std::array<tiplow::Sprite*, 2> faceCucumber{};
    tiplow::Sprite* hitArea = nullptr;
    tiplow::Sprite* shelfPanel = nullptr;
    tiplow::ParticleSystem* showerSpray = nullptr;
    tiplow::ParticleSystem* steamCloud = nullptr;
    tiplow::ParticleSystem* dotFoam = nullptr;
    tiplow::ParticleSystem* talcDust = nullptr;
    std::array<tiplow::Layer*, kPages> pageLayer{};
    MyScroll* scroll = nullptr;
    BMSMenu* menuPanel = nullptr;

    // Window points, computed once from the design points.
    std::array<tiplow::Vec2, 2> eyeColourPoint{};
    std::array<tiplow::Vec2, 2> faceEyeMaskPoint{};
    std::array<tiplow::Vec2, 2> faceCucumberPoint{};
    std::array<tiplow::Vec2, kPimples> pimplePoint{};
    std::array<std::array<tiplow::Vec2, kBrowHairs>, 2> browHairPoint{};
    // Page-layer space, read right after the tools are placed.
    std::array<std::array<tiplow::Rect, kMaxToolsPerPage>, kPages> toolRect{};
    std::array<std::array<tiplow::Vec2, kMaxToolsPerPage>, kPages> toolHome{};
    std::array<int, kPages> toolCount{};

    tiplow::Vec2 touchPoint;
    tiplow::Vec2 touchStart;
    int toolIndex = 0;
    // The shelf page the current touch began on: the touch's tool stays the same even if the
    // shelf turns under it.
    int touchPage = 0;
    tiplow::Sprite* heldTool = nullptr;
    bool flagTouch = true;
    bool pickedThisTouch = true;
    bool pickArmed = false;
    bool shelfTouchesOff = false;
    int lastPage = 1;
    bool voiceGate = true;
    bool effectGate = true;
    bool darkCircleVoiceGate = true;
    bool pluckGate = false;
    int cucumberStage = 0;
    int blackheadCreamLevel = 0;
    int cucumberCreamLevel = 0;
    int blackheadCreamDone = 0;
    int cucumberCreamDone = 0;
    int leftDotsLevel = 255;
    int rightDotsLevel = 255;
    bool dotsPending = true;
    bool leftCucumberFree = true;
    bool rightCucumberFree = true;
    bool leftMaskFree = true;
    bool rightMaskFree = true;
    tiplow::SoundEngine::EffectId toolSoundId = 0;
    tiplow::SoundEngine::EffectId steamSoundId = 0;
    std::array<bool, kSteps> stepDone{};

private:
    bool init();
    // Runs `fn` after `seconds` through an action on this layer (it dies with the layer).
    void after(double seconds, void (SpaView::*fn)());
    void armOnce(const char* key, float seconds, void (SpaView::*fn)());
    void startIdleVoice();
    void stopIdleVoice();
    void openTheEyes();
    void closeTheEyes();
    void stopBlink();
    void endTouch(const tiplow::TouchSet& touches, bool cancelled);
    void placeHitArea(tiplow::Vec2 offset);
    void addBurst();
    void completionReward();
    // The shelf tool with this code jumps on the spot.
    void hop(int code);
    void stopToolSound();
    void stopSteamSound();
    void brushStep(int code);
    void showerStep(int code);
    void pimpleStep();
    void steamerStep();
    void tweezerStep();
    void dotSpongeStep();
    void talcSpongeStep();
    void layOnEye(int code);
    void afterCucumberRelease();
    void afterMaskRelease();
    void pluckHair(tiplow::Sprite* hair);
    [[nodiscard]] tiplow::Rect faceRect() const;
    [[nodiscard]] static tiplow::Vec2 design(float x, float y);

    std::map<int, tiplow::Sprite*> heldCopies_;
    // The pimple pop, read once: the remover makes one on every move while a pimple fades.
    std::optional<tiplow::ParticleDefinition> pimplePop_;
    bool touchLive_ = false;       // the layer saw the current touch begin
    bool toolSoundLoops_ = false;  // toolSoundId is the shower's loop
};
