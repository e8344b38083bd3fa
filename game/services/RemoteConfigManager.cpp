// The start-up sequence of the remote values.
#include "RemoteConfigManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/services/PersistentDataManager.h"

namespace game {

using namespace gh::net;

// Runs the remote values through a chain of callbacks: dependency check, version comparison,
// fetch, activation, and handing the text to the persistence manager. Each step looks the service
// up again and ends the chain quietly when it is gone. The callbacks hold a Ref instead of a bare
// pointer, so a manager destroyed in the meantime is noticed.
const char* RemoteConfigManager::KeyOf(ListOfGames game)
{
    size_t i = size_t(game);
    const auto& names = gh::EnumNames<ListOfGames>::names;
    // A number outside the enum falls back to the first name, "Grimhold".
    return i < std::size(names) ? names[i] : names[0];
}

RemoteConfig* RemoteConfigManager::service()
{
    RemoteConfigService* s = RemoteConfigService::Current();
    return s ? &s->instance() : nullptr;
}

void RemoteConfigManager::Start()
{
    RemoteConfig* rc = service();
    if (!rc) return;
    rc->CheckAndFixDependencies([self = gh::Ref<RemoteConfigManager>(this)](DependencyStatus status) {
        RemoteConfigManager* m = self.get();
        if (!m || status != DependencyStatus::Available) return;
        m->isServiceInitialized = true;
        // The comparison must come before the fetch, because it may set the flag that the next
        // line passes on.
        m->CheckForNewerVersion();
        m->FetchConfigValues(m->CanFetchNewValues);
    });
}

void RemoteConfigManager::CheckForNewerVersion()
{
    if (CanFetchNewValues) return;
    gh::Preferences& prefs = gh::Engine::Get().prefs();
    // With nothing stored the answer is "Null", which differs from a real version, so a first run
    // counts as a new version.
    std::string stored = prefs.GetString(kVersionKey, "Null");
    const std::string& running = gh::Application::version();
    if (stored != running) {
        CanFetchNewValues = true;
        prefs.SetString(kVersionKey, running);
        gh::Log::Info("Remote Values Need To Be Updated!");
        return;
    }
    CanFetchNewValues = false;
}

void RemoteConfigManager::FetchConfigValues(bool fetchFast)
{
    RemoteConfig* rc = service();
    if (!rc) return;
    auto next = [self = gh::Ref<RemoteConfigManager>(this)](const RemoteConfigTask& task) {
        if (RemoteConfigManager* m = self.get()) m->ActivateValues(task);
    };
    if (fetchFast) rc->Fetch(0.0, next);
    else rc->Fetch(next);
}

void RemoteConfigManager::ActivateValues(const RemoteConfigTask&)
{
    RemoteConfig* rc = service();
    // The fetch's outcome is read from the service; the task handed in is not looked at.
    if (!rc || rc->lastFetchStatus() != LastFetchStatus::Success) return;
    rc->Activate([self = gh::Ref<RemoteConfigManager>(this)](const RemoteConfigTask&) {
        if (RemoteConfigManager* m = self.get()) m->AssignData();
    });
}

void RemoteConfigManager::AssignData()
{
    RemoteConfig* rc = service();
    if (!rc) return;
    std::string value = rc->GetString(KeyOf(currentGame));
    if (PersistentDataManager* p = PersistentDataManager::Instance()) p->LoadDataFromServer(value);
    // Set even if the text was rejected: it marks the end of the sequence, not a changed record.
    isDataFetched = true;
}

} // namespace game
