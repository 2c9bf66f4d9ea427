// The browser's camera and look-book: installed above the activities, photos kept in the page's
// IndexedDB (WebOverlay.js), the capturing frame read back once and the photo handed to the
// browser to encode after the frame, the share sheet or downloads for the parent.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/overlay/HostOverlay.h"
#include "engine/overlay/LookStore.h"
#include "engine/platform/HostOverlayScenes.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/render/gl/GLRenderer.h"

// WebOverlay.js.
extern "C" {
void tiplowLooksOpen();
int tiplowLooksList(std::uint32_t* out, int max);
int tiplowLooksSize(std::uint32_t handle);
int tiplowLooksCopy(std::uint32_t handle, std::uint8_t* out, int capacity);
std::uint32_t tiplowLooksWrite(std::uint32_t handle, int width, int height, const std::uint8_t* rgba);
void tiplowLooksRemove(std::uint32_t handle);
int tiplowLooksRemoveAll();
int tiplowLooksTakeLost(std::uint32_t* out, int max);
int tiplowLooksTakeChanged();
void tiplowLooksSave();
}

namespace {

// A touch screen's CSS pixel is about 1/160 inch (phones, tablets); a mouse's screen's, 1/96.
EM_JS(double, tiplowCssPixelsPerInch, (), {
    return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 160 : 96;
});

// Marks for the camera's benchmark (bench/web/camera.mjs): cheap, and only on a photo's frames.
EM_JS(void, tiplowPerformanceMark, (const char* name), {
    if (window.performance && performance.mark) performance.mark(UTF8ToString(name));
});

// The page's storage as the book's store; handles are the page's (shared by its windows).
class PageLookStore : public tiplow::LookStore {
public:
    PageLookStore() { tiplowLooksOpen(); }

    std::vector<std::uint64_t> list() override {
        std::vector<std::uint32_t> handles(64);
        int n = tiplowLooksList(handles.data(), int(handles.size()));
        if (n > int(handles.size())) {
            handles.resize(std::size_t(n));
            n = tiplowLooksList(handles.data(), n);
        }
        return {handles.begin(), handles.begin() + std::min<std::ptrdiff_t>(n, std::ptrdiff_t(handles.size()))};
    }

    bool read(std::uint64_t number, std::vector<std::uint8_t>& png) override {
        const int size = tiplowLooksSize(std::uint32_t(number));
        if (size <= 0) return false;
        png.resize(std::size_t(size));
        return tiplowLooksCopy(std::uint32_t(number), png.data(), size) == size;
    }

    bool write(std::uint64_t& number, int width, int height, const std::vector<std::uint8_t>& rgba) override {
        const std::uint32_t handle = tiplowLooksWrite(std::uint32_t(number), width, height, rgba.data());
        if (handle == 0) {
            tiplow::log("look-book: this browser keeps no photos (no IndexedDB)");
            return false;
        }
        number = handle;
        return true;
    }

    bool landed(std::uint64_t number) override { return tiplowLooksSize(std::uint32_t(number)) >= 0; }
    void remove(std::uint64_t number) override { tiplowLooksRemove(std::uint32_t(number)); }
    bool removeAll() override { return tiplowLooksRemoveAll() != 0; }

    std::vector<std::uint64_t> takeLost() override {
        std::uint32_t lost[16];
        std::vector<std::uint64_t> out;
        for (int n; (n = tiplowLooksTakeLost(lost, 16)) > 0;) out.insert(out.end(), lost, lost + n);
        return out;
    }
    bool takeChanged() override { return tiplowLooksTakeChanged() != 0; }
};

}  // namespace

namespace tiplow::web {

void WebPlatform::installOverlay() {
    HostOverlayHooks hooks;
    hooks.pauseScene = [this] {
        if (dispatcher_) dispatcher_->cancelAllTouches();
        if (app_) app_->applicationDidEnterBackground();
    };
    hooks.resumeScene = [this] {
        if (app_ && !hidden_) app_->applicationWillEnterForeground();
    };
    hooks.readFrame = [this](int& w, int& h, std::vector<std::uint8_t>& rgba) {
        if (!renderer_) return false;
        rgba = renderer_->readPixels();
        w = renderer_->frameWidth();
        h = renderer_->frameHeight();
        return !rgba.empty();
    };
    hooks.openFolder = [](const std::string&) { tiplowLooksSave(); };
    overlay_ = std::make_unique<HostOverlay>(hostOverlayScenes(), hostOverlayPhotoHides(),
                                             std::make_unique<PageLookStore>(), std::move(hooks));
    overlay_->setFrame({float(frameW_), float(frameH_)}, pixelsPerMm());
}

float WebPlatform::pixelsPerMm() const {
    return float(tiplowCssPixelsPerInch() / 25.4 * (double(frameW_) / cssW_));
}

WebPlatform::TouchPoints WebPlatform::routeThroughOverlay(Phase phase, const TouchPoints& points) {
    static constexpr HostOverlay::Phase kPhases[] = {HostOverlay::Phase::Began, HostOverlay::Phase::Moved,
                                                     HostOverlay::Phase::Ended, HostOverlay::Phase::Cancelled};
    return overlay_->touches(kPhases[int(phase)], points);
}

void WebPlatform::drawWithOverlay() {
    if (overlay_->wantsCapture() && !flashShown_) {
        // The frame after the touch only shows the flash, at a plain frame's cost; the read-back,
        // which waits for the GPU, comes on the next one, under the flash already on the screen.
        flashShown_ = true;
        overlay_->drawSceneAndOverlay(*renderer_);
        tiplowPerformanceMark("tiplow-flash-frame-end");
        return;
    }
    const bool capturing = overlay_->wantsCapture();
    flashShown_ = false;
    if (capturing) tiplowPerformanceMark("tiplow-capture-frame-start");
    overlay_->drawFrame(*renderer_);
    if (capturing) tiplowPerformanceMark("tiplow-capture-frame-end");
    if (!overlay_->wantsAfterFrame() || afterFrameQueued_) return;
    // In a task of its own once this frame is on its way to the screen: no frame waits for it.
    afterFrameQueued_ = true;
    emscripten_async_call(
        [](void* user) {
            auto* self = static_cast<WebPlatform*>(user);
            self->afterFrameQueued_ = false;
            if (!self->overlay_) return;
            tiplowPerformanceMark("tiplow-photo-start");
            self->overlay_->afterFrame();
            tiplowPerformanceMark("tiplow-photo-end");
        },
        this, 0);
}

nlohmann::json WebPlatform::overlayState() const {
    // Where the overlay's buttons and the gate's dots are now, in design points: the page's
    // tests press them as a finger would.
    auto point = [](Vec2 p) { return nlohmann::json::array({p.x, p.y}); };
    return {{"shown", overlay_->isShown()},
            {"book_open", overlay_->isBookOpen()},
            {"count", overlay_->book().count()},
            {"size", overlay_->buttonSize()},
            {"camera", point(overlay_->cameraCentre())},
            {"book", point(overlay_->bookCentre())},
            {"close", point(overlay_->closeCentre())},
            {"save", point(overlay_->saveCentre())},
            {"delete", point(overlay_->deleteCentre())},
            {"gate", overlay_->gateStage()},
            {"hold", point(overlay_->gateHoldCentre())},
            {"dots", nlohmann::json::array({point(overlay_->gateDot(0)), point(overlay_->gateDot(1))})}};
}

}  // namespace tiplow::web
