// The hair salon: the girl's 216 hair strands, a six-page shelf of twelve tools and twelve
// colour bottles, and the touch dispatch that runs the chosen tool over the hair.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/audio/SoundEngine.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

class BMSMenu;
namespace tiplow {
class ParticleSystem;
}

class HairSalon : public tiplow::Layer {
public:
    static constexpr int kFrontCount = 143;
    static constexpr int kBackCount = 73;
    static constexpr int kPlaces = 12;
    static constexpr int kPages = 6;
    static constexpr int kFirstBubbleTag = 5000;
    static constexpr int kFirstDropTag = 2000;
    static constexpr float kViewScaleY = 0.85f;

    static tiplow::RefPtr<tiplow::Scene> scene();
    static tiplow::RefPtr<HairSalon> create();
    [[nodiscard]] const char* className() const override { return "HairSalon"; }

    // --- hair (strand model and default hair-do) ----------------------------------------------
    void BlowerMethod(tiplow::Vec2 point);
    [[nodiscard]] float changingAngleAccordingToCoordinateSystem(tiplow::Vec2 root, tiplow::Vec2 point,
                                                                 float angle) const;
    void SetPreviousRotation();
    void SetDefaultHait();
    // The touch point (layer space) lies on the strand's image, in the strand's own space.
    [[nodiscard]] static bool strandHit(const tiplow::Sprite* strand, tiplow::Vec2 layerPoint);
    [[nodiscard]] static bool isActive(const tiplow::Sprite* strand);
    [[nodiscard]] static bool isCuttable(const tiplow::Sprite* strand);

    // --- shelf --------------------------------------------------------------------------------
    void ResetAllFlag();
    void Check_Shadow();

    // --- tool steps, given the move's point in layer space -------------------------------------
    void Shampoo_Method(tiplow::Vec2 p);
    void Towel_Method(tiplow::Vec2 p);
    void Shower_Method(tiplow::Vec2 p);
    void HairOilMethod(tiplow::Vec2 p);
    void CombMethod(tiplow::Vec2 p);
    void SccisorMethod(tiplow::Vec2 p);
    void TrimmerMethod(tiplow::Vec2 p);
    void RazorMethod(tiplow::Vec2 p);
    void StraightMethod(tiplow::Vec2 p);
    void CurlMethod(tiplow::Vec2 p);
    void SoftCurlMethod(tiplow::Vec2 p);
    void ColorMethod(tiplow::Vec2 p);
    void ParticleGenerator(tiplow::Sprite* strand, tiplow::Vec2 p, float f);
    void RemoveChildSeq(tiplow::Node* node);
    void RemoveChildBubble(tiplow::Node* node);
    void RemoveChildDrop(tiplow::Node* node);

    // --- moods and hints ----------------------------------------------------------------------
    void Random_Animation();
    void EyeAnimation();
    void Happy_Animation();
    void Angry_Animation();
    void Sad_Animation();
    void Normal_Animation();
    void ShowHint();
    void ParticleOnHint();

    void ScaleMyView_Init();
    void ScaleMyView();

    // --- input --------------------------------------------------------------------------------
    void onTouchesBegan(const tiplow::TouchSet& touches) override;
    void onTouchesMoved(const tiplow::TouchSet& touches) override;
    void onTouchesEnded(const tiplow::TouchSet& touches) override;
    // A cancelled touch ends like a lifted one, so no loop or flutter is left running.
    void onTouchesCancelled(const tiplow::TouchSet& touches) override;
    void onKeyBackClicked() override;
    // The tool's loop stops with the salon: a scene change can come while a finger is still
    // dragging a tool (the back key, the panel's buttons), and its lift then never arrives.
    void onExit() override;

    // Live foam bubbles and water drops by tag, in tag order (what a scan of every tag ever
    // handed out would find, without visiting the gaps).
    [[nodiscard]] const std::map<int, tiplow::Sprite*>& liveBubbles() const { return liveBubbles_; }
    [[nodiscard]] const std::map<int, tiplow::Sprite*>& liveDrops() const { return liveDrops_; }

