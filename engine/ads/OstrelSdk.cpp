// The second network: placements kept on the main thread, loads on the SDK's worker.
#include "OstrelSdk.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Worker.h"

namespace gh::ads {

OstrelSdk::OstrelSdk() : AdNetwork("ostrel", "Ostrel")
{
    // Only an empty list gets these defaults; a configured one is taken as it stands, so without a
    // "video" entry the default placement has no kind and IsReady returns false for it. The second
    // string is the kind, which load and Show branch on.
    if (settings.placements.empty())
        settings.placements = {{"video", "video"}, {"rewardedVideo", "rewarded"}, {"bannerPlacement", "banner"}};
}

// Clearing the flag makes callbacks still queued on the main thread return before they touch a
// member. The banner is held by the ad screen, so it has to be removed there by its id.
OstrelSdk::~OstrelSdk()
{
    *m_alive = false;
    if (m_bannerId)
        if (AdScreen* screen = AdScreen::Current()) screen->RemoveBanner(m_bannerId);
}

OstrelSdk* OstrelSdk::Current()
{
    Engine* e = Engine::Current();
    return e ? e->GetSystem<OstrelSdk>() : nullptr;
}

AdAnchor ToAnchor(OstrelBannerPosition p)
{
    switch (p) {
    case OstrelBannerPosition::TOP_LEFT: return AdAnchor::TopLeft;
    case OstrelBannerPosition::TOP_CENTER: return AdAnchor::Top;
    case OstrelBannerPosition::TOP_RIGHT: return AdAnchor::TopRight;
    case OstrelBannerPosition::BOTTOM_LEFT: return AdAnchor::BottomLeft;
    case OstrelBannerPosition::BOTTOM_CENTER: return AdAnchor::Bottom;
    case OstrelBannerPosition::BOTTOM_RIGHT: return AdAnchor::BottomRight;
    case OstrelBannerPosition::CENTER: return AdAnchor::Center;
    }
    // Reached only by a value outside the enumerators.
    return AdAnchor::Bottom;
}

void OstrelSdk::Initialize(const std::string& gameId, bool testMode)
{
    // The first call wins: its game id and test mode stand, whether initialisation is still
    // running or done.
    if (m_initialized || m_initializing) return;
    if (gameId.empty()) Log::Warning("Ostrel: initialising without a game id; only test ads can fill");
    m_initializing = true;
    m_gameId = gameId;
    m_testMode = testMode;
    std::weak_ptr<bool> alive = m_alive;
    float wait = initializeSeconds;
    // Both paths below end here on the main thread, where the flag is checked before any member is
    // used.
    auto started = [this, alive] {
        if (!alive.lock() || !*alive.lock()) return;
        m_initialized = true;
        m_initializing = false;
        Log::Info(std::string("Ostrel: initialised") + (m_testMode ? " in test mode" : ""));
        // Banners are left out; they load when ShowBanner or IsReady asks for them.
        for (auto& [id, kind] : settings.placements)
            if (kind != "banner") load(id);
    };
    if (m_loads->lockstep()) {
        // The wait is kept on the engine's clock: OnFrameBegin starts it when due.
        m_initAt = ClockSeconds() + wait;
        m_started = started;
        return;
    }
    RunOnWorker([this, wait, started] {
        // Stands in for the SDK's start-up talk with its servers.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
        // Sleeping in short steps lets a stop cut the wait short; with a wait of 0 the loop ends
        // at once.
        while (std::chrono::steady_clock::now() < until && !stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PostToMain(started);
    });
}

void OstrelSdk::AddListener(OstrelListener* l)
{
    // Null and repeated registrations are ignored, so an event reaches a listener once. The
    // pointers are not owned: a listener must be removed before it is destroyed.
    if (l && std::find(m_listeners.begin(), m_listeners.end(), l) == m_listeners.end()) m_listeners.push_back(l);
}

void OstrelSdk::RemoveListener(OstrelListener* l)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), l), m_listeners.end());
}

