// The second network's adapter: the Ostrel SDK's banner, its interstitial
// video on the default placement and its rewarded video. It listens to the
// SDK (whose callbacks arrive on the main thread) and reports a rewarded
// video watched to its end to the facade.
#pragma once

#include <string>

#include "engine/ads/OstrelSdk.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/scene/Fields.h"
#include "game/services/AdUnitID.h"

namespace gh {
template <> struct EnumNames<ads::OstrelBannerPosition> {
    static constexpr const char* names[] = {"TOP_LEFT",    "TOP_CENTER",   "TOP_RIGHT", "BOTTOM_LEFT",
                                            "BOTTOM_CENTER", "BOTTOM_RIGHT", "CENTER"};
};
} // namespace gh

namespace game {

class OstrelMonetization : public gh::Component, public gh::ads::OstrelListener {
public:
    gh::ads::OstrelBannerPosition bannerPos = gh::ads::OstrelBannerPosition::BOTTOM_CENTER;
    std::string BannerPlacementId = "bannerPlacement";
    std::string RewardedPlacementId = "rewardedVideo";
    gh::Ref<AdUnitID> adUnit;

    void Start();
    void OnDestroy();
    void OnApplicationQuit() { OnDestroy(); }

    void ShowBannerAd();
    gh::Routine ShowBannerWhenReady();
    void HideBanner();
    bool IsInterstitialReady();
    void ShowInterstitialAd();
    bool IsRewardedReady();
    void ShowRewardedAd();

    void OnOstrelAdsReady(const std::string& placementId) override;
    void OnOstrelAdsDidError(const std::string& message) override;
    void OnOstrelAdsDidStart(const std::string& placementId) override;
    void OnOstrelAdsDidFinish(const std::string& placementId, gh::ads::OstrelShowResult result) override;

    static void Fields(auto& f)
    {
        f("bannerPos", &OstrelMonetization::bannerPos);
        f("BannerPlacementId", &OstrelMonetization::BannerPlacementId);
        f("RewardedPlacementId", &OstrelMonetization::RewardedPlacementId);
    }

private:
    bool m_listening = false;
};

} // namespace game
