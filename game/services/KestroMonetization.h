// The first network's adapter: turns the facade's requests into calls of the
// Kestro SDK. The interstitial and the rewarded ad are loaded 3 s after start
// and again after each close (or when the facade finds none loaded); banner
// and medium rectangle are made at their first show and then only shown and
// hidden. The SDK's events arrive on its own thread: every one of them is
// handed to the main thread through the dispatcher before it touches the game.
#pragma once

#include <memory>

#include "engine/ads/KestroSdk.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/scene/Fields.h"
#include "game/services/AdUnitID.h"

namespace gh {
template <> struct EnumNames<ads::KestroAdPosition> {
    static constexpr const char* names[] = {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
};
} // namespace gh

namespace game {

class KestroMonetization : public gh::Component {
public:
    gh::ads::KestroAdPosition bannerPos = gh::ads::KestroAdPosition::Bottom;
    gh::ads::KestroAdPosition mrecPos = gh::ads::KestroAdPosition::TopRight;
    std::unique_ptr<gh::ads::KestroInterstitialAd> interstitialAd;
    std::unique_ptr<gh::ads::KestroRewardedAd> rewardedVideo;
    std::unique_ptr<gh::ads::KestroBannerView> adaptiveBanner;
    std::unique_ptr<gh::ads::KestroBannerView> mrecBanner;
    gh::Ref<AdUnitID> adUnits;

    void Start();
    void OnDestroy();
    void OnApplicationQuit() { OnDestroy(); }

    void RequestAds();
    void ShowBannerAd();
    void HideBanner();
    void ShowMrecAd();
    void HideMrec();
    bool IsInterstitialLoaded();
    void ShowInterstitialAd();
    void RequestInterstitial();
    void OnInterstitialClosed();
    bool IsRewardedLoaded();
    void ShowRewardedAd();
    void RequestRewarded();
    void OnRewardedComplete(const gh::ads::KestroReward& reward);
    void OnRewardedClosed();
    gh::ads::KestroAdRequest CreateAdRequest() const { return {}; }

    static void Fields(auto& f)
    {
        f("bannerPos", &KestroMonetization::bannerPos);
        f("mrecPos", &KestroMonetization::mrecPos);
    }

private:
    AdUnitID* units();
    gh::Routine RequestAdsLater(); // the first loads, 3 s after start
};

} // namespace game
