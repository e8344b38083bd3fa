// Fetch, cache and activation of the remote values.
#include "RemoteConfig.h"

#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/net/Worker.h"
#include "engine/scene/ProjectSettings.h"

namespace gh::net {

namespace {

// Nesting limit for both the service's answer and the cache file. A cache needs one level more
// than an answer, since the values sit inside its outer object.
constexpr int kMaxDepth = 8;

// Wall-clock time, because the number is stored in the cache and compared in a later run. A steady
// clock has no meaning across restarts.
double NowSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The remote values and their cache: one record of strings, never deep; deeper is refused whole.
nlohmann::json ParseBounded(const std::string& text, const std::string& source)
{
    auto parsed = ParseJson(text, source, kMaxDepth);
    return parsed ? std::move(parsed.value()) : nlohmann::json(nlohmann::json::value_t::discarded);
}

} // namespace

// Starts from the struct's defaults and replaces only what the section supplies properly. A
// missing key or one of the wrong type silently keeps the default, while a number out of range
// keeps it with a warning. The cache file is not read here; InstallRemoteConfig sets it.
RemoteConfigSettings RemoteConfigSettings::FromProject()
{
    RemoteConfigSettings s;
    const nlohmann::json& j = ProjectSettings::Section("remoteConfig");
    if (!j.is_object()) return s;
    auto str = [&](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
    };
    auto num = [&](const char* key, double& out, double lo, double hi) {
        if (auto it = j.find(key); it != j.end() && it->is_number()) {
            double v = it->get<double>();
            if (v >= lo && v <= hi) out = v;
            else Log::Warning(Str("Project setting remoteConfig.", key, " = ", v, " is outside ", lo, "..", hi, "; using ", out));
        }
    };
    str("address", s.address);
    str("caFile", s.caFile);
    num("defaultCacheExpirySeconds", s.defaultCacheExpirySeconds, 0, 30 * 86400.0);
    num("timeoutSeconds", s.timeoutSeconds, 0.1, 60);
    // The setting is in kilobytes and the field in bytes. The default 65536 becomes 64, so an
    // absent key converts back to the same value, and a setting of 1.5 gives 1536.
    double maxKb = double(s.maxBytes) / 1024.0;
    num("maxKilobytes", maxKb, 1, 1024);
    s.maxBytes = size_t(maxKb * 1024.0);
    return s;
}

namespace {
// The values of an answer already read: the string members of one JSON object.
bool ReadRemoteValues(const nlohmann::json& j, std::map<std::string, std::string>& values, std::string& error,
                      std::string* skipped)
{
    // Checked before values is cleared, so a failure leaves the caller's map as it was. The error
    // text is a fragment that fetchNow completes, as in "the answer is a JSON array, not an object
    // of values".
    if (!j.is_object()) {
        error = std::string("a JSON ") + j.type_name() + ", not an object of values";
        return false;
    }
    values.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        // For {"a": "1", "b": 2} the map receives only a, and skipped becomes "b (number)". A
        // wrongly typed member does not fail the rest.
        if (it.value().is_string()) values[it.key()] = it.value().get<std::string>();
        else if (skipped) *skipped += (skipped->empty() ? "" : ", ") + it.key() + " (" + it.value().type_name() + ")";
    }
    return true;
}
} // namespace

bool ParseRemoteValues(const std::string& text, std::map<std::string, std::string>& values, std::string& error,
                       std::string* skipped)
{
    nlohmann::json j = ParseBounded(text, "the remote values");
    if (j.is_discarded()) {
        error = "not JSON (or nested deeper than " + std::to_string(kMaxDepth) + ")";
        return false;
    }
    return ReadRemoteValues(j, values, error, skipped);
}

RemoteConfig::RemoteConfig(RemoteConfigSettings settings, DispatcherPtr dispatcher, bool lockstep)
    : m_settings(std::move(settings)), m_dispatcher(std::move(dispatcher)),
      m_worker(std::make_unique<Worker>("remote-config", lockstep))
{
}

void RemoteConfig::RunQueued() { m_worker->RunQueued(); }

// The worker goes first, while the settings, mutex and maps its jobs use through the captured this
// still exist.
RemoteConfig::~RemoteConfig() { m_worker.reset(); }

