// The shaders' version line: GLSL 3.30 core on the desktop, GLSL ES 3.00 in the browser
// (WebGL 2). The shaders are written in the language both share, with precision qualifiers.
#pragma once

namespace gh {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslVersionLine = "#version 300 es\n";
inline constexpr bool kGlEs = true;
#else
inline constexpr const char* kGlslVersionLine = "#version 330 core\n";
inline constexpr bool kGlEs = false;
#endif

} // namespace gh
