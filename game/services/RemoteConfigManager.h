// The remote values: at start it checks the remote-configuration service,
// compares the stored and the running version, fetches (past the cache when
// the version is new), activates, and hands this game's record to the
// persistence manager. Every step continues on the main thread.
#pragma once

#include "engine/net/RemoteConfig.h"
#include "engine/scene/Fields.h"
#include "game/core/Singleton.h"

namespace game {

class RemoteConfigManager : public Singleton<RemoteConfigManager> {
public:
    // The games of the maker whose values share the service; each reads the key of its name.
    enum class ListOfGames { Grimhold, Wardmoor, Tollbrook };

    ListOfGames currentGame = ListOfGames::Grimhold;
    bool isServiceInitialized = false;
    bool isDataFetched = false;
    bool CanFetchNewValues = false; // true: the fetch ignores cached values

    void Start();

    void CheckForNewerVersion();
    void FetchConfigValues(bool fetchFast);
    void ActivateValues(const gh::net::RemoteConfigTask& task);
    void AssignData();

    static const char* KeyOf(ListOfGames game);

    static void Fields(auto& f)
    {
        f("currentGame", &RemoteConfigManager::currentGame);
        f("CanFetchNewValues", &RemoteConfigManager::CanFetchNewValues);
    }

private:
    gh::net::RemoteConfig* service();
    static constexpr const char* kVersionKey = "GAME_VERSION";
};

} // namespace game

template <> struct gh::EnumNames<game::RemoteConfigManager::ListOfGames> {
    static constexpr const char* names[] = {"Grimhold", "Wardmoor", "Tollbrook"};
};
