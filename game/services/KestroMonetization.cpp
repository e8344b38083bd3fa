// The first network's requests, loads and hand-overs.
#include "KestroMonetization.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/MonetizationManager.h"

namespace game {

using namespace gh::ads;

// Holds one object per ad kind and takes it through request, load and show. Start schedules the
// first interstitial and rewarded loads, and each close event requests the next. Banners are
// created on demand and kept until OnDestroy. The identifier component is looked up on first use
// and cached; while it is absent, requests fall back to test units.
AdUnitID* KestroMonetization::units()
{
    if (!adUnits) adUnits = GetComponent<AdUnitID>();
    return adUnits.get();
}

void KestroMonetization::Start()
{
    // A duplicate facade (the menu loaded again) goes at the end of this frame and never starts.
    if (!units()) gh::Log::Warning("KestroMonetization: no AdUnitID on " + gameObject().name + "; test units are used");
    // The completion callback is empty because the first loads go by the timer, not by this call's
    // result.
    if (KestroSdk* sdk = KestroSdk::Current()) sdk->Initialize([] {});
    StartRoutine(RequestAdsLater());
}

gh::Routine KestroMonetization::RequestAdsLater()
{
    co_await gh::WaitSeconds{3};
    RequestAds();
}

// Also reached through OnApplicationQuit, so it may run twice; resetting an empty pointer does
// nothing.
void KestroMonetization::OnDestroy()
{
    interstitialAd.reset();
    rewardedVideo.reset();
    adaptiveBanner.reset();
    mrecBanner.reset();
}

void KestroMonetization::RequestAds()
{
    RequestInterstitial();
    RequestRewarded();
}

void KestroMonetization::RequestInterstitial()
{
    AdUnitID* u = units();
    std::string id = u ? u->GetInterstitialID() : KestroSdk::kTestInterstitialUnit;
    if (interstitialAd) interstitialAd->Destroy();
    interstitialAd = std::make_unique<KestroInterstitialAd>(id);
    // The closed event arrives on the SDK's thread; the next load starts on the main thread.
    gh::DispatcherPtr d = gh::Engine::Get().dispatcher();
    // The posted call may run after this component is gone. The Ref then gives null and the event
    // is dropped, where a captured this would dangle.
    gh::Ref<KestroMonetization> self(this);
    interstitialAd->SetOnAdClosed([d, self] {
        d->Post([self] {
            if (KestroMonetization* k = self.get()) k->OnInterstitialClosed();
        });
    });
    interstitialAd->LoadAd(CreateAdRequest());
}

// Handlers are attached before LoadAd, so no event of the new ad can come too early to be heard.
void KestroMonetization::RequestRewarded()
{
    AdUnitID* u = units();
    std::string id = u ? u->GetRewardedID() : KestroSdk::kTestRewardedUnit;
    rewardedVideo = std::make_unique<KestroRewardedAd>(id); // the previous one goes with its events
    gh::DispatcherPtr d = gh::Engine::Get().dispatcher();
    gh::Ref<KestroMonetization> self(this);
    rewardedVideo->SetOnUserEarnedReward([d, self](const KestroReward& reward) {
        // The reward is captured by value, since the reference need not outlive the SDK's
        // callback.
        d->Post([self, reward] {
            if (KestroMonetization* k = self.get()) k->OnRewardedComplete(reward);
        });
    });
    rewardedVideo->SetOnAdClosed([d, self] {
        d->Post([self] {
            if (KestroMonetization* k = self.get()) k->OnRewardedClosed();
        });
    });
    rewardedVideo->LoadAd(CreateAdRequest());
}

void KestroMonetization::ShowBannerAd()
{
    // Later calls reuse the view, so a change of bannerPos or of the unit has no effect after the
    // first show.
    if (adaptiveBanner) {
        adaptiveBanner->Show();
        return;
    }
    AdUnitID* u = units();
    adaptiveBanner = std::make_unique<KestroBannerView>(u ? u->GetBannerID() : KestroSdk::kTestBannerUnit,
                                                        KestroAdSize::AnchoredAdaptive(320), bannerPos);
    adaptiveBanner->LoadAd(CreateAdRequest()); // it shows itself once loaded
}

void KestroMonetization::HideBanner()
{
    if (adaptiveBanner) adaptiveBanner->Hide();
}

void KestroMonetization::ShowMrecAd()
{
    if (mrecBanner) {
        mrecBanner->Show();
        return;
    }
    AdUnitID* u = units();
    mrecBanner = std::make_unique<KestroBannerView>(u ? u->GetMrecID() : KestroSdk::kTestBannerUnit,
                                                    KestroAdSize::MediumRectangle(), mrecPos);
    mrecBanner->LoadAd(CreateAdRequest());
}

void KestroMonetization::HideMrec()
{
    if (mrecBanner) mrecBanner->Hide();
}

// More than a query: answering false also replaces the ad object and starts a new load, so the ad
// can be ready for a later call.
bool KestroMonetization::IsInterstitialLoaded()
{
    if (interstitialAd && interstitialAd->IsLoaded()) return true;
    RequestInterstitial();
    return false;
}

void KestroMonetization::ShowInterstitialAd()
{
    if (!interstitialAd) return;
    gh::Log::Info("Kestro: showing the interstitial of " + interstitialAd->adUnitId());
    interstitialAd->Show();
}

void KestroMonetization::OnInterstitialClosed() { RequestInterstitial(); }

bool KestroMonetization::IsRewardedLoaded()
{
    if (rewardedVideo && rewardedVideo->IsLoaded()) return true;
    RequestRewarded();
    return false;
}

// Checks only that an ad object exists; whether it is loaded is for IsRewardedLoaded to answer
// beforehand.
void KestroMonetization::ShowRewardedAd()
{
    if (!rewardedVideo) return;
    gh::Log::Info("Kestro: showing the rewarded ad of " + rewardedVideo->adUnitId());
    rewardedVideo->Show();
}

// Payment hangs on this event alone. Closing the ad only loads the next one, so an ad closed
// without an earned reward pays nothing. The amount is just logged; what the player gets is the
// action stored in the facade.
void KestroMonetization::OnRewardedComplete(const KestroReward& reward)
{
    gh::Log::Info(gh::Str("Kestro: reward earned (", reward.amount, " ", reward.type, ")"));
    if (MonetizationManager* m = MonetizationManager::Instance()) m->RewardedVideoComplete();
}

void KestroMonetization::OnRewardedClosed() { RequestRewarded(); }

} // namespace game
