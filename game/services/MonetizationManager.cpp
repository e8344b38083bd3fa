// Routing each ad request to a network.
#include "MonetizationManager.h"

#include "engine/core/Log.h"
#include "game/services/AdUnitID.h"
#include "game/services/PersistentDataManager.h"

namespace game {

void MonetizationManager::Awake()
{
    if (!RegisterInstance()) return;
    findAdapters();
}

void MonetizationManager::OnInstanceFound() { findAdapters(); }

void MonetizationManager::findAdapters()
{
    if (!GData) GData = SharedGameData();
    // The adapters and the identifiers live on this object; a services object without them gets them.
    gh::GameObject& go = gameObject();
    if (!go.GetComponent<AdUnitID>()) go.AddComponent<AdUnitID>();
    KestroAds = go.GetComponent<KestroMonetization>();
    if (!KestroAds) KestroAds = go.AddComponent<KestroMonetization>();
    OstrelAds = go.GetComponent<OstrelMonetization>();
    if (!OstrelAds) OstrelAds = go.AddComponent<OstrelMonetization>();
}

GameData& MonetizationManager::data()
{
    if (!GData) GData = SharedGameData();
    return *GData.asset;
}

void MonetizationManager::ShowBanner()
{
    ++bannerShows;
    const GameData& d = data();
    if (!d.CanShowAds()) return;
    KestroMonetization* kestro = KestroAds.get();
    OstrelMonetization* ostrel = OstrelAds.get();
    if (d.UpdatePending) {
        if (ostrel) ostrel->ShowBannerAd();
        return;
    }
    if (d.BannerData == networks::Kestro) {
        if (kestro) kestro->ShowBannerAd();
    } else if (d.BannerData == networks::Ostrel) {
        if (ostrel) ostrel->ShowBannerAd();
    }
}

void MonetizationManager::HideBanner()
{
    ++bannerHides;
    if (KestroMonetization* k = KestroAds.get()) k->HideBanner();
    if (OstrelMonetization* o = OstrelAds.get()) o->HideBanner();
}

void MonetizationManager::ShowMrec()
{
    const GameData& d = data();
    if (d.CanShowAds() && !d.UpdatePending && d.MrecData == networks::Kestro)
        if (KestroMonetization* k = KestroAds.get()) k->ShowMrecAd();
}

void MonetizationManager::HideMrec()
{
    if (KestroMonetization* k = KestroAds.get()) k->HideMrec();
}

bool MonetizationManager::ShowFullScreen(const std::string& preferred, bool rewarded)
{
    KestroMonetization* kestro = KestroAds.get();
    OstrelMonetization* ostrel = OstrelAds.get();
    auto kestroReady = [&] { return kestro && (rewarded ? kestro->IsRewardedLoaded() : kestro->IsInterstitialLoaded()); };
    auto ostrelReady = [&] { return ostrel && (rewarded ? ostrel->IsRewardedReady() : ostrel->IsInterstitialReady()); };
    auto showKestro = [&] { rewarded ? kestro->ShowRewardedAd() : kestro->ShowInterstitialAd(); return true; };
    auto showOstrel = [&] { rewarded ? ostrel->ShowRewardedAd() : ostrel->ShowInterstitialAd(); return true; };
    if (data().UpdatePending) return ostrelReady() && showOstrel();
    if (preferred == networks::Kestro) {
        if (kestroReady()) return showKestro();
        if (ostrelReady()) return showOstrel();
        return false;
    }
    if (preferred == networks::Ostrel) {
        if (ostrelReady()) return showOstrel();
        if (kestroReady()) return showKestro();
        return false;
    }
    return false; // a name of no network: no ad, and no fallback
}

void MonetizationManager::ShowInterstitial()
{
    ++interstitialRequests;
    if (!data().CanShowAds()) return;
    ShowFullScreen(data().InterstitialData, false);
}

void MonetizationManager::ShowRewarded(std::function<void()> onComplete)
{
    ++rewardedRequests;
    onRewardComplete = std::move(onComplete);
    // Rewarded ads are offered even when ads are removed.
    if (!ShowFullScreen(data().RewardedData, true)) gh::Log::Info("No rewarded ad is ready; no reward this time");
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
