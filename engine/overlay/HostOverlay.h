// The host's camera and look-book, drawn by the platform above the running scene: the scene
// never sees them, and every touch that does not begin on them reaches it as before.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"
#include "engine/overlay/LookBook.h"

namespace tiplow {

class Node;
class Renderer;

// What the overlay asks of the platform that installs it.
struct HostOverlayHooks {
    // The scene stops and goes on exactly as when the app leaves the screen and comes back.
    std::function<void()> pauseScene;
    std::function<void()> resumeScene;
    // The last drawn frame of the scene alone (no overlay), RGBA top row first; false if the
    // target cannot read it back.
    std::function<bool(int& width, int& height, std::vector<std::uint8_t>& rgba)> readFrame;
    // Shows the book's folder to the parent (desktop: the file manager).
    std::function<void(const std::string& folder)> openFolder;
};

class HostOverlay {
public:
    using TouchPoints = std::vector<std::pair<int, Vec2>>;  // finger id, frame pixels (y down)
    enum class Phase { Began, Moved, Ended, Cancelled };

    // Design points of the 768 x 1024 canvas; the buttons mirror the game's gear at (64, 960).
    static constexpr float kDesignW = 768, kDesignH = 1024;
    static constexpr float kButtonSize = 100;   // smallest side, at a tablet's scale
    static constexpr float kMinButtonMm = 15;   // on a phone the buttons grow to this
    static constexpr float kHoldSeconds = 3;    // the parental gate's hold
    static constexpr float kFlashSeconds = 0.3f;
    static constexpr float kFlightSeconds = 0.6f;
    static constexpr int kPhotoLongSide = 512;  // photos are kept at most this big

    // `scenes`: class names of the scene layers that show the camera (the activities);
    // `hiddenInPhotos`: classes of the scene's nodes that photos leave out (the game's menu,
    // which is the host's gear to the child). `folder`: where the photos are kept.
    HostOverlay(std::vector<std::string> scenes, std::vector<std::string> hiddenInPhotos, std::string folder,
                HostOverlayHooks hooks);
    // The same, with the photos in `store` (the browser's page storage).
    HostOverlay(std::vector<std::string> scenes, std::vector<std::string> hiddenInPhotos,
                std::unique_ptr<LookStore> store, HostOverlayHooks hooks);

    // The new running scene's main layer class.
    void sceneStarted(const std::string& layerClass);
    // The frame in pixels and its density (pixels per millimetre) choose the buttons' size.
    void setFrame(Size framePixels, float pixelsPerMm);

    // Takes the touches that are the overlay's and returns the rest for the scene, unchanged.
    [[nodiscard]] TouchPoints touches(Phase phase, const TouchPoints& points);
    // The back key closes the open book; true when it was taken.
    bool backKey();

    // One frame of the overlay's own clock (it runs while the scene is paused). A photo the
    // store could not keep after all leaves the book here, with the refused sound.
    void update(float dt);
    // The frame that captures: prepareCapture() before the scene is drawn (the nodes photos
    // leave out are hidden for this one frame, under the flash), captureFrame() after the scene
    // and before the overlay (the one read-back; the nodes show again).
    [[nodiscard]] bool wantsCapture() const { return captureWaiting_; }
    void prepareCapture();
    void captureFrame();
    // After the frame is shown: encodes and keeps the captured photo.
    [[nodiscard]] bool wantsAfterFrame() const { return encodeWaiting_; }
    void afterFrame();
    // Draws above the scene, in window points.
    void draw(Renderer& renderer, Size window, int frameW, int frameH);
    // One whole frame of the running scene with the overlay above, for a platform whose
    // renderer clears at each begin: on the frame a photo waits for, the scene is drawn once
    // alone for the read-back (hooks.readFrame reads the renderer) and then again under the
    // overlay, so the picture shown never lacks the gear.
    void drawFrame(Renderer& renderer);
    // The running scene and the overlay above it in one pass (no capture).
    void drawSceneAndOverlay(Renderer& renderer);

