// The GL back end's shader texts, one file each under engine/render/shaders/, built into the
// program (the build generates their definitions from the files: shaders/Embed.cmake). Each
// text is what follows the version line (and the variant's defines), which the back end puts
// in front: the same texts serve OpenGL 3.3 core and OpenGL ES 3.0.
#pragma once

namespace gh::detail::shaders {

extern const char* const kSkinning;       // skinning.glsl: Skin(), after SKINNED / MAX_BONES
extern const char* const kLitVertex;      // lit.vert
extern const char* const kLitFragment;    // lit.frag
extern const char* const kShadowVertex;   // shadow.vert
extern const char* const kShadowFragment; // shadow.frag
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;

} // namespace gh::detail::shaders
