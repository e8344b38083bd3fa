// Draws a skinned model, bent by its skeleton: each frame the bone matrices come
// from the pose of the Animator on this object or the nearest parent (the model's
// rest pose while no skeletal clip plays), and the vertex shader blends them.
//   { "type": "SkinnedMeshRenderer", "model": "Enemy" }
// The model's materials draw it unless "material" gives one of its own, which
// replaces the first submesh's (the one that is recoloured).
#pragma once

#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"

namespace gh {

class Animator;

class SkinnedMeshRenderer : public MeshRenderer {
public:
    SkinnedMeshRenderer() { m_skinned = true; }
    AssetRef<Model> model;

    static void Fields(auto& f)
    {
        f("model", &SkinnedMeshRenderer::model);
        MeshRenderer::Fields(f);
    }

    const Mesh* mesh() const { return model ? model->mesh.get() : nullptr; }
    // The bone matrices of this frame (model space), brought up to date with the animator's pose.
    const std::vector<Mat4>& boneMatrices();
    // A node's (bone's) matrix in this renderer's space for the current pose; false if the model has no such node.
    bool NodeMatrix(int node, Mat4& out);

private:
    void update();
    Ref<Animator> m_animator;
    std::vector<Mat4> m_nodes;
    uint32_t m_poseVersion = ~0u;
    const Model* m_posedModel = nullptr;
    std::vector<Mat4> m_bones;
};

} // namespace gh

namespace gh {

// Keeps a child of a SkinnedMeshRenderer's object on one bone (the pan in the hand,
// the head with the eyes' camera): the offset it has from the bone in the rest pose
// is kept as the bone moves, after every animator has stepped (LateUpdate).
//   { "type": "BoneAttachment", "bone": "Hand.R" }
class BoneAttachment : public Component {
public:
    std::string bone;

    static void Fields(auto& f) { f("bone", &BoneAttachment::bone); }
    void LateUpdate();

private:
    Ref<SkinnedMeshRenderer> m_renderer;
    int m_node = -2; // -2: not looked up yet, -1: no such bone
    Mat4 m_offset;
};

} // namespace gh
