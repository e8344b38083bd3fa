// Skeletal animation: the pose of a model's nodes (bones) as local translation,
// rotation and scale, and clips that move them, sampled from keyframes. The
// model loader (engine/render) reads them from glTF files; an AnimationClip
// names one ("Enemy/Walk") and the Animator blends their poses, which a
// SkinnedMeshRenderer turns into bone matrices.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace gh {

struct NodePose {
    Vec3 translation;
    Quat rotation;
    Vec3 scale{1, 1, 1};
};

// Blends two poses of the same nodes: w = 0 gives a, 1 gives b.
void BlendPoses(const std::vector<NodePose>& a, const std::vector<NodePose>& b, float w, std::vector<NodePose>& out);

struct SkeletalAnimation {
    enum class Path { Translation, Rotation, Scale };
    struct Channel {
        int node = 0;
        Path path = Path::Rotation;
        bool step = false;          // hold each key (else linear, rotations by slerp)
        std::vector<float> times;   // ascending
        std::vector<float> values;  // 3 (translation, scale) or 4 (rotation x, y, z, w) per key
    };

    std::string name;             // "<model>/<animation>"
    float length = 0;             // the last key's time
    std::vector<NodePose> rest;   // every node of the model at rest
    std::vector<Channel> channels;

    // The pose at time t (clamped into the keys): the rest pose with the channels applied.
    void Sample(float t, std::vector<NodePose>& pose) const;
};

} // namespace gh
