// The first network: ad objects whose state the load thread, the event thread
// and the main thread share under one lock each.
#include "KestroSdk.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace gh::ads {

// Gives the game ad objects that load a creative in the background and hand it to the ad screen.
// Each object keeps its data in a shared State that callbacks hold only weakly, so a load may
// finish after its object is gone. Each LoadAd raises a generation number, by which a late result
// is recognised and dropped. A full-screen ad goes from loading to loaded, showing and shown, and
// then needs a new LoadAd. A banner is put on the screen by a main-thread task once its creative
// arrives. Handlers are copied under the State's lock and delivered after its release.
KestroAdSize KestroAdSize::AnchoredAdaptive(int width) { return {width, width >= 728 ? 90 : 50}; }

KestroSdk::KestroSdk() : AdNetwork("kestro", "Kestro") {}
KestroSdk::~KestroSdk() = default;

// Null without a current engine or when the engine has no Kestro system, so callers test the
// result first.
KestroSdk* KestroSdk::Current()
{
    Engine* e = Engine::Current();
    return e ? e->GetSystem<KestroSdk>() : nullptr;
}

bool KestroSdk::IsTestUnit(const std::string& id)
{
    return id == kTestBannerUnit || id == kTestInterstitialUnit || id == kTestRewardedUnit || id == kTestNativeUnit;
}

void KestroSdk::Initialize(std::function<void()> onComplete)
{
    RunOnWorker([this, cb = std::move(onComplete)] {
        // Set before the event goes out, so a handler that asks initialized() gets true. LoadAd
        // does not look at this flag.
        m_initialized = true;
        if (cb) DeliverEvent(cb);
    });
}

AdAnchor ToAnchor(KestroAdPosition p)
{
    switch (p) {
    case KestroAdPosition::Top: return AdAnchor::Top;
    case KestroAdPosition::Bottom: return AdAnchor::Bottom;
    case KestroAdPosition::TopLeft: return AdAnchor::TopLeft;
    case KestroAdPosition::TopRight: return AdAnchor::TopRight;
    case KestroAdPosition::BottomLeft: return AdAnchor::BottomLeft;
    case KestroAdPosition::BottomRight: return AdAnchor::BottomRight;
    case KestroAdPosition::Center: return AdAnchor::Center;
    }
    // Reached only by a value outside the enum, since each named position has returned above.
    return AdAnchor::Bottom;
}

// ---- interstitials and rewarded ads ----------------------------------------------------

struct KestroFullScreenAd::State {
    // Shown and Failed can be left through a new LoadAd; Destroyed is final, because LoadAd
    // refuses it.
    enum Status { Idle, Loading, Loaded, Failed, Showing, Shown, Destroyed };
    mutable std::mutex mutex;
    Status status = Idle;
    uint64_t generation = 0;
    AdCreative creative;
    // A ClockSeconds() time, meaningful only while the status is Loaded.
    double expiresAt = 0;
    std::function<void()> onLoaded, onClosed;
    std::function<void(const std::string&)> onFailed;
    std::function<void(const KestroReward&)> onReward;
};

KestroFullScreenAd::KestroFullScreenAd(std::string unitId, bool rewarded)
    : m_state(std::make_shared<State>()), m_unitId(std::move(unitId)), m_rewarded(rewarded)
{
}

// A callback may have the State locked at this moment and keep it alive a little longer; Destroy
// marks it first, so the status checks stop that callback.
KestroFullScreenAd::~KestroFullScreenAd() { Destroy(); }

void KestroFullScreenAd::SetOnAdLoaded(std::function<void()> h)
{
    // Handlers are read when a load ends, not when it starts, so one set during a load still
    // counts.
    std::lock_guard lock(m_state->mutex);
    m_state->onLoaded = std::move(h);
}
void KestroFullScreenAd::SetOnAdFailedToLoad(std::function<void(const std::string&)> h)
{
    std::lock_guard lock(m_state->mutex);
    m_state->onFailed = std::move(h);
}
void KestroFullScreenAd::SetOnAdClosed(std::function<void()> h)
{
    std::lock_guard lock(m_state->mutex);
    m_state->onClosed = std::move(h);
}
void KestroFullScreenAd::SetOnReward(std::function<void(const KestroReward&)> h)
{
    std::lock_guard lock(m_state->mutex);
    m_state->onReward = std::move(h);
}

