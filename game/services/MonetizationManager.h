// The ad facade: every ad request of the game goes through it. The networks
// behind it come later; for now it records what was asked, so the menus and
// sequences can already make their requests.
#pragma once

#include "engine/scene/Fields.h"
#include "game/core/Singleton.h"

namespace game {

class MonetizationManager : public Singleton<MonetizationManager> {
public:
    void ShowInterstitial();
    void ShowBanner();
    void HideBanner();

    int interstitialRequests = 0;
    int bannerShows = 0;
    int bannerHides = 0;

    static void Fields(auto&) {}
};

} // namespace game
