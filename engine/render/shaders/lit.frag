// The lit fragment shader is compiled per variant: the number of lights, fog
// and texturing are constants, so loops unroll and no branch is left for the
// fragment to run. Software rasterisers (llvmpipe runs every side of a branch
// under masks) and phone GPUs both pay dearly for runtime branches per pixel.
// Lights arrive per draw, already chosen and packed: position and whether it
// has one (w), colour times intensity and 1 / range (w), and the spot cone as a
// scaled direction and offset (a light without a cone has a zero direction).
// A lightmapped surface starts from its baked light instead of the ambient (plus the
// flickering lamps' light from the fourth channel, scaled by how they shine now), and
// its lights are only those that move or change; with SHADOWED the first light
// is the shadow-casting spot light, darkened by a filtered comparison with its map.
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in float vFog;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uGamma;         // the player's brightness: output = colour ^ uGamma
#if LIGHTMAPPED
in vec2 vUV2;
uniform sampler2D uLightmap;
uniform float uLightmapScale; // a texel holds sqrt(light / scale)
uniform vec3 uLightmapFlicker; // the flickering lamp's light now: what the fourth channel (its light at 1) is scaled by
#endif
#if SHADOWED
in vec4 vShadowPos;
uniform highp sampler2DShadow uShadowMap;
#endif
#if LIGHTS > 0
uniform vec4 uLightPos[LIGHTS];
uniform vec4 uLightColor[LIGHTS];
uniform vec4 uLightSpot[LIGHTS];
#endif
void main() {
#if TEXTURED
    vec4 base = texture(uTexture, vUV) * uColor;
#else
    vec4 base = uColor;
#endif
    vec3 color = base.rgb;
#if LIT
    // Box faces carry one normal, so the interpolated normal stays unit length;
    // curved meshes get it normalised per vertex, close enough at our sizes.
    vec3 n = gl_FrontFacing ? vNormal : -vNormal;
#if LIGHTMAPPED
    vec4 baked = texture(uLightmap, vUV2);
    baked *= baked * uLightmapScale;
    vec3 light = baked.rgb + baked.a * uLightmapFlicker;
#else
    vec3 light = uAmbient;
#endif
#if SHADOWED
    // One bilinear comparison of the four nearest texels: at the map's low resolution that
    // already gives a soft edge.
    float shadow = textureProj(uShadowMap, vShadowPos);
#endif
#if LIGHTS > 0
    for (int i = 0; i < LIGHTS; ++i) {
        vec4 pr = uLightPos[i];
        vec4 ct = uLightColor[i];
        vec3 d = pr.xyz - vWorldPos * pr.w;
        float dd = max(dot(d, d), 1e-8);
        float r = inversesqrt(dd);
        float edge = max(1.0 - dd * ct.w, 0.0);
        float att = edge * edge * r;
#if SPOTS
        vec4 sp = uLightSpot[i];
        att *= clamp(-dot(d, sp.xyz) * r - sp.w, 0.0, 1.0);
#endif
#if SHADOWED
        if (i == 0) att *= shadow;
#endif
        light += ct.rgb * (max(dot(n, d), 0.0) * att);
    }
#endif
    color *= light;
#endif
    color += uEmission;
#if FOG
    color = mix(uFogColor, color, clamp(vFog, 0.0, 1.0));
#endif
#if GAMMA
    fragColor = vec4(pow(max(color, vec3(0.0)), vec3(uGamma)), base.a);
#else
    fragColor = vec4(color, base.a);
#endif
}