// May be called on the worker thread. The message is cleaned and moved into the posted action,
// which does not touch this client and so may run after it is gone. Without a dispatcher the
// message is dropped.
void RemoteConfig::logLater(std::string message) const
{
    if (m_dispatcher) m_dispatcher->Post([message = Printable(message)] { Log::Warning(message); }); // it quotes the server
}

// Every continuation passes through here. With no dispatcher it is discarded, not run on the
// worker thread.
void RemoteConfig::post(std::function<void()> action)
{
    if (m_dispatcher) m_dispatcher->Post(std::move(action));
}

// Checks the address at once on the calling thread, without contacting the service. The answer
// still travels through the worker queue, so the continuation keeps its place behind those of
// earlier requests.
void RemoteConfig::CheckAndFixDependencies(std::function<void(DependencyStatus)> onMainThread)
{
    DependencyStatus status = DependencyStatus::Available;
    if (std::string why = CheckUrl(m_settings.address); !why.empty()) {
        if (m_settings.address.empty())
            Log::Info("Remote configuration: no service address in the project settings; the built-in values stand");
        else
            Log::Warning("Remote configuration: the address cannot be used (" + why + "); the built-in values stand");
        status = DependencyStatus::UnavailableMissing;
    }
    m_worker->Post([this, status, cb = std::move(onMainThread)]() mutable {
        post([status, cb = std::move(cb)] { cb(status); });
    });
}

void RemoteConfig::Fetch(double cacheExpirySeconds, Continuation onMainThread)
{
    // Set before the job is queued, so the caller sees Pending as soon as Fetch returns and the
    // job's own result cannot be overwritten by it.
    m_lastFetch = LastFetchStatus::Pending;
    m_worker->Post([this, cacheExpirySeconds, cb = std::move(onMainThread)]() mutable {
        RemoteConfigTask task;
        fetchNow(cacheExpirySeconds, task);
        post([task, cb = std::move(cb)] { cb(task); });
    });
}

// Runs as a worker job. It tries the cache, then the service, and fills the task in either case. A
// failure leaves the previously fetched values in place, so a later Activate still has them.
// Nothing becomes visible to GetString here.
void RemoteConfig::fetchNow(double cacheExpirySeconds, RemoteConfigTask& task)
{
    std::map<std::string, std::string> values;
    // An expiry of zero or less skips the cache and always asks the service.
    if (cacheExpirySeconds > 0 && readCache(cacheExpirySeconds, values)) {
        std::lock_guard lock(m_mutex);
        m_fetched = std::move(values);
        m_hasFetched = true;
        m_lastFetch = LastFetchStatus::Success;
        task.completed = true;
        return;
    }
    ++m_serverFetches;
    HttpRequest req;
    req.url = m_settings.address;
    req.timeoutSeconds = m_settings.timeoutSeconds;
    // The connect limit is three seconds, or less when the whole transfer is allowed less. A
    // timeout of 2 gives 2, and 5 gives 3.
    req.connectTimeoutSeconds = std::min(3.0, m_settings.timeoutSeconds);
    req.maxBytes = m_settings.maxBytes;
    req.caFile = m_settings.caFile;
    // The worker's stopping flag serves as the cancel flag, so the transfer can end early once it
    // is set instead of holding up the join for the whole timeout.
    HttpResponse res = HttpGet(req, &m_worker->stopping());
    std::string error, skipped;
    if (!res.ok) error = res.error;
    else if (!ParseRemoteValues(res.body, values, error, &skipped)) error = "the answer is " + error;
    if (!error.empty()) {
        logLater("Remote configuration: fetch from " + m_settings.address + " failed: " + error);
        m_lastFetch = LastFetchStatus::Failure;
        task.completed = true;
        task.faulted = true;
        task.error = error;
        return;
    }
    if (!skipped.empty()) logLater("Remote configuration: values that are not text were skipped: " + skipped);
    // Written before the mutex is taken, so GetString on the main thread does not wait for the
    // disk. A failed write is only logged, and the fetch still succeeds.
    writeCache(values);
    {
        std::lock_guard lock(m_mutex);
        m_fetched = std::move(values);
        m_hasFetched = true;
    }
    m_lastFetch = LastFetchStatus::Success;
    task.completed = true;
}

