// The first ad network's SDK ("Kestro"): banner views, a 300 x 250 medium
// rectangle, interstitials and rewarded ads, each an object the game creates
// for an ad unit, loads with a request and shows. Loads run on the SDK's load
// thread; every event (loaded, failed, closed, reward earned) arrives on the
// SDK's event thread, never on the main thread: handlers that touch the game
// must hand their work to the main-thread dispatcher. Shows and banner calls
// are main-thread calls. The published test units fill with the test pictures
// shipped with the game; other units ask the ad server of the project settings.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/ads/AdNetwork.h"
#include "engine/ads/AdScreen.h"

namespace gh::ads {

enum class KestroAdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct KestroAdSize {
    int width = 320, height = 50; // density-independent pixels
    static KestroAdSize MediumRectangle() { return {300, 250}; }
    // The anchored adaptive banner for the current orientation: the given width, a banner's height.
    static KestroAdSize AnchoredAdaptive(int width);
};

// A plain request: no keywords, targeting or extras.
struct KestroAdRequest {};

struct KestroReward {
    std::string type = "Reward";
    double amount = 1;
};

class KestroSdk : public AdNetwork {
public:
    KestroSdk();
    ~KestroSdk() override;
    static KestroSdk* Current();

    // The network's published test ad units.
    static constexpr const char* kTestBannerUnit = "kestro-test-banner";
    static constexpr const char* kTestInterstitialUnit = "kestro-test-interstitial";
    static constexpr const char* kTestRewardedUnit = "kestro-test-rewarded";
    static constexpr const char* kTestNativeUnit = "kestro-test-native";
    static bool IsTestUnit(const std::string& unitId);

    // `onComplete` runs on the SDK's event thread.
    void Initialize(std::function<void()> onComplete);
    bool initialized() const { return m_initialized.load(); }

private:
    friend class KestroFullScreenAd;
    friend class KestroBannerView;
    std::atomic<bool> m_initialized{false};
};

// What interstitials and rewarded ads share: one creative, loaded once, shown once.
class KestroFullScreenAd {
public:
    ~KestroFullScreenAd();
    KestroFullScreenAd(const KestroFullScreenAd&) = delete;
    KestroFullScreenAd& operator=(const KestroFullScreenAd&) = delete;

    void LoadAd(const KestroAdRequest& request);
    // Loaded, not yet shown, not expired.
    bool IsLoaded() const;
    bool IsLoading() const;
    void Show();
    // No event arrives after this; a load still running is dropped.
    void Destroy();

    // Handlers run on the SDK's event thread. Set them before LoadAd.
    void SetOnAdLoaded(std::function<void()> h);
    void SetOnAdFailedToLoad(std::function<void(const std::string&)> h);
    void SetOnAdClosed(std::function<void()> h);

    const std::string& adUnitId() const { return m_unitId; }

protected:
    KestroFullScreenAd(std::string unitId, bool rewarded);
    void SetOnReward(std::function<void(const KestroReward&)> h);

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::string m_unitId;
    bool m_rewarded;
};

class KestroInterstitialAd : public KestroFullScreenAd {
public:
    explicit KestroInterstitialAd(std::string unitId) : KestroFullScreenAd(std::move(unitId), false) {}
};

class KestroRewardedAd : public KestroFullScreenAd {
public:
    explicit KestroRewardedAd(std::string unitId) : KestroFullScreenAd(std::move(unitId), true) {}
    // The user watched long enough to earn the reward (SDK event thread).
    void SetOnUserEarnedReward(std::function<void(const KestroReward&)> h) { SetOnReward(std::move(h)); }
};

// A banner view of a size at a position. It shows itself once its ad has loaded (unless hidden).
// Main thread only; its loaded and failed events arrive on the SDK's event thread.
class KestroBannerView {
public:
    KestroBannerView(std::string unitId, KestroAdSize size, KestroAdPosition position);
    ~KestroBannerView();
    KestroBannerView(const KestroBannerView&) = delete;
    KestroBannerView& operator=(const KestroBannerView&) = delete;

    void LoadAd(const KestroAdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    bool visible() const;   // on screen now
    bool loaded() const;
    // The banner's id on the ad screen, 0 before its ad arrived.
    int screenId() const;

    void SetOnAdLoaded(std::function<void()> h);
    void SetOnAdFailedToLoad(std::function<void(const std::string&)> h);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

AdAnchor ToAnchor(KestroAdPosition p);

} // namespace gh::ads
