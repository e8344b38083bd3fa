// Lights join the frame while enabled.
#include "Light.h"

#include "RenderWorld.h"
#include "engine/core/Engine.h"

namespace gh {

void Light::OnEnable() { RenderWorld::Add(RenderWorld::Get().lights, this); }
void Light::OnDisable() { RenderWorld::Remove(RenderWorld::Get().lights, this); }

RenderWorld& RenderWorld::Get() { return EngineState<RenderWorld>(); }

} // namespace gh
