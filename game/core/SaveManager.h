// The settings store: keeps the one PlayerData record, reads it from the
// preferences at creation and writes it back when the settings screen
// changes it. It also stops game time while the game is out of focus.
#pragma once

#include <memory>
#include <string>

#include "game/core/PlayerData.h"
#include "game/core/Singleton.h"
#include "game/core/XmlRecord.h"

namespace game {

class SaveManager : public Singleton<SaveManager> {
public:
    std::shared_ptr<PlayerData> playerData; // present from creation on; others change fields in place

    void Awake();
    void OnInstanceFound();
    void OnApplicationFocus(bool focus);

    void Load();
    void Save();
    void NewSave();

    static void Fields(auto&) {}

    // Copies of stored texts that could not be used are kept under "<key>.damaged",
    // "<key>.damaged.2", ...: one per distinct text, at most this many.
    static constexpr int kMaxDamagedCopies = 16;

private:
    // Keeps `text` beside the record; the key it is kept under (empty when there is no room left).
    std::string KeepDamagedCopy(const std::string& text);

    std::string SaveKey = "NewDataKey";
};

} // namespace game
