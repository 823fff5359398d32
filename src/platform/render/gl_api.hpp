#pragma once
// The GL entry points for the few files of platform/render and platform/ui that call GL. A desktop build
// loads them through libepoxy, which serves desktop GL and GLES contexts alike; a build configured with
// WOBBLE_GLES3_ONLY compiles against the OpenGL ES 3.0 headers alone, as a phone build does, so that a call
// or constant outside ES 3.0 fails to compile here rather than on a device.
#if defined(WOBBLE_GLES3_ONLY)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
