// What the remote-configuration service answers, and the game record carried in it:
// whatever the bytes, the answer is read or refused without a crash, every value read
// is text, and a record the game accepts reads back the same after it is written.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "FuzzCheck.h"
#include "engine/core/Log.h"
#include "engine/net/RemoteConfig.h"
#include "game/services/GameData.h"

namespace {
// A record the game accepted is written and read again: the same record, member for member.
void CheckRecord(const std::string& text)
{
    std::string error;
    std::optional<game::GameData> d = game::GameData::FromJson(text, &error);
    if (!d) {
        FUZZ_CHECK(text.empty() || !error.empty());
        return;
    }
    std::string written = d->ToJson();
    std::optional<game::GameData> again = game::GameData::FromJson(written, &error);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->ToJson() == written);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gh::Log::SetStderr(std::getenv("GRIMHOLD_FUZZ_LOG") != nullptr); // quiet unless asked
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    std::string error, skipped;
    if (gh::net::ParseRemoteValues(text, values, error, &skipped)) {
        for (const auto& [key, value] : values) CheckRecord(value);
    } else {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(values.empty());
    }
    CheckRecord(text); // the shipped record's file holds the record itself
    return 0;
}