void OstrelSdk::notify(std::function<void(OstrelListener&)> call)
{
    // Delivered in the next frame, to whoever is registered then.
    std::weak_ptr<bool> alive = m_alive;
    PostToMain([this, alive, call = std::move(call)] {
        if (!alive.lock() || !*alive.lock()) return;
        // Callbacks may add or remove listeners, so the loop walks a copy and looks each one up
        // again before calling it. One removed by an earlier callback is skipped; one added
        // meanwhile waits for the next event.
        std::vector<OstrelListener*> now = m_listeners;
        for (OstrelListener* l : now)
            if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end()) call(*l);
    });
}

// An empty result means the placement is unknown; callers test for that.
std::string OstrelSdk::kindOf(const std::string& id) const
{
    auto it = settings.placements.find(id);
    return it == settings.placements.end() ? std::string() : it->second;
}

void OstrelSdk::load(const std::string& id)
{
    std::string kind = kindOf(id);
    if (kind.empty()) return;
    Placement& p = m_placements[id];
    // One load at a time for a placement, and none while its ad is on screen.
    if (p.status == Placement::Loading || p.status == Placement::Showing) return;
    p.status = Placement::Loading;
    // The number travels with the request, so loaded can tell this load's result from that of an
    // earlier one.
    uint64_t gen = ++p.generation;
    std::weak_ptr<bool> alive = m_alive;
    LoadCreativeAsync(kind, id, m_testMode, [this, alive, id, gen](Result<AdCreative> r) {
        PostToMain([this, alive, id, gen, r = std::move(r)]() mutable {
            if (!alive.lock() || !*alive.lock()) return;
            loaded(id, gen, std::move(r));
        });
    });
}

void OstrelSdk::loaded(const std::string& id, uint64_t gen, Result<AdCreative> r)
{
    Placement& p = m_placements[id];
    if (p.generation != gen || p.status != Placement::Loading) return;
    if (!r) {
        p.status = Placement::Failed;
        // No timer retries. A failure at 100 s makes IsReady hold off until 130 s, and the first
        // call from then on loads again; ShowBanner does not wait for it.
        p.retryAt = ClockSeconds() + 30;
        Log::Warning("Ostrel: no fill for placement " + id + ": " + Printable(r.error())); // the error quotes the ad server
        notify([msg = "no fill for " + id + ": " + r.error()](OstrelListener& l) { l.OnOstrelAdsDidError(msg); });
        return;
    }
    p.creative = r.value();
    if (m_testMode && p.creative.caption.empty()) p.creative.caption = "Ostrel test ad: " + id;
    p.expiresAt = ClockSeconds() + p.creative.expiresInSeconds;
    p.status = Placement::Ready;
    notify([id](OstrelListener& l) { l.OnOstrelAdsReady(id); });
    // The banner was asked for before its picture arrived, so it goes up now.
    if (id == m_bannerPlacement && m_bannerWanted) placeBanner();
}

// More than a query: it also starts loads, so polling it is what brings back an expired or failed
// placement. It returns false in the call that starts one.
bool OstrelSdk::IsReady(const std::string& id)
{
    if (!m_initialized) return false;
    if (kindOf(id).empty()) return false;
    Placement& p = m_placements[id];
    double now = ClockSeconds();
    if (p.status == Placement::Ready && now >= p.expiresAt) p.status = Placement::Idle; // expired: load anew
    if (p.status == Placement::Idle || (p.status == Placement::Failed && now >= p.retryAt)) load(id);
    return p.status == Placement::Ready;
}