// Loading over an unshown creative gives that creative up: the status leaves Loaded at once, and a
// failed load does not bring it back.
void KestroFullScreenAd::LoadAd(const KestroAdRequest&)
{
    KestroSdk* sdk = KestroSdk::Current();
    if (!sdk) {
        Log::Warning("Kestro: no SDK in this engine; the " + m_unitId + " ad is not loaded");
        return;
    }
    uint64_t gen;
    {
        // The check and the new generation form one locked step. The lock ends before
        // LoadCreativeAsync, whose callback takes the same non-recursive mutex.
        std::lock_guard lock(m_state->mutex);
        if (m_state->status == State::Destroyed || m_state->status == State::Showing) return;
        m_state->status = State::Loading;
        gen = ++m_state->generation;
    }
    bool test = KestroSdk::IsTestUnit(m_unitId);
    std::weak_ptr<State> weak = m_state;
    std::string kind = m_rewarded ? "rewarded" : "interstitial";
    // The callback may log after the ad object is gone, so it needs its own copy of the id.
    std::string unit = m_unitId;
    sdk->LoadCreativeAsync(kind, m_unitId, test, [sdk, weak, gen, unit](Result<AdCreative> r) {
        auto s = weak.lock();
        if (!s) return;
        std::function<void()> loaded;
        std::function<void(const std::string&)> failed;
        {
            std::lock_guard lock(s->mutex);
            // After two quick LoadAd calls the first result carries 1 while the State holds 2, so
            // it is dropped without a log line or an event.
            if (s->generation != gen || s->status != State::Loading) return; // replaced or destroyed meanwhile
            if (r) {
                s->creative = r.value();
                // The life of a creative counts from its arrival: one good for 3600 seconds that
                // arrives at clock 100 can be shown until just before 3700.
                s->expiresAt = ClockSeconds() + s->creative.expiresInSeconds;
                s->status = State::Loaded;
                loaded = s->onLoaded;
            } else {
                s->status = State::Failed;
                failed = s->onFailed;
            }
        }
        if (!r) sdk->LogLater(LogLevel::Warning, "Kestro: no fill for " + unit + ": " + r.error());
        if (loaded) sdk->DeliverEvent(loaded);
        if (failed) sdk->DeliverEvent([failed, e = r.error()] { failed(e); });
    });
}

bool KestroFullScreenAd::IsLoaded() const
{
    std::lock_guard lock(m_state->mutex);
    // An expired ad keeps the status Loaded; only the clock comparison turns it away, and a new
    // LoadAd is needed to replace it.
    return m_state->status == State::Loaded && ClockSeconds() < m_state->expiresAt;
}

bool KestroFullScreenAd::IsLoading() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->status == State::Loading;
}

