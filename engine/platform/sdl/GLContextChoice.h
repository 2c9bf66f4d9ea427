// Which GL context the desktop asks SDL for: GL ES 2 where the GL is a GPU's, desktop GL 2.1
// where it is a software rasteriser (Mesa's llvmpipe draws the same frames 7-20 % faster
// through its desktop front end, and only there takes the BGRA textures the renderer then sends
// through its fast path for rectangles at less than half the cost a pixel), either one when
// forced.
#pragma once

#include <SDL.h>

#include <string>

namespace tiplow::sdlgl {

enum class Flavour { Es2, Gl21 };

// True for the renderer strings of the CPU rasterisers we know of.
inline bool isSoftwareRasteriser(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

// Sets SDL's attributes for the next context of `flavour`.
inline void requestContext(Flavour flavour) {
    SDL_GL_ResetAttributes();
    const bool es = flavour == Flavour::Es2;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

// GL_RENDERER of the context current on this thread ("" when none).
inline std::string currentRenderer() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = getString ? getString(kRenderer) : nullptr;
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Whether the GL behind an ES 2 context is a software rasteriser, asked of a hidden window so
// the real window opens only once, with the context it keeps. Needs SDL's video started.
inline bool probeSoftware() {
    requestContext(Flavour::Es2);
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    bool software = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        software = isSoftwareRasteriser(currentRenderer());
        SDL_GL_MakeCurrent(probe, nullptr);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return software;
}

inline const char* name(Flavour f) { return f == Flavour::Es2 ? "OpenGL ES 2" : "OpenGL 2.1"; }

}  // namespace tiplow::sdlgl
