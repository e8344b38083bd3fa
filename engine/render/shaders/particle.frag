// A particle's texel times its colour, brightened like the scene, fogged by distance
// (uFog: start, end, fog on, additive); an additive one fades out into the fog.
precision highp float;
in vec2 vUV;
in vec4 vColor;
in vec3 vWorldPos;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec4 uFog;
uniform vec3 uFogColor;
uniform float uGamma;
void main() {
    vec4 c = texture(uTexture, vUV) * vColor;
    c.rgb = pow(max(c.rgb, vec3(0.0)), vec3(uGamma));
    float f = 1.0;
    if (uFog.z > 0.5) {
        float dist = length(vWorldPos - uCameraPos);
        f = clamp((uFog.y - dist) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
    }
    if (uFog.w > 0.5) fragColor = vec4(c.rgb * c.a * f, 1.0);   // additive: fog fades it out
    else fragColor = vec4(mix(uFogColor, c.rgb, f), c.a);
}
