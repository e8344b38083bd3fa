// Skinned meshes blend up to four bone matrices per vertex (model space); both vertex
// shaders start with this after their defines (SKINNED, MAX_BONES).
#if SKINNED
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uBones[MAX_BONES];
mat4 Skin() {
    return uBones[int(aJoints.x)] * aWeights.x + uBones[int(aJoints.y)] * aWeights.y +
           uBones[int(aJoints.z)] * aWeights.z + uBones[int(aJoints.w)] * aWeights.w;
}
#endif
