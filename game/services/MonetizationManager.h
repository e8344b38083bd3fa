// The ad facade: the only way the game asks for ads. Per request it reads the
// shared monetization record, picks the network it names, falls back to the
// other network when the chosen one has nothing ready, and keeps the action
// that a rewarded ad pays out with. Lives on the services object with the two
// network adapters and the ad identifiers, and survives scene loads.
#pragma once

#include <functional>

#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"
#include "game/core/Singleton.h"
#include "game/services/GameData.h"
#include "game/services/KestroMonetization.h"
#include "game/services/OstrelMonetization.h"

namespace game {

class MonetizationManager : public Singleton<MonetizationManager> {
public:
    gh::AssetRef<GameData> GData; // the shared record (the persistence manager holds the same one)
    gh::Ref<KestroMonetization> KestroAds;
    gh::Ref<OstrelMonetization> OstrelAds;
    std::function<void()> onRewardComplete; // what the next rewarded ad pays out with

    void Awake();
    void OnInstanceFound();

    void ShowBanner();
    void HideBanner();
    void ShowMrec();
    void HideMrec();
    void ShowInterstitial();
    void ShowRewarded(std::function<void()> onComplete);
    void RewardedVideoComplete();

    // Requests as the game made them, served or not (the log and tests read them).
    int interstitialRequests = 0;
    int rewardedRequests = 0;
    int bannerShows = 0;
    int bannerHides = 0;

    static void Fields(auto& f) { f("GData", &MonetizationManager::GData); }

private:
    void findAdapters();
    GameData& data();
    // One full-screen ad from the preferred network, or from the other one; false when none was ready.
    bool ShowFullScreen(const std::string& preferred, bool rewarded);
};

} // namespace game