// Returns true only for a well-formed cache from the same address and within the expiry. On false
// the caller goes to the service, so a damaged cache costs a request and not the fetch.
bool RemoteConfig::readCache(double cacheExpirySeconds, std::map<std::string, std::string>& values) const
{
    if (m_settings.cacheFile.empty()) return false;
    std::error_code ec;
    // Looks at the entry itself without following links, so a dangling link counts as present and
    // its read error gets logged. The error code form keeps a missing file from throwing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(m_settings.cacheFile, ec))) return false; // no cache yet
    // Read without blocking and only if it is a plain file: a pipe put in its place cannot hang the fetch.
    auto text = ReadTextFile(m_settings.cacheFile, m_settings.maxBytes * 2 + 1024);
    if (!text) {
        logLater("Remote configuration: the cache is unusable (" + text.error() + "); ignored");
        return false;
    }
    nlohmann::json j = ParseBounded(text.value(), m_settings.cacheFile);
    auto bad = [&](const std::string& why) {
        logLater("Remote configuration: the cache " + m_settings.cacheFile + " is unusable (" + why + "); fetching anew");
        return false;
    };
    if (!j.is_object()) return bad("not a JSON object");
    auto at = j.find("fetchedAt");
    auto from = j.find("address");
    auto vals = j.find("values");
    if (at == j.end() || !at->is_number() || from == j.end() || !from->is_string() || vals == j.end() || !vals->is_object())
        return bad("missing fetchedAt, address or values");
    if (from->get<std::string>() != m_settings.address) return false; // another service's values
    double age = NowSeconds() - at->get<double>();
    // Written as a negation so that a NaN age is refused too. With an expiry of 43200, an age of
    // exactly 43200 is still accepted.
    if (!(age >= 0) || age > cacheExpirySeconds) return false; // too old, or from the future
    std::string error;
    if (!ReadRemoteValues(*vals, values, error, nullptr)) return bad(error);
    return true;
}

void RemoteConfig::writeCache(const std::map<std::string, std::string>& values) const
{
    if (m_settings.cacheFile.empty()) return;
    // These three members are the ones readCache requires, so the two methods must change
    // together.
    nlohmann::json j;
    j["fetchedAt"] = NowSeconds();
    j["address"] = m_settings.address;
    j["values"] = values;
    Status written = WriteFileReplacing(m_settings.cacheFile, j.dump(1));
    if (!written) logLater("Remote configuration: cannot write the cache: " + written.error());
}

// Queued behind earlier requests, so Activate called straight after Fetch applies that fetch's
// values without waiting for its continuation. If nothing was ever fetched, the active values stay
// as they are and the task still completes without a fault.
void RemoteConfig::Activate(Continuation onMainThread)
{
    m_worker->Post([this, cb = std::move(onMainThread)]() mutable {
        {
            std::lock_guard lock(m_mutex);
            // A copy, not a move: the fetched values remain available for another activation, and
            // a later fetch does not change the active ones.
            if (m_hasFetched) m_active = m_fetched;
        }
        RemoteConfigTask task;
        task.completed = true;
        post([task, cb = std::move(cb)] { cb(task); });
    });
}

// Returns a copy, since the worker may replace the map once the lock is released. A missing key
// and a key with an empty value look the same to the caller.
std::string RemoteConfig::GetString(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_active.find(key);
    return it == m_active.end() ? std::string() : it->second;
}

RemoteConfigService::RemoteConfigService(RemoteConfigSettings settings)
{
    Configure(std::move(settings));
}

void RemoteConfigService::Configure(RemoteConfigSettings settings)
{
    Engine* e = Engine::Current();
    // Destroys the old client, joining its worker, before the new one starts, so two clients never
    // work on the same cache file at once. References obtained earlier from instance() are invalid
    // afterwards.
    m_client.reset();
    m_client = std::make_unique<RemoteConfig>(std::move(settings), e ? e->dispatcher() : nullptr, e && e->lockstep);
}

RemoteConfigService* RemoteConfigService::Current()
{
    Engine* e = Engine::Current();
    return e ? e->GetSystem<RemoteConfigService>() : nullptr;
}

RemoteConfigService* InstallRemoteConfig(Engine& engine, const std::string& dataDir)
{
    // A second call returns the existing service and ignores its dataDir.
    if (auto* s = engine.GetSystem<RemoteConfigService>()) return s;
    RemoteConfigSettings settings = RemoteConfigSettings::FromProject();
    if (!dataDir.empty()) settings.cacheFile = (std::filesystem::path(dataDir) / "remote-config.json").string();
    return engine.AddSystem(std::make_unique<RemoteConfigService>(std::move(settings)), 0);
}

} // namespace gh::net
