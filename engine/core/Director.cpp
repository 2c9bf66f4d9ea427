// The director: running scene, window, pause and one frame of the main loop.
#include "engine/core/Director.h"

#include <nlohmann/json.hpp>

#include "engine/core/ActionManager.h"
#include "engine/core/DrawContext.h"
#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"

namespace tiplow {

// Owns the running scene and drives each frame. A replacement waits in pending_ while actions and
// timers finish their update, then mainLoop() swaps it in, so a scene is not destroyed by the
// call-back that replaces it. drawScene() is separate and draws whichever scene is then running.
// Window and frame sizes are kept at positive values because the point conversions divide by them.
void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    running_ = scene;
    running_->onEnter();
    sceneStarted();
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == running_.get()) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // Stop the outgoing scene now: its timers, actions and touch handlers are paused until
    // it is released at the end of the frame.
    if (!pending_ && running_->isRunning()) running_->onExit();
    // A second call in the same frame overwrites the first choice; the pending_ test above keeps
    // onExit() from running twice.
    pending_ = scene;
}

void Director::applyPendingScene() {
    if (!pending_) return;
    RefPtr<Scene> old = running_;
    running_ = pending_;
    // Cleared before onEnter(), so a replacement requested by the entering scene stays pending for
    // the next frame.
    pending_ = nullptr;
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
        // Drops this reference before the new scene enters.
        old = nullptr;
    }
    running_->onEnter();
    sceneStarted();
}

void Director::sceneStarted() {
    if (sceneListener_) sceneListener_(running_.get());
}

void Director::end() {
    // A scene still waiting is dropped without ever being entered.
    pending_ = nullptr;
    if (running_) {
        if (running_->isRunning()) running_->onExit();
        running_->cleanup();
        running_ = nullptr;
    }
}

void Director::setDesignResolutionSize(float width, float height) {
    window_ = {width > 0 ? width : 1, height > 0 ? height : 1};
    if (EventSink* events = Engine::get().events())
        events->emit({{"ev", "design_size"}, {"w", window_.width}, {"h", window_.height}});
}

void Director::setFrameSize(Size frame) {
    // A minimised or tiny window must never divide by zero.
    frame_ = {frame.width >= 1 ? frame.width : 1, frame.height >= 1 ? frame.height : 1};
}

Vec2 Director::frameToWindow(Vec2 p) const {
    // The y axis flips. With a 768x1024 window and a 1536x2048 frame, pixel (384, 512) maps to
    // (192, 768).
    return {p.x * window_.width / frame_.width, (frame_.height - p.y) * window_.height / frame_.height};
}

Vec2 Director::windowToFrame(Vec2 p) const {
    return {p.x * frame_.width / window_.width, frame_.height - p.y * frame_.height / window_.height};
}

void Director::pause() { paused_ = true; }

void Director::resume() {
    // Without a preceding pause there is no gap to hide, so the next frame keeps its full dt.
    if (!paused_) return;
    paused_ = false;
    resumedSinceLastFrame_ = true;
}

void Director::mainLoop(float dt) {
    Engine& engine = Engine::get();
    ++frames_;
    totalTime_ += dt;
    engine.mainThread().drain();
    // Frame count, total time and queued main-thread work go on while paused, so a queued call can
    // resume within this frame. A pending scene waits.
    if (paused_) return;
    const float step = resumedSinceLastFrame_ ? 0.0f : dt;
    resumedSinceLastFrame_ = false;
    engine.actions().update(step);
    engine.scheduler().update(step);
    applyPendingScene();
}

void Director::drawScene(Renderer& renderer) {
    // begin() and end() run even with no scene.
    renderer.begin(window_, int(frame_.width), int(frame_.height));
    if (running_) {
        DrawContext ctx(renderer, window_);
        running_->visit(ctx, AffineTransform::identity());
    }
    renderer.end();
}

}  // namespace tiplow
