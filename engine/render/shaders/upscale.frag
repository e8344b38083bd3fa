// The scene target's texel, as it is.
precision mediump float;
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uScene;
void main() {
    fragColor = texture(uScene, vUV);
}
