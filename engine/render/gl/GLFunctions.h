// The OpenGL ES 2 / WebGL 1 entry points the GL renderer calls, loaded through a caller's
// lookup function, so the renderer needs no window library and no GL loader of its own.
#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace tiplow {

// Looks up a GL entry point by name ("glDrawElements"); null when missing.
using GLProcLoader = void* (*)(const char* name);

// X-macro list of (member, gl name, pointer type): the one place that names what we use.
#define TIPLOW_GL_FUNCTIONS(X)                                              \
    X(activeTexture, glActiveTexture, PFNGLACTIVETEXTUREPROC)               \
    X(attachShader, glAttachShader, PFNGLATTACHSHADERPROC)                  \
    X(bindAttribLocation, glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC) \
    X(bindBuffer, glBindBuffer, PFNGLBINDBUFFERPROC)                        \
    X(bindTexture, glBindTexture, PFNGLBINDTEXTUREPROC)                     \
    X(blendFuncSeparate, glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)   \
    X(bufferData, glBufferData, PFNGLBUFFERDATAPROC)                        \
    X(clear, glClear, PFNGLCLEARPROC)                                       \
    X(clearColor, glClearColor, PFNGLCLEARCOLORPROC)                        \
    X(compileShader, glCompileShader, PFNGLCOMPILESHADERPROC)               \
    X(createProgram, glCreateProgram, PFNGLCREATEPROGRAMPROC)               \
    X(createShader, glCreateShader, PFNGLCREATESHADERPROC)                  \
    X(deleteBuffers, glDeleteBuffers, PFNGLDELETEBUFFERSPROC)               \
    X(deleteProgram, glDeleteProgram, PFNGLDELETEPROGRAMPROC)               \
    X(deleteShader, glDeleteShader, PFNGLDELETESHADERPROC)                  \
    X(deleteTextures, glDeleteTextures, PFNGLDELETETEXTURESPROC)            \
    X(disable, glDisable, PFNGLDISABLEPROC)                                 \
    X(drawElements, glDrawElements, PFNGLDRAWELEMENTSPROC)                  \
    X(enable, glEnable, PFNGLENABLEPROC)                                    \
    X(enableVertexAttribArray, glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(finish, glFinish, PFNGLFINISHPROC)                                    \
    X(genBuffers, glGenBuffers, PFNGLGENBUFFERSPROC)                        \
    X(genTextures, glGenTextures, PFNGLGENTEXTURESPROC)                     \
    X(getError, glGetError, PFNGLGETERRORPROC)                              \
    X(getIntegerv, glGetIntegerv, PFNGLGETINTEGERVPROC)                     \
    X(getProgramInfoLog, glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)   \
    X(getProgramiv, glGetProgramiv, PFNGLGETPROGRAMIVPROC)                  \
    X(getShaderInfoLog, glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)      \
    X(getShaderiv, glGetShaderiv, PFNGLGETSHADERIVPROC)                     \
    X(getString, glGetString, PFNGLGETSTRINGPROC)                           \
    X(getUniformLocation, glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) \
    X(linkProgram, glLinkProgram, PFNGLLINKPROGRAMPROC)                     \
    X(pixelStorei, glPixelStorei, PFNGLPIXELSTOREIPROC)                     \
    X(readPixels, glReadPixels, PFNGLREADPIXELSPROC)                        \
    X(scissor, glScissor, PFNGLSCISSORPROC)                                 \
    X(shaderSource, glShaderSource, PFNGLSHADERSOURCEPROC)                  \
    X(texImage2D, glTexImage2D, PFNGLTEXIMAGE2DPROC)                        \
    X(texParameteri, glTexParameteri, PFNGLTEXPARAMETERIPROC)               \
    X(texSubImage2D, glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)               \
    X(uniform1i, glUniform1i, PFNGLUNIFORM1IPROC)                           \
    X(uniform4f, glUniform4f, PFNGLUNIFORM4FPROC)                           \
    X(useProgram, glUseProgram, PFNGLUSEPROGRAMPROC)                        \
    X(vertexAttribPointer, glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) \
    X(viewport, glViewport, PFNGLVIEWPORTPROC)

// Framebuffer objects: core in GL ES 2 and WebGL, an extension to desktop GL 2.1 that a driver
// may lack. Only the still layer needs them, so a missing one only turns that off.
#define TIPLOW_GL_FRAMEBUFFER_FUNCTIONS(X)                                         \
    X(bindFramebuffer, glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                \
    X(checkFramebufferStatus, glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) \
    X(deleteFramebuffers, glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)       \
    X(framebufferTexture2D, glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
    X(genFramebuffers, glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)

struct GLFunctions {
#define TIPLOW_GL_MEMBER(member, name, type) type member = nullptr;
    TIPLOW_GL_FUNCTIONS(TIPLOW_GL_MEMBER)
    TIPLOW_GL_FRAMEBUFFER_FUNCTIONS(TIPLOW_GL_MEMBER)
#undef TIPLOW_GL_MEMBER

    [[nodiscard]] bool hasFramebuffers() const {
        return bindFramebuffer && checkFramebufferStatus && deleteFramebuffers && framebufferTexture2D && genFramebuffers;
    }

    // Fills every entry; false with the first missing name in `missing`.
    bool load(GLProcLoader loader, std::string& missing);
};

}  // namespace tiplow
