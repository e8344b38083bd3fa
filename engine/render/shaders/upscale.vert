// The scene target to the window: one triangle over the screen, (-1,-1), (3,-1), (-1,3).
precision highp float;
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
