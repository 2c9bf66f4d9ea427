// A GL lookup for builds that link the GL ES 2 library directly (the web build's WebGL):
// returns the address of the linked function for each name the renderer uses.
#pragma once

namespace tiplow {

// Null for a name the renderer does not use.
void* linkedGLProc(const char* name);

}  // namespace tiplow
