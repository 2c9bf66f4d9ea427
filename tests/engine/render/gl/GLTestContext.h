// A hidden SDL window with a GL ES 2 (else GL 2.1) context for GL tests and benchmarks; tries
// SDL's offscreen driver first, so no X server is needed.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace tiplow::test {

class GLTestContext {
public:
    GLTestContext(int w, int h) {
        for (const char* driver : {"offscreen", ""}) {
            if (*driver) SDL_setenv("SDL_VIDEODRIVER", driver, 1);
            else if (!std::getenv("DISPLAY")) break;
            else SDL_setenv("SDL_VIDEODRIVER", "x11", 1);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                why_ += std::string(SDL_GetError()) + "; ";
                continue;
            }
            for (bool es : {true, false}) {
                SDL_GL_ResetAttributes();
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                    es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 1);
                window_ = SDL_CreateWindow("gl test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
                if (window_) context_ = SDL_GL_CreateContext(window_);
                if (context_) return;
                why_ += std::string(SDL_GetError()) + "; ";
                if (window_) SDL_DestroyWindow(window_);
                window_ = nullptr;
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    ~GLTestContext() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    [[nodiscard]] bool ok() const { return context_ != nullptr; }
    // Why no context could be made (for the skip message).
    [[nodiscard]] const std::string& why() const { return why_; }
    static void* proc(const char* name) { return SDL_GL_GetProcAddress(name); }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string why_;
};

}  // namespace tiplow::test
