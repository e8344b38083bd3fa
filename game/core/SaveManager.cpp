// Loading and saving the settings record.
#include "SaveManager.h"

#include "engine/core/Time.h"

namespace game {

void SaveManager::Awake()
{
    if (RegisterInstance() && !playerData) Load();
}

void SaveManager::OnInstanceFound()
{
    // Asked for before its own creation step ran: the record must be there already.
    if (!playerData) Load();
}

void SaveManager::Load()
{
    gh::Preferences& prefs = gh::Engine::Get().prefs();
    if (!prefs.HasKey(SaveKey)) {
        NewSave();
        return;
    }
    std::string text = prefs.GetString(SaveKey);
    std::string error;
    auto record = Deserialize<PlayerData>(text, &error);
    if (!record) {
        // Keep what was stored where it can be recovered, and say so, before starting afresh.
        std::string backupKey = SaveKey + ".damaged";
        prefs.SetString(backupKey, text);
        gh::Log::Warning("Stored settings under \"" + SaveKey + "\" cannot be read (" + error + "); kept under \"" +
                         backupKey + "\"; starting with new settings");
        NewSave();
        return;
    }
    playerData = std::make_shared<PlayerData>(*record);
}

void SaveManager::Save()
{
    if (!playerData) return;
    gh::Engine::Get().prefs().SetString(SaveKey, Serialize(*playerData));
}

void SaveManager::NewSave()
{
    playerData = std::make_shared<PlayerData>();
    Save();
    gh::Log::Warning("Creating New Save File");
}

void SaveManager::OnApplicationFocus(bool focus)
{
    if (gh::Engine::Get().isEditor) return;
    gh::Time::setTimeScale(focus ? 1.0f : 0.0f);
}

} // namespace game
