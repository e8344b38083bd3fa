// The lit vertex shader; the version line and SKINNED / MAX_BONES / LIGHTMAPPED /
// SHADOWED come first, then skinning.glsl.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
#if LIGHTMAPPED
layout(location = 5) in vec2 aUV2;
uniform vec4 uLightmapST;     // the renderer's place in its lightmap: scale (xy), offset (zw)
out vec2 vUV2;
#endif
#if SHADOWED
uniform mat4 uShadowMatrix;   // world to the shadow map's texture space (and depth 0..1)
out vec4 vShadowPos;
#endif
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uTilingOffset;
uniform vec4 uViewDepth;      // the view matrix's depth row: depth = dot(uViewDepth, world)
uniform vec2 uFogLinear;      // end, 1 / (end - start)
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out float vFog;
void main() {
#if SKINNED
    mat4 skin = Skin();
    vec4 local = skin * vec4(aPosition, 1.0);
    vec3 normal = mat3(skin) * aNormal;
#else
    vec4 local = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
#endif
    vec4 world = uModel * local;
    vWorldPos = world.xyz;
    // Fog by view depth: depth is linear across a triangle, so the factor
    // interpolates exactly and the pixel only clamps it.
    vFog = (uFogLinear.x - dot(uViewDepth, world)) * uFogLinear.y;
    vNormal = normalize(uNormalMatrix * normal);
    vUV = aUV * uTilingOffset.xy + uTilingOffset.zw;
#if LIGHTMAPPED
    vUV2 = aUV2 * uLightmapST.xy + uLightmapST.zw;
#endif
#if SHADOWED
    vShadowPos = uShadowMatrix * world;
#endif
    gl_Position = uViewProjection * world;
}
