// The baked mesh is kept in the data directory: a second load reads it back, a
// stale or damaged file is baked again.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include "NavFixture.h"
#include "NavTestScenes.h"

namespace grimhold::test {
namespace {

namespace fs = std::filesystem;

// Gives a test its own data directory, named after the seed and the test, so that tests don't find
// each other's cache files.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("grimhold-nav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run of the same name may have left, since a leftover cache file
        // would turn an expected bake into a cache load.
        fs::remove_all(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

RuntimeOptions WithData(const TempDir& d)
{
    RuntimeOptions o;
    o.dataDir = d.path.string();
    return o;
}

// Takes the directory by reference and passes on its path, so several worlds made from one TempDir
// share a cache, as successive runs of the game would.
struct NavCacheWorld : NavWorld {
    explicit NavCacheWorld(const TempDir& d) : NavWorld(WithData(d)) {}
    // Loads the "house" scene the way the game does, with the house's colliders gathered.
    void LoadHouse()
    {
        // Replaces the gathering of colliders, so the empty scene still yields the house. The
        // geometry must equal the House(60) hashed in the damage test, or that test would look for
        // the wrong file.
        nav->gather = [](gh::Engine&, const gh::NavSettings&) { return House(60); };
        // ASSERT_TRUE returns from this method but not from the calling test, which goes on to its
        // own checks.
        ASSERT_TRUE(world.LoadSceneText(R"({"objects": []})", "house").ok());
        world.Step();
    }
};

TEST(NavCache, ReusesTheBakeOnASecondLoad)
{
    // Declared before the worlds, so it is destroyed after them and the files stay in place while
    // a world is alive.
    TempDir dir;
    {
        // The first world ends with this block, so the second can't get its mesh from memory and
        // has to read the file.
        NavCacheWorld first(dir);
        first.LoadHouse();
        EXPECT_EQ(first.nav->lastSource(), "baked");
        EXPECT_TRUE(first.world.log().contains("baked"));
    }
    NavCacheWorld second(dir);
    second.LoadHouse();
    EXPECT_EQ(second.nav->lastSource(), "cache");
    EXPECT_TRUE(second.world.log().contains("loaded from the cache"));
    EXPECT_FALSE(second.world.log().contains("baked"));
    // The cached mesh works like the baked one.
    gh::NavPath path;
    // The route climbs from height 0 to 3, so a cached mesh that lost the links between storeys
    // would fail here.
    ASSERT_TRUE(gh::NavMesh::CalculatePath({12, 0, -10}, {-10, 3, -8}, path));
    EXPECT_EQ(path.status, gh::NavPathStatus::Complete);
    // Staying in the scene does not bake again.
    second.world.StepFrames(5);
    // Counts the message after five more frames; a second bake or load would log it again.
    EXPECT_EQ(second.world.log().countContaining("Navigation mesh of"), 1);
}

enum class Damage { Corrupt, Truncated, Stale };

class NavCacheDamage : public ::testing::TestWithParam<Damage> {};

// Runs three worlds on one directory: the first writes the file, the second must notice the damage
// and bake again, and the third must be able to load what the second wrote.
TEST_P(NavCacheDamage, RebuildsWhenStaleOrCorrupt)
{
    TempDir dir;
    std::string file;
    {
        NavCacheWorld first(dir);
        first.LoadHouse();
        // The file name derives from a hash of geometry and settings, so the test works out the
        // same key as the load to find the file.
        uint64_t hash = gh::NavMeshData::Hash(House(60), first.nav->settings);
        file = first.nav->CachePath(hash);
        ASSERT_TRUE(fs::exists(file));
    }
    switch (GetParam()) {
    case Damage::Corrupt: {
        // Opening for both input and output keeps the existing contents; output alone would empty
        // the file.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites eight bytes in place, so the file keeps its length and the change has to be
        // found from the contents.
        f.seekp(200);
        f.write("garbage!", 8);
        break;
    }
    case Damage::Truncated:
        fs::resize_file(file, fs::file_size(file) / 2);
        break;
    case Damage::Stale: {
        // A file under this key that was baked from other geometry.
        NavCacheWorld other(dir);
        gh::NavBuildInput room = RoomWithWall();
        // Building the room writes a sound file to the same directory under the room's key. Copied
        // over the house's file, it is undamaged but carries the wrong hash, which makes it stale
        // and not corrupt.
        other.nav->Build(room);
        fs::copy_file(other.nav->CachePath(gh::NavMeshData::Hash(room, other.nav->settings)), file,
                      fs::copy_options::overwrite_existing);
        break;
    }
    }
    {
        NavCacheWorld second(dir);
        second.LoadHouse();
        EXPECT_EQ(second.nav->lastSource(), "baked");
        // The log must tell the two causes apart, though both end in a rebuild.
        EXPECT_TRUE(second.world.log().contains(GetParam() == Damage::Stale ? "is stale" : "is corrupt"));
        EXPECT_TRUE(second.world.log().contains("rebuilding it"));
        gh::NavPath path;
        EXPECT_TRUE(gh::NavMesh::CalculatePath({12, 0, -10}, {-10, 3, -8}, path));
    }

    // The rebuilt file is good again.
    NavCacheWorld third(dir);
    third.LoadHouse();
    EXPECT_EQ(third.nav->lastSource(), "cache");
}

INSTANTIATE_TEST_SUITE_P(Damages, NavCacheDamage, ::testing::Values(Damage::Corrupt, Damage::Truncated, Damage::Stale));

// The cache file's layout as NavMeshData::Save writes it, for forging one.
struct CacheHeader {
    // The fields must keep the order and sizes of the saved file, because the forgeries write
    // through this struct straight into its bytes. The two 32-bit values fill 8 bytes, so the
    // 64-bit hash follows without padding.
    uint32_t magic, version;
    uint64_t hash;
    dtTileCacheParams tc;
    dtNavMeshParams nm;
    int32_t tilesX, tilesZ;
    uint32_t layerCount, reserved;
};
// A 32-bit value stands between the header and the first layer, so the layer starts four bytes
// after the header's end.
constexpr size_t kFirstLayer = sizeof(CacheHeader) + sizeof(uint32_t);
// Rounds up to a multiple of 4 by adding 3 and clearing the two low bits: 54 would become 56, and
// 56 stays 56.
constexpr size_t kLayerHeader = (sizeof(dtTileCacheLayerHeader) + 3) & ~size_t(3);

struct Forgery {
    const char* name;
    std::function<void(std::string&)> apply;
};

// The reference points into the string's own buffer, so it is valid until the string is resized.
// Writing through it changes the file image in place.
CacheHeader& Header(std::string& b) { return *reinterpret_cast<CacheHeader*>(b.data()); }
dtTileCacheLayerHeader& FirstLayer(std::string& b) { return *reinterpret_cast<dtTileCacheLayerHeader*>(b.data() + kFirstLayer); }

class NavCacheForgery : public ::testing::TestWithParam<Forgery> {};

// A forger who rewrites the file and its checksum gets a rebuild, never a hang or a crash.
TEST_P(NavCacheForgery, IsRefusedAsCorrupt)
{
    TestWorld w;
    // The same settings serve for the bake, the hash and the reading; a difference would get the
    // bytes refused before the forged field mattered.
    gh::NavSettings settings;
    settings.tileSize = 32;
    gh::NavBuildInput input = RoomWithWall();
    auto mesh = gh::NavMeshData::Bake(input, settings);
    ASSERT_FALSE(mesh->empty());
    fs::path file = fs::temp_directory_path() / ("grimhold-forged-" + std::string(GetParam().name) + ".navcache");
    uint64_t hash = gh::NavMeshData::Hash(input, settings);
    ASSERT_TRUE(mesh->Save(file.string(), hash));
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bytes are in memory now, and the rest of the test works on them without the file.
    fs::remove(file);
    std::string why;
    // The untouched bytes must load first, which shows that the later refusal comes from the
    // forged field.
    ASSERT_NE(gh::NavMeshData::FromCacheBytes(bytes, hash, settings, why), nullptr) << why;

    GetParam().apply(bytes);
    // Seals the changed bytes under the same hash, so neither the checksum nor the key gives the
    // forgery away and the check of the field itself has to refuse it.
    ASSERT_TRUE(gh::NavMeshData::SealCache(bytes, hash));
    EXPECT_EQ(gh::NavMeshData::FromCacheBytes(bytes, hash, settings, why), nullptr);
    // A search with rfind at position 0 can match nowhere but at the start, so this tests that the
    // reason begins with "corrupt (".
    EXPECT_EQ(why.rfind("corrupt (", 0), 0u) << why;
}

// The values fit their fields but not the bake. Two counts of 1 << 20 multiply to 2^40, whose low
// 32 bits are zero, so a product cut to an int would look harmless. A width of 255 is the most its
// byte can hold.
INSTANTIATE_TEST_SUITE_P(
    Forgeries, NavCacheForgery,
    ::testing::Values(
        Forgery{"TileCountOverflowsAnInt", [](std::string& b) { Header(b).tilesX = Header(b).tilesZ = 1 << 20; }},
        Forgery{"TileGridLargerThanTheBake", [](std::string& b) { Header(b).tilesX = 4000; }},
        Forgery{"HugeTileCacheSize", [](std::string& b) { Header(b).tc.maxTiles = 1 << 30; }},
        Forgery{"HugeObstacleCount", [](std::string& b) { Header(b).tc.maxObstacles = 1 << 30; }},
        Forgery{"HugeNavMeshSize", [](std::string& b) { Header(b).nm.maxPolys = 0x7fffffff; }},
        Forgery{"OtherCellSize", [](std::string& b) { Header(b).tc.cs = 0.01f; }},
        Forgery{"OriginNotANumber", [](std::string& b) { Header(b).tc.orig[0] = Header(b).nm.orig[0] = std::nanf(""); }},
        Forgery{"MoreLayersThanTiles", [](std::string& b) { Header(b).layerCount = 0xffffffffu; }},
        Forgery{"LayerOutsideTheGrid", [](std::string& b) { FirstLayer(b).tx = 1000; }},
        Forgery{"LayerOfAnotherSize", [](std::string& b) { FirstLayer(b).width = 255; }},
        Forgery{"LayerRangeOutside", [](std::string& b) { FirstLayer(b).maxx = 200; }},
        Forgery{"LayerBoundsNotNumbers", [](std::string& b) { FirstLayer(b).bmin[1] = std::nanf(""); }},
        Forgery{"LayerConnectsOffItsEdge", [](std::string& b) {
            // The first cell's connections lie after its heights and areas; bit 0 leads to x - 1.
            size_t cells = size_t(FirstLayer(b).width) * FirstLayer(b).height;
            // Heights and areas take one byte a cell, so the connections start at twice the cell
            // count; a layer of 10 by 10 would have them at 200. The first cell has x = 0, so the
            // added connection leads off the layer.
            b[kFirstLayer + kLayerHeader + cells * 2] |= 1;
        }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace grimhold::test
