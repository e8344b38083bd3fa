// Settings, workers and hand-overs of the ad networks.
#include "AdNetwork.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Worker.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ProjectSettings.h"

namespace gh::ads {

// Starts from the struct's defaults and overwrites them key by key, so a missing or mistyped
// section, or a bad value, costs only the settings it concerns.
AdNetworkSettings AdNetworkSettings::FromProject(const std::string& network)
{
    AdNetworkSettings s;
    const nlohmann::json& ads = ProjectSettings::Section("ads");
    if (!ads.is_object()) return s;
    auto it = ads.find(network);
    if (it == ads.end() || !it->is_object()) return s;
    const nlohmann::json& j = *it;
    // An absent key is passed over silently. A bad one is refused with a warning, not clamped:
    // timeoutSeconds 90 lies outside 0.1..60, so the default 5 stays.
    auto num = [&](const char* key, auto& out, double lo, double hi) {
        auto v = j.find(key);
        if (v == j.end()) return;
        if (!v->is_number() || !std::isfinite(v->template get<double>()) || v->template get<double>() < lo ||
            v->template get<double>() > hi) {
            Log::Warning(Str("Project setting ads.", network, ".", key, " must be a number in ", lo, "..", hi, "; using ", out));
            return;
        }
        out = static_cast<std::decay_t<decltype(out)>>(v->template get<double>());
    };
    if (auto v = j.find("server"); v != j.end() && v->is_string()) s.server = v->get<std::string>();
    if (auto v = j.find("caFile"); v != j.end() && v->is_string()) s.caFile = v->get<std::string>();
    num("timeoutSeconds", s.timeoutSeconds, 0.1, 60);
    num("expirySeconds", s.expirySeconds, 1, 86400);
    num("interstitialSeconds", s.interstitialSeconds, 0, 60);
    num("rewardedSeconds", s.rewardedSeconds, 0, 120);
    num("skipAfterSeconds", s.skipAfterSeconds, 0, 60);
    if (auto v = j.find("placements"); v != j.end() && v->is_object())
        for (auto p = v->begin(); p != v->end(); ++p)
            if (p.value().is_string()) s.placements[p.key()] = p.value().get<std::string>();
    return s;
}

static bool Lockstep() { return Engine::Current() && Engine::Current()->lockstep; }

// The two clocks count from different starting points, so compare only values taken in the same
// mode.
double ClockSeconds()
{
    // A lockstep engine runs its workers' jobs on the main thread, so reading it here is safe.
    if (Lockstep()) return Engine::Current()->time().realtime;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Members are initialised in the order the class declares them: settings reads `network` before it
// is moved into m_network, and the worker names then use m_network.
AdNetwork::AdNetwork(std::string network, std::string displayName)
    : settings(AdNetworkSettings::FromProject(network)), m_network(std::move(network)),
      m_displayName(std::move(displayName)),
      m_dispatcher(Engine::Current() ? Engine::Current()->dispatcher() : nullptr),
      m_loads(std::make_unique<net::Worker>(m_network + "-loads", Lockstep())),
      m_events(std::make_unique<net::Worker>(m_network + "-events", Lockstep()))
{
}

// The + runs both queues on each pass, where || would skip the second. The loop ends after a pass
// in which neither had a job.
void AdNetwork::OnFrameBegin()
{
    // A load delivers its events, and an event may start a load: until both are quiet.
    while (m_loads->RunQueued() + m_events->RunQueued() > 0) {}
}

AdNetwork::~AdNetwork()
{
    // Left to the member destructors, m_events would go first, being declared last. This order
    // keeps it in place for callbacks of the last loads to post to.
    m_loads.reset();
    m_events.reset();
}

// A result posted to the main thread but not yet run still counts as work, so true means its
// actions have run too.
bool AdNetwork::idle() const
{
    return m_loads->idle() && m_events->idle() && (!m_dispatcher || m_dispatcher->pending() == 0);
}

const std::atomic<bool>& AdNetwork::stopping() const { return m_loads->stopping(); }

// Everything the load needs is copied into the request here, so the job doesn't read settings
// while the main thread may change them.
void AdNetwork::LoadCreativeAsync(const std::string& kind, const std::string& unitId, bool testMode, Loaded done)
{
    CreativeRequest r;
    r.network = m_network;
    r.kind = kind;
    r.unitId = unitId;
    r.testMode = testMode;
    r.server = settings.server;
    r.timeoutSeconds = settings.timeoutSeconds;
    r.caFile = settings.caFile;
    if (testMode) r.testImagePath = Assets::FindFile("textures", "ad_" + m_network + "_" + kind, {".png"});
    double expiry = settings.expirySeconds;
    m_loads->Post([this, r, expiry, done = std::move(done)] {
        // The worker's own stopping flag serves as the cancel flag, so stopping the worker can end
        // a transfer early.
        Result<AdCreative> c = LoadCreative(r, &m_loads->stopping());
        // The shorter expiry wins: 7200 from the server against a setting of 3600 gives 3600. A
        // failed result skips this, and `done` gets it all the same.
        if (c) c->expiresInSeconds = std::min(c->expiresInSeconds, expiry);
        done(std::move(c));
    });
}

void AdNetwork::DeliverEvent(std::function<void()> event) { m_events->Post(std::move(event)); }

// Without a dispatcher (no engine existed at construction) the action is dropped.
void AdNetwork::PostToMain(std::function<void()> action)
{
    if (m_dispatcher) m_dispatcher->Post(std::move(action));
}

void AdNetwork::RunOnWorker(std::function<void()> job) { m_loads->Post(std::move(job)); }

void AdNetwork::LogLater(LogLevel level, std::string message)
{
    PostToMain([level, message = Printable(message)] { Log::Write(level, message); }); // it quotes the ad server
}

} // namespace gh::ads
