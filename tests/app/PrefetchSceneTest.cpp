// The game's first scene has its lightmaps started before the engine is set up (while the
// window opens), and the scene load takes them over.
#include <gtest/gtest.h>

#include "app/Runtime.h"
#include "engine/core/LoadJobs.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;

TEST(PrefetchScene, TheMenusLightmapStartsEarlyAndIsDecodedWhenTheLoadEnds)
{
    TestWorld w;
    {
        gh::LoadJobs::Batch firstLoad;
        grimhold::PrefetchScene({}, "");
        ASSERT_TRUE(w.LoadBuildScene(0).ok());
    }
    const auto& maps = gh::RenderSettings::Get().lightmaps;
    ASSERT_FALSE(maps.empty());
    ASSERT_NE(maps[0], nullptr);
    EXPECT_GT(maps[0]->width, 0);
    EXPECT_EQ(maps[0]->pixels.size(), size_t(maps[0]->width) * size_t(maps[0]->height) * 4);
    EXPECT_FALSE(w.log().contains("lightmap"));
}

TEST(PrefetchScene, AnUnknownSceneOrNoBatchStartsNothingAndFailsNothing)
{
    TestWorld w;
    grimhold::PrefetchScene({}, "Game"); // no batch open: nothing to hand the work to
    {
        gh::LoadJobs::Batch firstLoad;
        for (const char* scene : {"NoSuchScene", "99", "/nowhere/scene.json"}) grimhold::PrefetchScene({}, scene);
    }
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Error), 0);
    EXPECT_EQ(w.log().countLevel(gh::LogLevel::Warning), 0);
    EXPECT_TRUE(gh::RenderSettings::Get().lightmaps.empty());
}