// Claims the ad by moving it from Loaded to Showing before the screen is asked, so a LoadAd or a
// second Show is refused while it is up.
void KestroFullScreenAd::Show()
{
    KestroSdk* sdk = KestroSdk::Current();
    AdScreen* screen = AdScreen::Current();
    FullScreenAd ad;
    {
        std::lock_guard lock(m_state->mutex);
        // The test of IsLoaded is repeated here because calling it would lock the mutex twice.
        if (m_state->status != State::Loaded || ClockSeconds() >= m_state->expiresAt) {
            Log::Warning("Kestro: the " + m_unitId + " ad is not loaded; nothing is shown");
            return;
        }
        if (!sdk || !screen) return;
        m_state->status = State::Showing;
        // Copied, not moved: if the screen refuses the ad, the State must still have its creative.
        ad.creative = m_state->creative;
    }
    ad.network = sdk->displayName();
    ad.testAd = KestroSdk::IsTestUnit(m_unitId);
    ad.rewarded = m_rewarded;
    ad.playSeconds = m_rewarded ? sdk->settings.rewardedSeconds : sdk->settings.interstitialSeconds;
    if (ad.testAd && ad.creative.caption.empty())
        ad.creative.caption = m_rewarded ? "Kestro test ad: rewarded" : "Kestro test ad: interstitial";
    std::weak_ptr<State> weak = m_state;
    ad.onReward = [sdk, weak] {
        auto s = weak.lock();
        if (!s) return;
        std::function<void(const KestroReward&)> h;
        {
            std::lock_guard lock(s->mutex);
            // Destroying an ad that is on screen does not take it down; it plays on, but its
            // reward and its end are no longer reported.
            if (s->status == State::Destroyed) return;
            h = s->onReward;
        }
        // The reward is the default one, type "Reward" and amount 1, whatever the unit.
        if (h) sdk->DeliverEvent([h] { h(KestroReward{}); });
    };
    // How the ad ended is ignored, since there is one closed event for both cases. No skip button
    // is asked for either, as skipAfterSeconds keeps its negative default.
    ad.onEnd = [sdk, weak](AdEnd) {
        auto s = weak.lock();
        if (!s) return;
        std::function<void()> h;
        {
            std::lock_guard lock(s->mutex);
            if (s->status == State::Destroyed) return;
            s->status = State::Shown;
            h = s->onClosed;
        }
        if (h) sdk->DeliverEvent(h);
    };
    // Refused while another full-screen ad is up. The claim is undone without a closed event, and
    // the old expiry time still runs.
    if (!screen->ShowFullScreen(std::move(ad))) {
        std::lock_guard lock(m_state->mutex);
        m_state->status = State::Loaded; // still there for a later show
    }
}

void KestroFullScreenAd::Destroy()
{
    std::lock_guard lock(m_state->mutex);
    // The status alone stops a running load, whose callback accepts only Loading; the generation
    // need not change.
    m_state->status = State::Destroyed;
    m_state->onLoaded = nullptr;
    m_state->onClosed = nullptr;
    m_state->onFailed = nullptr;
    m_state->onReward = nullptr;
    m_state->creative = {};
}

// ---- banner views ----------------------------------------------------------------------

struct KestroBannerView::State {
    std::mutex mutex; // guards the handlers (read on the load thread)
    std::string unitId;
    KestroAdSize size;
    KestroAdPosition position;
    // `hidden` records the game's wish even while no banner exists, and is applied when the ad
    // arrives.
    bool hidden = false, destroyed = false, loading = false;
    // 0 means no banner on the ad screen, whose own ids start at 1.
    int screenId = 0;
    uint64_t generation = 0;
    std::function<void()> onLoaded;
    std::function<void(const std::string&)> onFailed;
};

KestroBannerView::KestroBannerView(std::string unitId, KestroAdSize size, KestroAdPosition position)
    : m_state(std::make_shared<State>())
{
    m_state->unitId = std::move(unitId);
    m_state->size = size;
    m_state->position = position;
}

KestroBannerView::~KestroBannerView() { Destroy(); }

void KestroBannerView::SetOnAdLoaded(std::function<void()> h)
{
    std::lock_guard lock(m_state->mutex);
    m_state->onLoaded = std::move(h);
}
void KestroBannerView::SetOnAdFailedToLoad(std::function<void(const std::string&)> h)
{
    std::lock_guard lock(m_state->mutex);
    m_state->onFailed = std::move(h);
}

