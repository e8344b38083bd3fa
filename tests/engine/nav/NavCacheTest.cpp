// The baked mesh is kept in the data directory: a second load reads it back, a
// stale or damaged file is baked again.
#include <filesystem>
#include <fstream>

#include "NavFixture.h"
#include "NavTestScenes.h"

namespace grimhold::test {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("grimhold-nav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

struct NavCacheWorld : NavWorld {
    explicit NavCacheWorld(const TempDir& d) : NavWorld(WithData(d)) {}
    // Loads the "house" scene the way the game does, with the house's colliders gathered.
    void LoadHouse()
    {
        nav->gather = [](gh::Engine&, const gh::NavSettings&) { return House(60); };
        ASSERT_TRUE(world.LoadSceneText(R"({"objects": []})", "house").ok());
        world.Step();
    }
};

TEST(NavCache, ReusesTheBakeOnASecondLoad)
{
    TempDir dir;
    {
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
    ASSERT_TRUE(gh::NavMesh::CalculatePath({12, 0, -10}, {-10, 3, -8}, path));
    EXPECT_EQ(path.status, gh::NavPathStatus::Complete);
    // Staying in the scene does not bake again.
    second.world.StepFrames(5);
    EXPECT_EQ(second.world.log().countContaining("Navigation mesh of"), 1);
}

enum class Damage { Corrupt, Truncated, Stale };

class NavCacheDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(NavCacheDamage, RebuildsWhenStaleOrCorrupt)
{
    TempDir dir;
    std::string file;
    {
        NavCacheWorld first(dir);
        first.LoadHouse();
        uint64_t hash = gh::NavMeshData::Hash(House(60), first.nav->settings);
        file = first.nav->CachePath(hash);
        ASSERT_TRUE(fs::exists(file));
    }
    switch (GetParam()) {
    case Damage::Corrupt: {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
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

} // namespace
} // namespace grimhold::test
