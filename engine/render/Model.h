// Models: meshes, materials, textures, a skeleton and its animations read from
// glTF files (models/<name>.glb, written by the Blender scripts in tools/models).
//
// Every primitive of the file becomes part of one Mesh, grouped into one submesh
// per material. Static primitives are placed by their nodes' transforms (the
// node hierarchy is baked in), skinned ones stay in the skeleton's bind space.
// glTF is right-handed; the engine is left-handed with the same Y up and +Z
// forward, so X is mirrored on the way in.
//
// A file that cannot be read (truncated, a buffer or texture missing, more bones
// than the skinning shader takes) is an error naming the file; the asset loader
// then logs it and hands out a bright placeholder box, so a scene still loads and
// the fault shows on screen. A name with no file at all fails the scene, like any
// unknown asset.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/render/Mesh.h"

namespace gh {

// Bones one skinned mesh may have: the vertex shader's matrix array
// (48 matrices stay within OpenGL ES 3.0's 256 vertex uniform vectors).
constexpr int kMaxBones = 48;
// Model files (and the files they name) larger than this are not read.
constexpr size_t kMaxModelFileBytes = size_t(64) << 20;

struct ModelNode {
    std::string name;
    int parent = -1;
    NodePose rest;
};

class Model {
public:
    std::string name;
    std::string path;
    bool placeholder = false;       // the stand-in for a file that did not load
    std::vector<ModelNode> nodes;
    std::vector<int> order;         // node indices, parents before children
    std::shared_ptr<Mesh> mesh;     // never null
    std::vector<int> joints;        // skinned models: the node of each bone
    std::vector<Mat4> inverseBind;  // per bone
    std::vector<std::shared_ptr<SkeletalAnimation>> animations;

    bool skinned() const { return !joints.empty(); }
    int FindNode(const std::string& nodeName) const;
    const SkeletalAnimation* FindAnimation(const std::string& animationName) const;
    // Model-space matrix of every node for a pose (the rest pose when the sizes differ).
    void NodeMatrices(const std::vector<NodePose>& pose, std::vector<Mat4>& out) const;
    // Bone matrices for the skinning shader: node matrix times inverse bind matrix.
    void BoneMatrices(const std::vector<NodePose>& pose, std::vector<Mat4>& out) const;

    // Reads a .glb or .gltf file of at most kMaxModelFileBytes; the model is named `modelName`.
    // Files it names (buffers, pictures) are read only from inside the asset folders or the
    // model's own folder.
    static Result<std::shared_ptr<Model>> Load(const std::string& file, const std::string& modelName);
    // The same from a file's bytes (`file` names it in errors and is where its URIs start);
    // files it names are read only from inside `folders`.
    static Result<std::shared_ptr<Model>> FromBytes(std::string_view bytes, const std::string& file, const std::string& modelName,
                                                    const std::vector<std::string>& folders);
    // The bright box that stands in for a model that failed to load.
    static std::shared_ptr<Model> Placeholder(const std::string& modelName);
};

// Registers the loaders of Model ("Bed": models/Bed.glb) and of SkeletalAnimation
// ("Enemy/Walk": the animation Walk of the model Enemy).
void RegisterModelLoader();

} // namespace gh
