// Name → address of the directly linked GL ES 2 functions the renderer uses.
#include "engine/render/gl/GLLinkedProcs.h"

#include <cstring>

#include "engine/render/gl/GLFunctions.h"

namespace tiplow {

void* linkedGLProc(const char* name) {
    if (!name) return nullptr;
#define TIPLOW_GL_LINKED(member, glName, type) \
    if (std::strcmp(name, #glName) == 0) return reinterpret_cast<void*>(&::glName);
    TIPLOW_GL_FUNCTIONS(TIPLOW_GL_LINKED)
    TIPLOW_GL_FRAMEBUFFER_FUNCTIONS(TIPLOW_GL_LINKED)
#undef TIPLOW_GL_LINKED
    return nullptr;
}

}  // namespace tiplow
