// The ad systems, in the engine's frame just before the UI closes its frame.
#include "Ads.h"

#include "engine/ads/AdScreen.h"
#include "engine/ads/KestroSdk.h"
#include "engine/ads/OstrelSdk.h"

namespace gh::ads {

void InstallAds(Engine& engine)
{
    InstallAdScreen(engine);
    if (!engine.GetSystem<KestroSdk>()) engine.AddSystem(std::make_unique<KestroSdk>(), AdScreen::kOrder - 1);
    if (!engine.GetSystem<OstrelSdk>()) engine.AddSystem(std::make_unique<OstrelSdk>(), AdScreen::kOrder - 1);
}

} // namespace gh::ads
