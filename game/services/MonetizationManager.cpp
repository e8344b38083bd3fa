// The ad facade's requests.
#include "MonetizationManager.h"

#include "engine/core/Log.h"

namespace game {

void MonetizationManager::ShowInterstitial() { ++interstitialRequests; }
void MonetizationManager::ShowBanner() { ++bannerShows; }
void MonetizationManager::HideBanner() { ++bannerHides; }

void MonetizationManager::ShowRewarded(std::function<void()> onComplete)
{
    ++rewardedRequests;
    onRewardComplete = std::move(onComplete);
    gh::Log::Info("No rewarded ad is ready; no reward this time");
}

void MonetizationManager::RewardedVideoComplete()
{
    if (!onRewardComplete) return;
    // One reward per rewarded ad: the action is spent once it has run.
    std::function<void()> reward = std::move(onRewardComplete);
    onRewardComplete = nullptr;
    reward();
}

} // namespace game
