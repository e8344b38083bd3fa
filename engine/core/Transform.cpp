// Transform hierarchy and pose arithmetic.
#include "Transform.h"

#include <algorithm>
#include <string>

#include "GameObject.h"

namespace gh {

// Derives world poses from the stored local ones by walking up the parent chain, and turns
// world-space writes back into local values through the parent's inverse. Nothing derived is
// cached, so a moved parent shows in its children at the next read, and a read costs one step per
// ancestor. Writes to the pose end in markChanged, which flags the whole subtree.
void Transform::markChanged()
{
    hasChanged = true;
    // Descends even where the flag is already set, since a reader may have cleared a child's flag
    // and not its parent's.
    for (Transform* c : m_children) c->markChanged();
}

void Transform::setLocalPosition(Vec3 p) { m_localPosition = p; markChanged(); }
void Transform::setLocalRotation(Quat q) { m_localRotation = q.normalized(); markChanged(); }
void Transform::setLocalScale(Vec3 s) { m_localScale = s; markChanged(); }

Vec3 Transform::position() const
{
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

Quat Transform::rotation() const
{
    return m_parent ? (m_parent->rotation() * m_localRotation).normalized() : m_localRotation;
}

Vec3 Transform::lossyScale() const
{
    return m_parent ? Scale(m_parent->lossyScale(), m_localScale) : m_localScale;
}

void Transform::setPosition(Vec3 p)
{
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
    markChanged();
}

void Transform::setRotation(Quat q)
{
    m_localRotation = (m_parent ? m_parent->rotation().inverse() * q : q).normalized();
    markChanged();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q)
{
    setPosition(p);
    setRotation(q);
}

void Transform::Translate(Vec3 delta, bool worldSpace)
{
    setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(Vec3 e, bool worldSpace)
{
    Quat r = Quat::Euler(e);
    // World turns multiply on the left and local ones on the right, since the right-hand rotation
    // is applied to a vector first.
    if (worldSpace)
        setRotation(r * rotation());
    else
        setLocalRotation(m_localRotation * r);
}

void Transform::LookAt(Vec3 target, Vec3 worldUp)
{
    Vec3 d = target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation stays.
    if (d.sqrLength() > 1e-12f) setRotation(Quat::LookRotation(d, worldUp));
}

Vec3 Transform::TransformPoint(Vec3 local) const
{
    Vec3 p = m_localRotation * Scale(m_localScale, local) + m_localPosition;
    return m_parent ? m_parent->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const
{
    Vec3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
    p = m_localRotation.inverse() * (p - m_localPosition);
    // An axis scaled to zero has no inverse; its coordinate comes back as 0.
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.0f; };
    return {safeDiv(p.x, m_localScale.x), safeDiv(p.y, m_localScale.y), safeDiv(p.z, m_localScale.z)};
}

Mat4 Transform::localToWorldMatrix() const
{
    Mat4 local = Mat4::TRS(m_localPosition, m_localRotation, m_localScale);
    return m_parent ? m_parent->localToWorldMatrix() * local : local;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == m_parent) return;
    if (parent && (parent == this || parent->IsChildOf(this))) return; // would make a cycle
    // Read before the parent changes, because all three derive from the old chain.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent ? parent->lossyScale() : Vec3::one();
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        // World scale 2 under a parent of scale 4 stores 0.5; under a scale near 0 the world value
        // is stored as it is.
        m_localScale = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    markChanged();
    m_gameObject->onParentChanged();
}

Transform* Transform::Find(const std::string& path) const
{
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Transform* c : m_children) {
        if (c->gameObject().name == head) {
            if (slash == std::string::npos) return c;
            // A miss below one child goes on to the next of the same name, so "a/b" is found even
            // when only the second "a" has a "b".
            if (Transform* t = c->Find(path.substr(slash + 1))) return t;
        }
    }
    return nullptr;
}

Transform* Transform::root()
{
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

// A transform counts as a child of itself, and null gives false.
bool Transform::IsChildOf(const Transform* other) const
{
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == other) return true;
    return false;
}

} // namespace gh
