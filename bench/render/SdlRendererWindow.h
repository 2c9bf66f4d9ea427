// A hidden window with SDL's own 2D renderer, the baseline the GL renderer is measured against.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace tiplow::bench {

// Brings up SDL video, a hidden window and an accelerated renderer in the constructor, and
// releases them in the destructor. Failure throws nothing: renderer() is then null and why() holds
// SDL's message. Check renderer() before calling label(), which queries it.
class SdlRendererWindow {
public:
    SdlRendererWindow(int w, int h) {
        // The final 0 means no overwrite, so a driver already set in the environment wins.
        SDL_setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11" : "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why_ = SDL_GetError();
            return;
        }
        video_ = true;
        window_ = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        // Covers a failed window too, since that leaves renderer_ null.
        if (!renderer_) why_ = SDL_GetError();
    }
    ~SdlRendererWindow() {
        // Reverse order of creation: the renderer draws into the window.
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SdlRendererWindow(const SdlRendererWindow&) = delete;
    SdlRendererWindow& operator=(const SdlRendererWindow&) = delete;

    [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
    [[nodiscard]] const std::string& why() const { return why_; }
    // "SDL_Renderer <backend>", for the benchmark's label.
    [[nodiscard]] std::string label() const {
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info);
        return std::string("SDL_Renderer ") + info.name;
    }

private:
    // Set only after init succeeds, so the destructor's quit always matches one init.
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string why_;
};

}  // namespace tiplow::bench
