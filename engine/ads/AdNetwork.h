// What the two ad networks' SDKs share: their settings from the project file,
// a worker thread that loads creatives (and one that delivers events, for the
// network whose callbacks arrive off the main thread), and the way a load's
// result reaches the main thread. Each SDK is an engine system of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/ads/AdCreative.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Result.h"

namespace gh::net {
class Worker;
}

namespace gh::ads {

struct AdNetworkSettings {
    std::string server;            // the ad server's base URL; empty: only test ads fill
    double timeoutSeconds = 5;     // per creative, description and picture together
    double expirySeconds = 3600;   // a loaded ad older than this (or the server's own expiry) is not shown
    float interstitialSeconds = 3; // until the close button shows
    float rewardedSeconds = 5;     // until the reward (and the close button)
    float skipAfterSeconds = 3;    // videos that may be skipped
    std::string caFile;
    std::map<std::string, std::string> placements; // placement id -> kind (networks with placements)

    // The project file's "ads" -> <network> section over these defaults.
    static AdNetworkSettings FromProject(const std::string& network);
};

// Seconds for expiries and retries: a steady clock; in a lockstep engine its unscaled time,
// so that an ad expires at the same frame on every run.
double ClockSeconds();

class AdNetwork : public EngineSystem {
public:
    AdNetwork(std::string network, std::string displayName);
    ~AdNetwork() override;

    AdNetworkSettings settings;
    const std::string& displayName() const { return m_displayName; }
    // Loads made and events delivered so far (tests wait for their workers).
    bool idle() const;
    // In lockstep, the loads and events handed over since the last frame are done here,
    // before the dispatcher runs what they hand to the main thread.
    void OnFrameBegin() override;

protected:
    using Loaded = std::function<void(Result<AdCreative>)>;
    // Starts loading a creative on the load worker; `done` runs on that worker.
    // Main thread (finds the test picture in the asset folders).
    void LoadCreativeAsync(const std::string& kind, const std::string& unitId, bool testMode, Loaded done);
    // Runs on the network's event thread (its callbacks arrive there).
    void DeliverEvent(std::function<void()> event);
    // Runs on the main thread in the next frame.
    void PostToMain(std::function<void()> action);
    // Runs on the load worker.
    void RunOnWorker(std::function<void()> job);
    // A log line from a worker, written on the main thread in the next frame.
    void LogLater(LogLevel level, std::string message);
    const std::atomic<bool>& stopping() const;

    std::string m_network;
    std::string m_displayName;
    DispatcherPtr m_dispatcher;
    std::unique_ptr<net::Worker> m_loads;
    std::unique_ptr<net::Worker> m_events;
};

} // namespace gh::ads
