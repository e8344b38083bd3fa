// The preferences file as it lies in the data directory: whatever it holds, the
// store opens without a crash, a write keeps every entry it read (strings and
// others alike), and a file it cannot use is kept aside byte for byte.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzCheck.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

namespace fs = std::filesystem;

namespace {
fs::path& Dir()
{
    static fs::path d;
    return d;
}

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gh::Log::SetStderr(std::getenv("GRIMHOLD_FUZZ_LOG") != nullptr); // quiet unless asked
    // In memory where there is such a file system: every run writes (and syncs) the file.
    std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/grimhold-fuzz-prefs-XXXXXX";
    const char* d = mkdtemp(tmpl.data());
    FUZZ_CHECK(d != nullptr);
    Dir() = d;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Dir(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::error_code ec;
    for (auto& e : fs::directory_iterator(Dir(), ec)) fs::remove_all(e.path(), ec);
    fs::path file = Dir() / "preferences.json";
    std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    gh::Preferences prefs;
    prefs.Open(file.string());
    bool damaged = fs::exists(file.string() + ".damaged");
    if (damaged) {
        FUZZ_CHECK(ReadAll(file.string() + ".damaged") == bytes);
        FUZZ_CHECK(prefs.values().empty());
    }
    auto before = prefs.values();
    prefs.SetString("fuzz", "written");
    FUZZ_CHECK(prefs.Flush());

    gh::Preferences again;
    again.Open(file.string());
    FUZZ_CHECK(!fs::exists(file.string() + ".damaged.1"));
    before["fuzz"] = "written";
    FUZZ_CHECK(again.values() == before);
    if (!damaged) {
        // Entries that are not strings come back too, as they were.
        auto original = gh::ParseJson(bytes, "original");
        auto written = gh::ParseJson(ReadAll(file), "written");
        FUZZ_CHECK(original && written && written.value().is_object());
        for (auto& [k, v] : original.value().items())
            if (k != "fuzz") FUZZ_CHECK(written.value().contains(k) && written.value()[k] == v);
    }
    return 0;
}
