// The navigation-mesh cache as a forger writes it into the data directory, with
// a matching hash and checksum: every file loads or is refused as corrupt, never
// a crash or a hang; a mesh it loads answers queries and carves obstacles.
//
// The harness seals each input (hash and checksum), so the fuzzer works on the
// header and the tiles behind them rather than on the checksum.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

namespace {
constexpr uint64_t kHash = 0x5eed5eed5eed5eedull;

// The settings the seed caches are baked with.
gh::NavSettings Settings()
{
    gh::NavSettings s;
    s.cellSize = 0.3f;
    s.cellHeight = 0.2f;
    s.tileSize = 16;
    return s;
}

// Seeds: GRIMHOLD_NAV_SEED_DIR=<dir> ./fuzz_nav_cache -runs=0 bakes two small
// layouts (one floor with a box on it, two floors joined by a ramp) into <dir>.
void WriteSeeds(const std::string& dir)
{
    gh::NavBuildInput one;
    one.AddBox({4, -0.5f, 4}, {8, 1, 8});
    one.AddBox({4, 0.5f, 4}, {1, 1, 1});
    gh::NavBuildInput two = one;
    two.AddBox({4, 2.5f, 11}, {8, 0.2f, 6});
    two.AddBox({4, 1.2f, 8}, {2, 0.2f, 4}, gh::Quat::Euler({-35, 0, 0}));
    int n = 0;
    for (const gh::NavBuildInput* in : {&one, &two}) {
        auto mesh = gh::NavMeshData::Bake(*in, Settings());
        FUZZ_CHECK(mesh && !mesh->empty());
        FUZZ_CHECK(mesh->Save(dir + "/baked-" + std::to_string(++n) + ".navcache", kHash));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gh::Log::SetStderr(std::getenv("GRIMHOLD_FUZZ_LOG") != nullptr); // quiet unless asked
    if (const char* dir = std::getenv("GRIMHOLD_NAV_SEED_DIR")) WriteSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    gh::NavMeshData::SealCache(bytes, kHash);
    std::string why;
    auto mesh = gh::NavMeshData::FromCacheBytes(bytes, kHash, Settings(), why);
    if (!mesh) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    gh::NavHit hit;
    mesh->SamplePosition({1, 0, 1}, 2, hit);
    gh::NavPath path;
    mesh->CalculatePath({0.5f, 0, 0.5f}, {8, 0, 8}, path);
    unsigned int ob = mesh->AddBoxObstacle({1, -1, 1}, {2, 2, 2});
    mesh->UpdateObstacles();
    mesh->CalculatePath({0.5f, 0, 0.5f}, {3, 0, 3}, path);
    mesh->RemoveObstacle(ob);
    mesh->UpdateObstacles();
    return 0;
}
