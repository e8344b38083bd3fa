// Loading and saving the settings record.
#include "SaveManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/Interfaces.h"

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
        std::string backupKey = KeepDamagedCopy(text);
        gh::Log::Warning("Stored settings under \"" + SaveKey + "\" cannot be read (" + error + "); " +
                         (backupKey.empty() ? std::string("no room left to keep a copy") : "kept under \"" + backupKey + "\"") +
                         "; starting with new settings");
        NewSave();
        return;
    }
    // Values that no settings screen writes: each takes its new-record value, the
    // stored text is kept, and the record stays as it was stored until the next save.
    PlayerData fresh;
    std::string repaired;
    auto check = [&](float& v, const float (&range)[2], float fallback, const char* name) {
        if (std::isfinite(v) && v >= range[0] && v <= range[1]) return;
        repaired += gh::Str(repaired.empty() ? "" : ", ", name, " ", v, " (", range[0], " to ", range[1], ") is now ", fallback);
        v = fallback;
    };
    check(record->enemySpeedModifier, PlayerData::kSpeedModifierRange, fresh.enemySpeedModifier, "enemySpeedModifier");
    check(record->sceneDarkness, PlayerData::kDarknessRange, fresh.sceneDarkness, "sceneDarkness");
    if (!repaired.empty()) {
        std::string backupKey = KeepDamagedCopy(text);
        gh::Log::Warning("Stored settings under \"" + SaveKey + "\" hold values out of range: " + repaired +
                         (backupKey.empty() ? std::string() : "; the stored text is kept under \"" + backupKey + "\""));
    }
    playerData = std::make_shared<PlayerData>(*record);
}

std::string SaveManager::KeepDamagedCopy(const std::string& text)
{
    gh::Preferences& prefs = gh::Engine::Get().prefs();
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        std::string key = SaveKey + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
        if (!prefs.HasKey(key)) {
            prefs.SetString(key, text);
            return key;
        }
        if (prefs.GetString(key) == text) return key; // this very text is kept already
    }
    return {};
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
    // The focus coming back does not resume a game the pause menu holds (it paused itself
    // when the focus went).
    if (IPauseMenu* menu = Seam<IPauseMenu>::Get(); focus && menu && menu->IsGamePaused()) return;
    gh::Time::setTimeScale(focus ? 1.0f : 0.0f);
}

} // namespace game
