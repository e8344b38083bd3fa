// The ad facade: every ad request of the game goes through it. The networks
// behind it come later; for now it records what was asked, so the menus and
// sequences can already make their requests.
#pragma once

#include <functional>

#include "engine/scene/Fields.h"
#include "game/core/Singleton.h"

namespace game {

class MonetizationManager : public Singleton<MonetizationManager> {
public:
    std::function<void()> onRewardComplete; // what the next rewarded ad pays out with

    void ShowInterstitial();
    void ShowBanner();
    void HideBanner();
    void ShowRewarded(std::function<void()> onComplete);
    void RewardedVideoComplete();

    int interstitialRequests = 0;
    int rewardedRequests = 0;
    int bannerShows = 0;
    int bannerHides = 0;

    static void Fields(auto&) {}
};

} // namespace game
