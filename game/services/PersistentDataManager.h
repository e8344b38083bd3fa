// The persistence manager of the monetization record: before its first frame
// it reads the stored record and takes only RemoveAds from it; when the
// application quits it stores the shared record under "GameData"; and it
// takes over the remote values when the remote configuration delivers them.
#pragma once

#include <string>

#include "engine/scene/Assets.h"
#include "game/core/Singleton.h"
#include "game/services/GameData.h"

namespace game {

class PersistentDataManager : public Singleton<PersistentDataManager> {
public:
    gh::AssetRef<GameData> GData; // the shared record (the facade holds the same one)

    void Awake();
    void Start() { LoadLocalData(); }
    void OnApplicationQuit();

    void LoadLocalData();
    void SaveData();
    void LoadDataFromServer(const std::string& dataInJsonFormat);

    static void Fields(auto& f) { f("GData", &PersistentDataManager::GData); }

private:
    static constexpr const char* kKey = "GameData";
};

// The project's shared record, named "GameData" among the assets; made from the defaults when absent.
gh::AssetRef<GameData> SharedGameData();

} // namespace game
