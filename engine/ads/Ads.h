// Installs the ad layer and both networks' SDKs into an engine.
#pragma once

#include "engine/core/Engine.h"

namespace gh::ads {

// After the UI system. Later calls change nothing.
void InstallAds(Engine& engine);

} // namespace gh::ads
