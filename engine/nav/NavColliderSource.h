// What the bake takes from the scene: the static colliders of active objects,
// leaving out triggers, moving bodies (doors, props), obstacles and whatever the
// settings exclude by layer or tag.
#pragma once

#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"

namespace gh {

// Empty when the engine is built without its physics module.
NavBuildInput GatherStaticColliders(Engine& engine, const NavSettings& settings);

} // namespace gh