// Can be called again to refresh the view: the old banner stays up until the new creative arrives,
// and remains if that load fails.
void KestroBannerView::LoadAd(const KestroAdRequest&)
{
    KestroSdk* sdk = KestroSdk::Current();
    if (!sdk || m_state->destroyed) return;
    m_state->loading = true;
    uint64_t gen = ++m_state->generation;
    // Only exactly 300 by 250 asks for a medium rectangle; any other size loads an ordinary banner
    // creative.
    bool mrec = m_state->size.width == 300 && m_state->size.height == 250;
    std::weak_ptr<State> weak = m_state;
    std::string unit = m_state->unitId;
    sdk->LoadCreativeAsync(mrec ? "mrec" : "banner", unit, KestroSdk::IsTestUnit(unit),
                           [sdk, weak, gen, unit, mrec](Result<AdCreative> r) {
        auto s = weak.lock();
        if (!s) return;
        std::function<void()> loaded;
        std::function<void(const std::string&)> failed;
        {
            // Only the handlers are read on the load thread. The other fields belong to the main
            // thread, so the posted tasks below handle them.
            std::lock_guard lock(s->mutex);
            loaded = s->onLoaded;
            failed = s->onFailed;
        }
        if (!r) {
            sdk->LogLater(LogLevel::Warning, "Kestro: no fill for " + unit + ": " + r.error());
            sdk->PostToMain([weak, gen] {
                // A newer LoadAd may have begun meanwhile, and its loading flag must not be
                // cleared by this older failure.
                if (auto s = weak.lock(); s && s->generation == gen) s->loading = false;
            });
            if (failed) sdk->DeliverEvent([failed, e = r.error()] { failed(e); });
            return;
        }
        // The view goes on screen from the main thread; it shows itself unless hidden meanwhile.
        sdk->PostToMain([weak, gen, mrec, c = r.value(), sdk]() mutable {
            auto s = weak.lock();
            AdScreen* screen = AdScreen::Current();
            // Checked in the main-thread task, because the view can be destroyed or loaded again
            // between the arrival and this moment.
            if (!s || s->destroyed || s->generation != gen || !screen) return;
            s->loading = false;
            if (KestroSdk::IsTestUnit(s->unitId) && c.caption.empty())
                c.caption = mrec ? "Kestro test ad: medium rectangle" : "Kestro test ad: banner";
            // The old banner goes just before the new one is added, so the view never owns two.
            if (s->screenId) screen->RemoveBanner(s->screenId);
            BannerAd b;
            b.creative = std::move(c);
            b.network = sdk->displayName();
            b.testAd = KestroSdk::IsTestUnit(s->unitId);
            b.anchor = ToAnchor(s->position);
            b.widthDp = float(s->size.width);
            b.heightDp = float(s->size.height);
            s->screenId = screen->AddBanner(std::move(b));
            // AddBanner shows a banner at once, so a Hide made during the load has to be applied
            // here.
            screen->SetBannerVisible(s->screenId, !s->hidden);
        });
        // This runs on the event thread, independent of the placement posted above, so the handler
        // may still see screenId() as 0.
        if (loaded) sdk->DeliverEvent(loaded);
    });
}

void KestroBannerView::Show()
{
    m_state->hidden = false;
    if (AdScreen* screen = AdScreen::Current(); screen && m_state->screenId) screen->SetBannerVisible(m_state->screenId, true);
}

void KestroBannerView::Hide()
{
    m_state->hidden = true;
    if (AdScreen* screen = AdScreen::Current(); screen && m_state->screenId) screen->SetBannerVisible(m_state->screenId, false);
}

void KestroBannerView::Destroy()
{
    // The destructor calls this again after an explicit Destroy; the second call has nothing to
    // do.
    if (m_state->destroyed) return;
    m_state->destroyed = true;
    if (AdScreen* screen = AdScreen::Current(); screen && m_state->screenId) screen->RemoveBanner(m_state->screenId);
    m_state->screenId = 0;
    std::lock_guard lock(m_state->mutex);
    m_state->onLoaded = nullptr;
    m_state->onFailed = nullptr;
}

bool KestroBannerView::visible() const
{
    AdScreen* screen = AdScreen::Current();
    return screen && m_state->screenId && screen->bannerVisible(m_state->screenId);
}

// Stays true while the banner is hidden or being refreshed, and turns false on Destroy.
bool KestroBannerView::loaded() const { return m_state->screenId != 0; }
int KestroBannerView::screenId() const { return m_state->screenId; }

} // namespace gh::ads
