// The remote-configuration client: string values by key, fetched from the
// game's configuration service (one JSON object of strings), kept in a cache
// file in the data directory, and made visible by an explicit activation.
// Fetching and activating run on the client's own worker thread; every result
// is continued on the main thread through the engine's dispatcher.
//
// Without a service address the client reports its dependencies unavailable:
// nothing is fetched and the game keeps its built-in values.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/MainThreadDispatcher.h"

namespace gh::net {

class Worker;

enum class DependencyStatus { Available, UnavailableMissing };
enum class LastFetchStatus { Success, Failure, Pending };

// What a continuation is given: how the asynchronous step ended.
struct RemoteConfigTask {
    bool completed = false; // ran to its end
    bool faulted = false;   // ended with an error (see error)
    std::string error;
};

struct RemoteConfigSettings {
    std::string address;                       // the service's URL; empty: no service
    double defaultCacheExpirySeconds = 43200;  // 12 hours
    double timeoutSeconds = 5;
    size_t maxBytes = 64 * 1024;
    std::string cacheFile;                     // empty: no cache (values live for this run only)
    std::string caFile;                        // empty: the system's certificates

    // The "remoteConfig" section of the project settings.
    static RemoteConfigSettings FromProject();
};

class RemoteConfig {
public:
    // `lockstep`: the work waits for RunQueued instead of running on a thread of its own.
    RemoteConfig(RemoteConfigSettings settings, DispatcherPtr dispatcher, bool lockstep = false);
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    using Continuation = std::function<void(const RemoteConfigTask&)>;

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> onMainThread);
    // Values younger than the expiry come from the cache; otherwise from the service.
    void Fetch(double cacheExpirySeconds, Continuation onMainThread);
    void Fetch(Continuation onMainThread) { Fetch(m_settings.defaultCacheExpirySeconds, std::move(onMainThread)); }
    LastFetchStatus lastFetchStatus() const { return m_lastFetch.load(); }
    // Makes the last fetched values the active ones.
    void Activate(Continuation onMainThread);
    // The active value of a key; empty when it has none.
    std::string GetString(const std::string& key) const;

    const RemoteConfigSettings& settings() const { return m_settings; }
    // How many fetches went to the service (not answered from the cache); tests read it.
    int serverFetches() const { return m_serverFetches.load(); }
    // Lockstep: does the work asked for so far now, on the calling thread (the service does it
    // at each frame's start).
    void RunQueued();

private:
    void fetchNow(double cacheExpirySeconds, RemoteConfigTask& task);
    bool readCache(double cacheExpirySeconds, std::map<std::string, std::string>& values) const;
    void writeCache(const std::map<std::string, std::string>& values) const;
    void post(std::function<void()> action);
    void logLater(std::string message) const; // a warning from the worker, written on the main thread

    RemoteConfigSettings m_settings;
    DispatcherPtr m_dispatcher;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_fetched, m_active;
    bool m_hasFetched = false;
    std::atomic<LastFetchStatus> m_lastFetch{LastFetchStatus::Failure};
    std::atomic<int> m_serverFetches{0};
    std::unique_ptr<Worker> m_worker; // last: joined first on destruction
};

// The engine's default remote-configuration instance, made from the project settings with its
// cache in the data directory.
class RemoteConfigService : public EngineSystem {
public:
    explicit RemoteConfigService(RemoteConfigSettings settings);
    static RemoteConfigService* Current();
    void OnFrameBegin() override { m_client->RunQueued(); }
    RemoteConfig& instance() { return *m_client; }
    // Replaces the client with one of other settings (tools, tests); results of the old one are dropped.
    void Configure(RemoteConfigSettings settings);

private:
    std::unique_ptr<RemoteConfig> m_client;
};

// Adds the service once; `dataDir` empty keeps no cache.
RemoteConfigService* InstallRemoteConfig(Engine& engine, const std::string& dataDir);

// Reads a service answer: a JSON object whose string members are the values.
// Members of other types are skipped (and named in `skipped`); anything else fails.
bool ParseRemoteValues(const std::string& text, std::map<std::string, std::string>& values, std::string& error,
                       std::string* skipped = nullptr);

} // namespace gh::net
