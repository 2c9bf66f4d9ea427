// The director: the running scene and its replacement, the window (design resolution) and
// the frame it is stretched onto, pause and resume, and one frame of the main loop.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace tiplow {

class Renderer;
class Scene;

class Director {
public:
    // Starts the first scene (or replaces at once when none is running yet).
    void runWithScene(Scene* scene);
    // The replacement takes effect at the end of the current frame's update, before drawing;
    // from this call on, nothing of the outgoing scene fires again. The old scene and all its
    // nodes, actions and timers are released then.
    void replaceScene(Scene* scene);
    [[nodiscard]] Scene* getRunningScene() const { return running_.get(); }
    [[nodiscard]] bool isSceneChangePending() const { return bool(pending_); }
    // Releases the running scene (shutting down).
    void end();

    // Exact fit: the window is the last design size set; the frame is stretched onto it on
    // both axes whatever its aspect.
    void setDesignResolutionSize(float width, float height);
    [[nodiscard]] Size getWinSize() const { return window_; }
    [[nodiscard]] Size getVisibleSize() const { return window_; }
    void setFrameSize(Size frame);
    [[nodiscard]] Size getFrameSize() const { return frame_; }
    // Frame pixels (y down) ↔ window points (y up).
    [[nodiscard]] Vec2 frameToWindow(Vec2 framePoint) const;
    [[nodiscard]] Vec2 windowToFrame(Vec2 windowPoint) const;

    // While paused nothing updates; the first frame after resuming advances by 0.
    void pause();
    void resume();
    [[nodiscard]] bool isPaused() const { return paused_; }

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    [[nodiscard]] double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    [[nodiscard]] bool isDisplayStats() const { return displayStats_; }

    // One frame: drains the main-thread queue, advances actions then timers, then applies a
    // pending scene change. `dt` is the frame's time in seconds.
    void mainLoop(float dt);
    // Draws the running scene.
    void drawScene(Renderer& renderer);

    [[nodiscard]] double getTotalTime() const { return totalTime_; }
    [[nodiscard]] std::uint64_t getFrameCount() const { return frames_; }

    // Told whenever a new scene starts running (the headless runner reports it).
    void setSceneListener(std::function<void(Scene*)> listener) { sceneListener_ = std::move(listener); }

private:
    void applyPendingScene();
    void sceneStarted();

    RefPtr<Scene> running_;
    RefPtr<Scene> pending_;
    Size window_{768, 1024};
    Size frame_{768, 1024};
    bool paused_ = false;
    bool resumedSinceLastFrame_ = false;
    double interval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    double totalTime_ = 0;
    std::uint64_t frames_ = 0;
    std::function<void(Scene*)> sceneListener_;
};

}  // namespace tiplow
