#pragma once
// GL helpers shared by the renderer's backend and the UI's GL side. Internal to platform/render and
// platform/ui; every call needs a current GL context.
#include <string>

namespace wobble::gl {

// The first lines of every shader, so that one source serves both kinds of context: "#version 330 core", or
// "#version 300 es" with high precision for floats, ints and samplers (UI clip rectangles and the shadow
// lookups are in pixels and depths that a phone's medium precision would round).
const char* ShaderPrelude(bool gles);
// Whether the current context is OpenGL ES (always, in a build against the ES 3 headers).
bool CurrentContextIsGles();

// Compiles the two stages (complete sources, version line included) and links them. On failure nothing is
// left behind and the result is 0, after one log line: "<owner>: shader <name> (vertex) did not compile:
// ..." or "<owner>: program <name> did not link: ...", with GL's own message on that line.
unsigned MakeProgram(const char* owner, const char* name, const std::string& vertex,
                     const std::string& fragment);

}  // namespace wobble::gl
