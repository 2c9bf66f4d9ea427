// The desktop's camera and look-book: installed above the activities, photos kept in looks/
// beside the settings file, the folder opened in the file manager for the parent.
#include <SDL.h>

#include <filesystem>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/overlay/HostOverlay.h"
#include "engine/platform/HostOverlayScenes.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/storage/file/FileSettings.h"

namespace tiplow::sdl {

// Builds the overlay with hooks back into this platform, feeds it touches and tells it how large a
// millimetre is on screen. Input goes from pollInput through routeThroughOverlay, which leaves the
// dispatcher only what the overlay hands back. The hooks capture this and use the renderer, so the
// overlay must go before either does. The frame and surface sizes have to be known before
// installation, since they are passed on at its end.
void SdlPlatform::installOverlay() {
    const std::string settings =
        options_.launch.settingsFile.empty() ? FileSettings::defaultPath() : options_.launch.settingsFile;
    const std::filesystem::path parent = std::filesystem::path(settings).parent_path();
    // A settings path without a folder, such as "my.settings", has an empty parent and gives
    // "./looks".
    const std::string folder = ((parent.empty() ? std::filesystem::path(".") : parent) / "looks").string();
    HostOverlayHooks hooks;
    hooks.pauseScene = [this] {
        // Touches are cancelled before the application is told, so no finger stays down in a
        // paused scene.
        if (dispatcher_) dispatcher_->cancelAllTouches();
        if (app_) app_->applicationDidEnterBackground();
    };
    hooks.resumeScene = [this] {
        if (app_) app_->applicationWillEnterForeground();
    };
    hooks.readFrame = [this](int& w, int& h, std::vector<std::uint8_t>& rgba) {
        rgba = renderer_->readPixels();
        w = renderer_->frameWidth();
        h = renderer_->frameHeight();
        return !rgba.empty();
    };
    hooks.openFolder = [](const std::string& path) {
        std::error_code ec;
        // The error-code form of absolute is used so that a path problem does not throw out of the
        // hook.
        const std::string url = "file://" + std::filesystem::absolute(path, ec).string();
        if (SDL_OpenURL(url.c_str()) != 0) logf("look-book: cannot open %s (%s)", url.c_str(), SDL_GetError());
    };
    overlay_ = std::make_unique<HostOverlay>(hostOverlayScenes(), hostOverlayPhotoHides(), folder, std::move(hooks));
    overlay_->setFrame({float(frameW_), float(frameH_)}, pixelsPerMm());
}

// Each list is replaced by the overlay's answer, in the order the dispatcher later receives them.
void SdlPlatform::routeThroughOverlay() {
    began_ = overlay_->touches(HostOverlay::Phase::Began, began_);
    moved_ = overlay_->touches(HostOverlay::Phase::Moved, moved_);
    ended_ = overlay_->touches(HostOverlay::Phase::Ended, ended_);
}

float SdlPlatform::pixelsPerMm() const {
    // Drawable pixels per millimetre of the display the window is on; 96 dpi when unknown.
    float dpi = 96;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (float ddpi = 0; SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        dpi = ddpi;
    int ww = 1, wh = 1;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    // Turns window units into drawable pixels: a window 800 units wide with a 1600-pixel surface
    // gives 2, so 96 dpi becomes 192 / 25.4, about 7.6 pixels a millimetre.
    const float hiDpi = float(surfaceW_) / float(ww > 0 ? ww : 1);
    return dpi * hiDpi / 25.4f;
}

}  // namespace tiplow::sdl