    // The layer's state under the names the salon's design gives them. Every sprite pointer is
    // a plain reference into this layer's own tree and lives as long as the layer.
    std::vector<tiplow::Vec2> PositionsFrontHair;
    std::vector<tiplow::Vec2> PositionsBackHair;
    std::array<tiplow::Sprite*, 500> FrontHair{};
    std::array<tiplow::Sprite*, 500> BackHair{};
    std::array<std::int32_t, 500> isFrontHairStraight{};
    std::array<std::int32_t, 500> isBackHairStraight{};
    std::array<float, 300> PreviousRotationFrontHair{};
    std::array<float, 300> PreviousRotationBackHair{};

    BMSMenu* menuPanel = nullptr;
    tiplow::Vec2 touchStart;
    tiplow::Vec2 lastMovePoint;
    tiplow::SpriteBatchNode* bubbleBatch = nullptr;
    tiplow::SpriteBatchNode* dropBatch = nullptr;
    tiplow::Sprite* body = nullptr;
    tiplow::Sprite* eyeWhite = nullptr;
    tiplow::Sprite* eyebrows = nullptr;
    tiplow::Sprite* eyelash = nullptr;
    tiplow::Sprite* blinkLids = nullptr;
    std::array<tiplow::Sprite*, 2> eyeLens{};
    tiplow::Sprite* lips = nullptr;
    tiplow::Sprite* shampooHand = nullptr;
    tiplow::Sprite* faceTowel = nullptr;
    tiplow::Sprite* showerHead = nullptr;
    tiplow::ParticleSystem* showerSpray = nullptr;
    tiplow::ParticleSystem* dryerAir = nullptr;
    tiplow::ParticleSystem* oilSparkle = nullptr;
    tiplow::Sprite* toolPanel = nullptr;
    tiplow::Sprite* background = nullptr;
    std::array<tiplow::Sprite*, kPlaces> tools{};  // shelf places 1..12 at indices 0..11
    std::array<tiplow::Sprite*, kPlaces> toolShadows{};
    std::array<tiplow::Sprite*, kPlaces> bottleShadows{};
    std::array<std::int32_t, 3> selectedColour{};
    bool toolUsed = false;
    std::array<tiplow::Sprite*, kPlaces> bottleTint{};
    std::array<tiplow::Sprite*, kPlaces> bottleCover{};
    std::int32_t bubbleTag = kFirstBubbleTag;
    std::int32_t dropTag = kFirstDropTag;
    bool shampooOn = false, towelOn = false, showerOn = false, oilOn = false, scissorsOn = false,
         dryerOn = false, combOn = false, straightenerOn = false, curlerOn = false,
         softCurlerOn = false, trimmerOn = false, colourOn = false, razorOn = false;
    bool soundStart = true;
    tiplow::Sprite* probe = nullptr;
    tiplow::Sprite* nextButton = nullptr;
    tiplow::Sprite* prevButton = nullptr;
    std::int32_t page = 1;
    bool hintAllowed = true;
    tiplow::Sprite* hintHand = nullptr;

private:
    bool init();
    void buildSprites();
    void createStrands();
    void parkToolsInUse();
    void hideHintHand();
    void chooseLook(tiplow::Sprite* item);
    void turnPage(int delta);
    void showPage(int page, bool visible);
    void choosePageDefault();
    void pulse(tiplow::Sprite* button);
    [[nodiscard]] bool takesTap(const tiplow::Sprite* item, tiplow::Vec2 p) const;
    void choosePlace(int place);
    void chooseBottle(int bottle);
    void releaseTools();
    void endTouch(const tiplow::TouchSet& touches);
    void startFlutter();
    void dryerStep(tiplow::Vec2 p);
    void startToolSounds(int dispatchIndex);
    void turnAlongDrag(tiplow::Vec2 p);
    void razorCut(tiplow::Sprite* strand, tiplow::Vec2 p, float f);
    void restyle(tiplow::Vec2 p, const char* image, int type);
    void addDrop(tiplow::Sprite* strand);
    void setMood(const char* eyebrowsImage, const char* lipsImage);
    [[nodiscard]] float cutFactor(const tiplow::Sprite* strand, tiplow::Vec2 root, tiplow::Vec2 p) const;

    std::map<int, tiplow::Sprite*> liveBubbles_;
    std::map<int, tiplow::Sprite*> liveDrops_;
    tiplow::SoundEngine::EffectId toolLoopId_ = 0;  // the sound engine's id of the tool's loop; 0: none started
};