void OstrelSdk::Show(const std::string& id)
{
    AdScreen* screen = AdScreen::Current();
    if (!IsReady(id) || !screen) {
        // A refused show still ends in a finish event, so a listener waiting for the result hears
        // one.
        notify([id](OstrelListener& l) { l.OnOstrelAdsDidFinish(id, OstrelShowResult::Failed); });
        return;
    }
    Placement& p = m_placements[id];
    std::string kind = kindOf(id);
    FullScreenAd ad;
    ad.creative = p.creative;
    ad.network = displayName();
    ad.testAd = m_testMode;
    ad.rewarded = kind == "rewarded";
    // A creative's own length counts only for unrewarded ads, with a floor of one second: 0 plays
    // for 1, 15 for 15.
    ad.playSeconds = ad.rewarded ? settings.rewardedSeconds : std::max(1.0f, float(p.creative.durationSeconds));
    ad.skipAfterSeconds = ad.rewarded ? -1.0f : settings.skipAfterSeconds;
    std::weak_ptr<bool> alive = m_alive;
    ad.onEnd = [this, alive, id](AdEnd how) {
        if (!alive.lock() || !*alive.lock()) return;
        // Must come before load below, which returns early while the status is Showing.
        m_placements[id].status = Placement::Idle;
        OstrelShowResult result = how == AdEnd::Finished ? OstrelShowResult::Finished : OstrelShowResult::Skipped;
        notify([id, result](OstrelListener& l) { l.OnOstrelAdsDidFinish(id, result); });
        load(id); // the next one
    };
    // Refused while another full-screen ad is up; the placement stays Ready and can be shown
    // later.
    if (!screen->ShowFullScreen(std::move(ad))) {
        notify([id](OstrelListener& l) { l.OnOstrelAdsDidFinish(id, OstrelShowResult::Failed); });
        return;
    }
    p.status = Placement::Showing;
    notify([id](OstrelListener& l) { l.OnOstrelAdsDidStart(id); });
}

void OstrelSdk::ShowBanner(const std::string& id)
{
    if (!m_initialized) {
        notify([](OstrelListener& l) { l.OnOstrelAdsDidError("banner shown before the SDK was initialised"); });
        return;
    }
    if (kindOf(id) != "banner") {
        notify([id](OstrelListener& l) { l.OnOstrelAdsDidError("placement " + id + " is not a banner"); });
        return;
    }
    // Both are recorded before loading, since loaded compares them to decide whether to place the
    // banner.
    m_bannerPlacement = id;
    m_bannerWanted = true;
    if (m_bannerId) {
        if (AdScreen* screen = AdScreen::Current()) screen->SetBannerVisible(m_bannerId, true);
        return;
    }
    Placement& p = m_placements[id];
    if (p.status == Placement::Ready) placeBanner();
    else load(id);
}

void OstrelSdk::placeBanner()
{
    AdScreen* screen = AdScreen::Current();
    Placement& p = m_placements[m_bannerPlacement];
    if (!screen || p.status != Placement::Ready) return;
    BannerAd b;
    b.creative = p.creative;
    b.network = displayName();
    b.testAd = m_testMode;
    // The position is read only here, so a later SetBannerPosition leaves a placed banner where it
    // is.
    b.anchor = ToAnchor(m_bannerPosition);
    m_bannerId = screen->AddBanner(std::move(b));
}

void OstrelSdk::HideBanner(bool destroy)
{
    // Cleared before the early return, so a banner still loading is not placed on arrival; it
    // stays Ready for the next ShowBanner.
    m_bannerWanted = false;
    AdScreen* screen = AdScreen::Current();
    if (!m_bannerId || !screen) return;
    if (destroy) {
        screen->RemoveBanner(m_bannerId);
        m_bannerId = 0;
        // With no id and an Idle status, the next ShowBanner loads a new creative.
        m_placements[m_bannerPlacement].status = Placement::Idle;
    } else {
        screen->SetBannerVisible(m_bannerId, false);
    }
}

bool OstrelSdk::bannerVisible() const
{
    AdScreen* screen = AdScreen::Current();
    return screen && m_bannerId && screen->bannerVisible(m_bannerId);
}

// In lockstep this ends the initialisation; the exchange empties m_started, so it is posted once.
void OstrelSdk::OnFrameBegin()
{
    AdNetwork::OnFrameBegin();
    // Started in a later frame, as the worker's hand-over would (the dispatcher runs it this frame).
    if (m_started && ClockSeconds() >= m_initAt) PostToMain(std::exchange(m_started, nullptr));
}

} // namespace gh::ads
