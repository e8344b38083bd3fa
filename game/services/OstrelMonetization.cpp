// The second network's requests and listener.
#include "OstrelMonetization.h"

#include "engine/core/Log.h"
#include "game/services/MonetizationManager.h"

namespace game {

using namespace gh::ads;

void OstrelMonetization::Start()
{
    // A duplicate facade (the menu loaded again) goes at the end of this frame and never starts.
    adUnit = GetComponent<AdUnitID>();
    OstrelSdk* sdk = OstrelSdk::Current();
    if (!sdk) return;
    sdk->AddListener(this);
    m_listening = true;
    AdUnitID* u = adUnit.get();
    sdk->Initialize(u ? u->GetGameID() : std::string(), u ? u->GetOstrelTestAds() : true);
}

void OstrelMonetization::OnDestroy()
{
    // The SDK keeps a plain pointer to its listeners: it must forget this one before it goes.
    if (!m_listening) return;
    m_listening = false;
    if (OstrelSdk* sdk = OstrelSdk::Current()) sdk->RemoveListener(this);
}

void OstrelMonetization::ShowBannerAd() { StartRoutine(ShowBannerWhenReady()); }

gh::Routine OstrelMonetization::ShowBannerWhenReady()
{
    if (OstrelSdk* sdk = OstrelSdk::Current()) sdk->SetBannerPosition(bannerPos);
    while (true) {
        OstrelSdk* sdk = OstrelSdk::Current();
        if (!sdk) co_return;
        if (sdk->isInitialized()) {
            sdk->ShowBanner(BannerPlacementId);
            co_return;
        }
        co_await gh::WaitSeconds{0.5f};
    }
}

void OstrelMonetization::HideBanner()
{
    // A banner still waiting for the SDK must not appear after it was hidden.
    StopAllRoutines();
    if (OstrelSdk* sdk = OstrelSdk::Current()) sdk->HideBanner(false);
}

bool OstrelMonetization::IsInterstitialReady()
{
    OstrelSdk* sdk = OstrelSdk::Current();
    return sdk && sdk->IsReady();
}

void OstrelMonetization::ShowInterstitialAd()
{
    if (OstrelSdk* sdk = OstrelSdk::Current()) {
        gh::Log::Info(std::string("Ostrel: showing placement ") + OstrelSdk::kDefaultPlacement);
        sdk->Show();
    }
}

bool OstrelMonetization::IsRewardedReady()
{
    OstrelSdk* sdk = OstrelSdk::Current();
    return sdk && sdk->IsReady(RewardedPlacementId);
}

void OstrelMonetization::ShowRewardedAd()
{
    if (OstrelSdk* sdk = OstrelSdk::Current()) {
        gh::Log::Info("Ostrel: showing placement " + RewardedPlacementId);
        sdk->Show(RewardedPlacementId);
    }
}

void OstrelMonetization::OnOstrelAdsReady(const std::string&) {}
void OstrelMonetization::OnOstrelAdsDidError(const std::string&) {}
void OstrelMonetization::OnOstrelAdsDidStart(const std::string&) {}

void OstrelMonetization::OnOstrelAdsDidFinish(const std::string& placementId, OstrelShowResult result)
{
    // Only a rewarded video watched to its end earns the reward; an interstitial video does not.
    if (result != OstrelShowResult::Finished || placementId != RewardedPlacementId) return;
    if (MonetizationManager* m = MonetizationManager::Instance()) m->RewardedVideoComplete();
}

} // namespace game