    // What a press on the camera or the book does (the runner's commands use them too).
    void pressCamera();
    void openBook();
    void closeBook();

    [[nodiscard]] bool isShown() const { return shown_; }
    [[nodiscard]] bool isBookOpen() const { return bookOpen_; }
    [[nodiscard]] const LookBook& book() const { return book_; }
    LookBook& book() { return book_; }
    [[nodiscard]] float buttonSize() const { return buttonSize_; }
    // The book's cards decoded now (only those that show, and a neighbour on each side).
    [[nodiscard]] std::size_t decodedCards() const { return cards_.size(); }
    // Centres of the buttons in design points.
    [[nodiscard]] Vec2 cameraCentre() const;
    [[nodiscard]] Vec2 bookCentre() const;
    [[nodiscard]] Vec2 closeCentre() const;  // the book's corner: no panel lies under the book
    [[nodiscard]] Vec2 saveCentre() const;
    [[nodiscard]] Vec2 deleteCentre() const;
    [[nodiscard]] float flashAlpha() const;
    // The parental gate: 0 closed, 1 holding, 2 dots shown.
    [[nodiscard]] int gateStage() const { return int(gate_.stage); }
    [[nodiscard]] Vec2 gateDot(int i) const { return gate_.dots[i]; }
    [[nodiscard]] Vec2 gateHoldCentre() const { return {kDesignW / 2, kDesignH / 2}; }

private:
    enum class Owner { Camera, Book, BookView };
    enum class GateStage { Closed, Holding, Dots };
    enum class GateAction { Save, Delete };
    struct Gate {
        GateStage stage = GateStage::Closed;
        GateAction action = GateAction::Save;
        float held = 0;      // seconds the hold is held down
        bool holding = false;
        Vec2 dots[2];
        int next = 0;        // the dot to tap next
        float clock = 0;     // drives the dots' shown order
    };
    struct Finger {
        Owner owner;
        Vec2 start, last;    // design points
        bool moved = false;
    };

    [[nodiscard]] Vec2 toDesign(Vec2 framePoint) const;
    [[nodiscard]] bool hits(Vec2 design, Vec2 centre, float size) const;
    void bookTouch(Phase phase, Finger& finger, Vec2 p);
    void gateTouch(Phase phase, Vec2 p);
    void openGate(GateAction action);
    void runGateAction();
    void emit(const char* ev, int count) const;
    void playSound(const char* file) const;
    [[nodiscard]] RefPtr<Texture> photoTexture(std::size_t index);
    void prepareCards();
    [[nodiscard]] float cardWidth() const;

    std::vector<std::string> scenes_;
    std::vector<std::string> hiddenInPhotos_;
    std::vector<RefPtr<Node>> hidden_;  // hidden for the capturing frame only
    HostOverlayHooks hooks_;
    LookBook book_;
    bool shown_ = false;
    bool bookOpen_ = false;
    float buttonSize_ = kButtonSize;
    float flash_ = 0;          // seconds since the flash began (>= kFlashSeconds: none)
    float flight_ = kFlightSeconds;
    bool captureWaiting_ = false;
    bool encodeWaiting_ = false;
    int capturedW_ = 0, capturedH_ = 0;
    std::vector<std::uint8_t> captured_;
    RefPtr<Texture> flying_;
    std::map<int, Finger> fingers_;
    float scroll_ = 0;         // design points the cards are dragged left
    int large_ = -1;           // the card shown large (index newest first), -1: none
    Gate gate_;
    // The gate draws its dots from a source of its own: the game's random sequence must not
    // depend on whether a parent opened the gate.
    Random gateRandom_;
    double clock_ = 0;         // seconds of frames seen; reseeds the gate (real frames jitter)
    RefPtr<Texture> white_;
    std::map<std::uint64_t, RefPtr<Texture>> cards_;  // the decoded cards, by photo number
};

}  // namespace tiplow
