// Sampling and blending skeletal poses.
#include "engine/anim/Skeleton.h"

#include <algorithm>

namespace gh {

namespace {

// Computes node poses by interpolating keyframes and by mixing two finished poses, with rotations
// in both cases going through one normalised linear blend. Sample starts from the rest pose and
// overwrites only what its channels animate; BlendPoses then works on such results node by node.
Quat Nlerp(Quat a, Quat b, float w)
{
    // A quaternion and its negation are the same rotation, so flipping b takes the shorter way
    // round. Without it, blending q with -q at w = 0.5 would sum to zero and leave nothing to
    // normalise.
    if (DotQ(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{LerpF(a.x, b.x, w), LerpF(a.y, b.y, w), LerpF(a.z, b.z, w), LerpF(a.w, b.w, w)}.normalized();
}

} // namespace

void BlendPoses(const std::vector<NodePose>& a, const std::vector<NodePose>& b, float w, std::vector<NodePose>& out)
{
    // Poses of different sizes are cut to the shorter: 20 and 18 nodes give 18.
    size_t n = std::min(a.size(), b.size());
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out[i].translation = a[i].translation + (b[i].translation - a[i].translation) * w;
        out[i].rotation = Nlerp(a[i].rotation, b[i].rotation, w);
        out[i].scale = a[i].scale + (b[i].scale - a[i].scale) * w;
    }
}

void SkeletalAnimation::Sample(float t, std::vector<NodePose>& pose) const
{
    pose = rest;
    for (const Channel& c : channels) {
        if (c.node < 0 || size_t(c.node) >= pose.size() || c.times.empty()) continue;
        const size_t width = c.path == Path::Rotation ? 4 : 3;
        // Every key needs its full set of floats, so 10 rotation keys need 40; a shorter channel
        // is skipped and its node keeps the rest value.
        if (c.values.size() < c.times.size() * width) continue;
        // The keys around t: k0 at or before, k1 after.
        size_t k1 = size_t(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
        size_t k0 = k1 == 0 ? 0 : k1 - 1;
        // With keys at 0, 1 and 2, t = 1.5 gives k0 = 1, k1 = 2 and w = 0.5. At t = 5 both become
        // 2, and at t = -1 both are 0, so w stays 0 and the end key is held.
        if (k1 >= c.times.size()) k1 = c.times.size() - 1;
        float w = 0;
        if (!c.step && k1 != k0) {
            float span = c.times[k1] - c.times[k0];
            w = span > 0 ? Clamp01((t - c.times[k0]) / span) : 0;
        }
        const float* a = &c.values[k0 * width];
        const float* b = &c.values[k1 * width];
        NodePose& p = pose[size_t(c.node)];
        if (c.path == Path::Rotation) {
            p.rotation = Nlerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, w);
        } else {
            Vec3 v{LerpF(a[0], b[0], w), LerpF(a[1], b[1], w), LerpF(a[2], b[2], w)};
            (c.path == Path::Translation ? p.translation : p.scale) = v;
        }
    }
}

} // namespace gh
