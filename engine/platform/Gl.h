// The OpenGL functions: through libepoxy on the desktop (OpenGL 3.3 core), WebGL 2's
// OpenGL ES 3.0 in the browser. Every GL call of the engine includes this header.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include "engine/platform/GlslVersion.h"

namespace gh {
// WebGL 2 leaves out texture swizzles: a one-channel texture cannot be read as white and alpha.
#ifdef __EMSCRIPTEN__
inline constexpr bool kGlTextureSwizzle = false;
#else
inline constexpr bool kGlTextureSwizzle = true;
#endif
} // namespace gh
