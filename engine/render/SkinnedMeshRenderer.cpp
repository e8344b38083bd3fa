// Bone matrices from the animator's pose.
#include "SkinnedMeshRenderer.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace gh {

// Turns the animator's pose into node and bone matrices on demand, and places attached objects
// from them. Both getters go through update(), which recomputes only when the pose or the model
// has changed, so callers may ask in any order and as often as they like. BoneAttachment reads a
// node's matrix in LateUpdate and writes its own local transform from it.
const std::vector<Mat4>& SkinnedMeshRenderer::boneMatrices()
{
    update();
    return m_bones;
}

bool SkinnedMeshRenderer::NodeMatrix(int node, Mat4& out)
{
    update();
    if (node < 0 || size_t(node) >= m_nodes.size()) return false;
    out = m_nodes[size_t(node)];
    return true;
}

void SkinnedMeshRenderer::update()
{
    const Model* m = model.get();
    if (!m || !m->skinned()) {
        m_bones.clear();
        m_nodes.clear();
        return;
    }
    if (!m_animator) m_animator = Ref<Animator>(gameObject().GetComponentInParent<Animator>());
    Animator* a = m_animator.get();
    static const std::vector<NodePose> kRest;
    const std::vector<NodePose>& pose = a ? a->skeletalPose() : kRest;
    uint32_t version = a ? a->poseVersion() : 0;
    // m_poseVersion starts at ~0u, so version 0 without an animator still computes the rest pose
    // once. The size test catches lists that were emptied while there was no skinned model.
    if (version != m_poseVersion || m != m_posedModel || m_bones.size() != m->joints.size()) {
        m->NodeMatrices(pose, m_nodes);
        m_bones.resize(m->joints.size());
        // Read right to left: the inverse bind takes a vertex from model space into the joint's
        // space, then the node matrix carries it to the posed place.
        for (size_t b = 0; b < m->joints.size(); ++b) m_bones[b] = m_nodes[size_t(m->joints[b])] * m->inverseBind[b];
        m_poseVersion = version;
        m_posedModel = m;
    }
}

void BoneAttachment::LateUpdate()
{
    if (m_node == -1) return;
    SkinnedMeshRenderer* r = m_renderer.get();
    Transform* parent = transform().parent();
    if (!r) {
        r = parent ? parent->gameObject().GetComponent<SkinnedMeshRenderer>() : nullptr;
        const Model* m = r ? r->model.get() : nullptr;
        // m_node is still -2 here, so the lookup is tried again next frame.
        if (!m || m->placeholder) return; // no model (yet): the object stays where the scene put it
        m_node = m->FindNode(bone);
        if (m_node < 0) {
            Log::Warning("BoneAttachment on " + gameObject().name + ": model " + m->name + " has no bone \"" + bone + "\"");
            return;
        }
        m_renderer = r;
        // The rest pose's offset from the bone, kept from now on.
        std::vector<Mat4> rest;
        m->NodeMatrices({}, rest);
        Mat4 local = Mat4::TRS(transform().localPosition(), transform().localRotation(), Vec3::one());
        // Chosen so that rest * offset gives back the local placement: with the bone at rest the
        // object does not move. The object's own scale is left out and never written.
        m_offset = rest[size_t(m_node)].inverse() * local;
    }
    Mat4 node;
    if (!r->NodeMatrix(m_node, node)) return;
    Mat4 placed = node * m_offset;
    transform().setLocalPosition({placed.at(0, 3), placed.at(1, 3), placed.at(2, 3)});
    // Normalizing takes the bone's scale out of the axes, leaving pure directions for the
    // rotation.
    Vec3 z = Vec3{placed.at(0, 2), placed.at(1, 2), placed.at(2, 2)}.normalized();
    Vec3 y = Vec3{placed.at(0, 1), placed.at(1, 1), placed.at(2, 1)}.normalized();
    transform().setLocalRotation(Quat::LookRotation(z, y));
}

} // namespace gh
