// Time accessors over the current engine's clock.
#include "Time.h"

#include "Engine.h"

namespace gh {

// Forwards reads and writes of game time to the TimeState of the current engine and keeps no state
// of its own.
static TimeState& T() { return Engine::Get().time(); }

float Time::deltaTime() { return T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// A step of zero, below zero or NaN leaves the old one in place.
void Time::setFixedDeltaTime(float dt) { T().fixedDeltaTime = dt > 0 ? dt : T().fixedDeltaTime; }
// Inside a physics step the same call reads the fixed clock.
float Time::time() { return float(T().inFixedStep ? T().fixedTime : T().time); }
float Time::unscaledTime() { return float(T().unscaledTime); }
float Time::realtimeSinceStartup() { return float(T().realtime); }
float Time::timeScale() { return T().timeScale; }
void Time::setTimeScale(float s) { T().timeScale = s < 0 ? 0 : s; }
uint64_t Time::frameCount() { return T().frameCount; }

} // namespace gh
