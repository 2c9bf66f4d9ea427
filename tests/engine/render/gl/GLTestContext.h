// A hidden SDL window with a GL ES 2 (else GL 2.1) context for GL tests and benchmarks, or the
// context the desktop game would pick; tries SDL's offscreen driver first, so no X server is
// needed.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/platform/sdl/GLContextChoice.h"

namespace tiplow::test {

// The constructor does all the work. It leaves window_ and context_ either both set or both null,
// and ok() tells which, so a test asks ok() before it touches GL. SDL's video subsystem stays up
// for as long as an object with a context lives.
class GLTestContext {
public:
    enum class Choice { EsFirst, LikeTheGame, Es2, Gl21 };

    GLTestContext(int w, int h, Choice choice = Choice::EsFirst) {
        // The empty name stands for x11, tried only when offscreen gave no context and DISPLAY is
        // set.
        for (const char* driver : {"offscreen", ""}) {
            if (*driver) SDL_setenv("SDL_VIDEODRIVER", driver, 1);
            else if (!std::getenv("DISPLAY")) break;
            else SDL_setenv("SDL_VIDEODRIVER", "x11", 1);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                why_ += std::string(SDL_GetError()) + "; ";
                continue;
            }
            const bool desktopFirst =
                choice == Choice::Gl21 || (choice == Choice::LikeTheGame && sdlgl::probeSoftware());
            // With desktopFirst false this runs {true, false}, ES 2 and then GL 2.1; with it true
            // the order turns round. Es2 and Gl21 skip the other flavour instead of falling back
            // to it.
            for (bool es : {!desktopFirst, desktopFirst}) {
                if ((es && choice == Choice::Gl21) || (!es && choice == Choice::Es2)) continue;
                // SDL reads the GL attributes when a window is created, so the flavour is
                // requested first and each try gets a new window.
                sdlgl::requestContext(es ? sdlgl::Flavour::Es2 : sdlgl::Flavour::Gl21);
                window_ = SDL_CreateWindow("gl test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
                if (window_) context_ = SDL_GL_CreateContext(window_);
                if (context_) {
                    flavour_ = es ? sdlgl::Flavour::Es2 : sdlgl::Flavour::Gl21;
                    return;
                }
                why_ += std::string(SDL_GetError()) + "; ";
                if (window_) SDL_DestroyWindow(window_);
                window_ = nullptr;
            }
            // SDL picks its driver at initialisation, so the subsystem must go down before the
            // next name can count.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    ~GLTestContext() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        // A constructor that failed has already quit the subsystem, so only a held window or
        // context calls for it here.
        if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    [[nodiscard]] bool ok() const { return context_ != nullptr; }
    // Why no context could be made (for the skip message).
    [[nodiscard]] const std::string& why() const { return why_; }
    static void* proc(const char* name) { return SDL_GL_GetProcAddress(name); }
    [[nodiscard]] sdlgl::Flavour flavour() const { return flavour_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string why_;
    sdlgl::Flavour flavour_ = sdlgl::Flavour::Es2;
};

}  // namespace tiplow::test
