// The settings record as it comes back from the preferences: any text is read
// without a crash; a text that reads as a record writes back to a text that
// reads as the same record; a text that does not read says why.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "game/core/PlayerData.h"
#include "game/core/XmlRecord.h"

namespace {
bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

bool Same(const game::PlayerData& a, const game::PlayerData& b)
{
    return a.qualityIndex == b.qualityIndex && a.difficultyIndex == b.difficultyIndex && a.disableEnemy == b.disableEnemy &&
           a.cameraWillWork == b.cameraWillWork && a.enemyCanHear == b.enemyCanHear &&
           a.enemyWalkSound == b.enemyWalkSound && SameFloat(a.enemySpeedModifier, b.enemySpeedModifier) &&
           SameFloat(a.sceneDarkness, b.sceneDarkness);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto record = game::Deserialize<game::PlayerData>(text, &error);
    if (!record) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    std::string again = game::Serialize(*record);
    auto back = game::Deserialize<game::PlayerData>(again, &error);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(Same(*record, *back));
    return 0;
}
