// Rays from the ears to a sound.
#include "SoundOcclusion.h"

#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace game {

float SoundOcclusion(gh::Vec3 ears, gh::Vec3 source)
{
    gh::Vec3 d = source - ears;
    float length = d.length();
    if (length <= kNearSource) return 0;
    gh::Vec3 dir = d / length;
    float count = 0;
    for (const gh::RaycastHit& h : gh::Physics::RaycastAll(ears, dir, length - kNearSource, gh::Physics::DefaultRaycastLayers,
                                                           gh::QueryTriggerInteraction::Ignore)) {
        if (!h.collider) continue;
        gh::Rigidbody* body = h.rigidbody();
        if (body && !body->isKinematic) continue; // loose things and the bodies that move by physics
        // People are capsules (the player's controller, the occupant's body); walls, doors and
        // furniture are boxes and meshes.
        gh::ColliderShape shape = h.collider->shape();
        if (shape != gh::ColliderShape::Box && shape != gh::ColliderShape::Mesh) continue;
        count += 1;
        if (count >= kMaxOccluders) break;
    }
    return count;
}

} // namespace game
