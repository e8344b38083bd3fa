// The shadow map's pass: depth only, from the spot light's view (after SKINNED / MAX_BONES
// and skinning.glsl).
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform mat4 uModel;
void main() {
#if SKINNED
    vec4 local = Skin() * vec4(aPosition, 1.0);
#else
    vec4 local = vec4(aPosition, 1.0);
#endif
    gl_Position = uViewProjection * (uModel * local);
}
