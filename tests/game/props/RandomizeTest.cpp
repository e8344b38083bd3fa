// Start-up placement: no candidates, one, with and without a parent, and a
// fair draw over many starts.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/props/Randomize.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;

namespace {
// The text goes between the brackets of the randomizer array as it stands, so it must be JSON
// objects separated by commas, without brackets of its own. The shelf is off the origin and
// turned, so a pose in its space differs from the same numbers in the world's.
std::string Scene(const std::string& candidates)
{
    return R"({"objects":[
      {"id": "shelf", "name": "Shelf", "position": [10, 0, 0], "rotation": [0, 90, 0]},
      {"name": "Item", "position": [1, 2, 3], "components": [{"type": "Randomize", "randomizer": [)" + candidates + "]}]}]}";
}

gh::GameObject* PlacedItem(TestWorld& w, const std::string& candidates)
{
    // EXPECT rather than ASSERT, since gtest's fatal checks need a function that returns void.
    EXPECT_TRUE(w.LoadSceneText(Scene(candidates)).ok());
    // Placement happens at start-up, so the item has its final pose after this frame.
    w.Step();
    return w.Find("Item");
}

void ExpectNear(gh::Vec3 a, gh::Vec3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

TEST(Randomize, NoCandidatesLeaveTheItemWhereTheSceneHasIt)
{
    TestWorld w;
    ExpectNear(PlacedItem(w, "")->transform().position(), {1, 2, 3});
}

TEST(Randomize, ACandidateWithoutAParentMovesInWorldSpaceAndOneWithAParentReparents)
{
    TestWorld w;
    gh::GameObject* item = PlacedItem(w, R"({"pos": [4, 5, 6], "rot": [0, 45, 0]})");
    ExpectNear(item->transform().position(), {4, 5, 6});
    ExpectNear(item->transform().eulerAngles(), {0, 45, 0});
    EXPECT_EQ(item->transform().parent(), nullptr);

    TestWorld w2;
    item = PlacedItem(w2, R"({"parent": "shelf", "pos": [4, 5, 6], "rot": [0, 45, 0]})");
    EXPECT_EQ(item->transform().parent(), &w2.Find("Shelf")->transform());
    // The candidate's own numbers are expected, just as without a parent, although the shelf
    // stands at x = 10.
    ExpectNear(item->transform().position(), {4, 5, 6});
    ExpectNear(item->transform().eulerAngles(), {0, 45, 0});
}

TEST(Randomize, EveryCandidateIsChosenAboutEquallyOften)
{
    // Seeded once, before the loop: the run is repeatable, while seeding at each start would
    // repeat the same draw.
    gh::Random::Seed(20261223);
    const int starts = 600;
    int counts[3] = {};
    TestWorld w;
    for (int i = 0; i < starts; ++i) {
        gh::Vec3 p = PlacedItem(w, R"({"pos": [0, 0, 0]}, {"pos": [1, 0, 0]}, {"pos": [2, 0, 0]})")->transform().position();
        // The x position doubles as the candidate's index; rounding keeps a 0.9999 from counting
        // as 0.
        ++counts[int(std::lround(p.x))];
        w.engine().UnloadScenes(); // the next game
    }
    // Chi-square with two degrees of freedom: 13.8 is the 0.1% level.
    double expected = starts / 3.0, chi = 0;
    // Each count should be 200. Counts of 180, 200 and 220 give 2 + 0 + 2 = 4, well under the
    // limit.
    for (int c : counts) chi += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi, 13.8) << counts[0] << " " << counts[1] << " " << counts[2];
    for (int c : counts) EXPECT_GT(c, 150);
}
