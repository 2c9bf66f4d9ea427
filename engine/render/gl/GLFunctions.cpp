// Fills the GL entry-point table through the platform's lookup function.
#include "engine/render/gl/GLFunctions.h"

namespace tiplow {

bool GLFunctions::load(GLProcLoader loader, std::string& missing) {
    missing.clear();
    if (!loader) {
        missing = "(no GL lookup function)";
        return false;
    }
// A null entry does not stop the loading: later entries are still looked up, and the empty() test
// keeps the first missing name from being overwritten.
#define TIPLOW_GL_LOAD(member, name, type)                       \
    member = reinterpret_cast<type>(loader(#name));              \
    if (!member && missing.empty()) missing = #name;
    // Only this list can fail the load; the framebuffer lookups after it leave `missing` alone, so
    // true may come back while hasFramebuffers() is false.
    TIPLOW_GL_FUNCTIONS(TIPLOW_GL_LOAD)
#undef TIPLOW_GL_LOAD
#define TIPLOW_GL_LOAD_OPTIONAL(member, name, type) member = reinterpret_cast<type>(loader(#name));
    TIPLOW_GL_FRAMEBUFFER_FUNCTIONS(TIPLOW_GL_LOAD_OPTIONAL)
#undef TIPLOW_GL_LOAD_OPTIONAL
    return missing.empty();
}

}  // namespace tiplow
