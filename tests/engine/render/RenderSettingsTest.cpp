/*
 * Loads small scenes from JSON text and checks how their render section reaches the shared
 * RenderSettings and, after a Step, the fog values in Renderer::stats(). Those settings outlive
 * each test's world, so every test resets them before building its world and again at its end.
 * Refused loads are checked for what they leave behind.
 */
#include <gtest/gtest.h>

#include "RenderTestWorld.h"
#include "engine/render/RenderSettings.h"

using grimhold::test::RenderTestWorld;

namespace {
const char* kFoggyScene = R"({
  "settings": {"render": {"fog": true, "fogColor": [0.1, 0.1, 0.1], "fogStartDistance": 1, "fogEndDistance": 13,
                          "ambientLight": [0.05, 0.05, 0.05]}},
  "objects": [{"name": "cam", "components": [{"type": "Camera"}]}]
})";
}

TEST(RenderSettings, SceneSettingsSetTheFogTheFrameUses)
{
    // A failed ASSERT returns before the closing Reset, so this opening one keeps another test's
    // fog out.
    gh::RenderSettings::Reset();
    RenderTestWorld w;
    ASSERT_TRUE(w.LoadSceneText(kFoggyScene).ok());
    EXPECT_FLOAT_EQ(gh::RenderSettings::Get().fogEndDistance, 13);
    EXPECT_FLOAT_EQ(gh::RenderSettings::Get().fogStartDistance, 1);
    EXPECT_FLOAT_EQ(gh::RenderSettings::Get().fogColor.r, 0.1f);
    w.Step();
    EXPECT_TRUE(gh::Renderer::stats().fog);
    EXPECT_FLOAT_EQ(gh::Renderer::stats().fogEnd, 13);
    gh::RenderSettings::Reset();
}

TEST(RenderSettings, DarknessSetByGameCodeReachesTheNextFrame)
{
    gh::RenderSettings::Reset();
    RenderTestWorld w;
    ASSERT_TRUE(w.LoadSceneText(kFoggyScene).ok());
    // The scene already set 13, so it is 11, 9 and 7 that show each frame taking the current
    // value.
    for (float darkness : {13.0f, 11.0f, 9.0f, 7.0f}) {
        gh::RenderSettings::Get().fogEndDistance = darkness;
        w.Step();
        EXPECT_FLOAT_EQ(gh::Renderer::stats().fogEnd, darkness);
    }
    gh::RenderSettings::Reset();
}

TEST(RenderSettings, BadSectionNamesTheFieldAndFailsTheLoad)
{
    gh::RenderSettings::Reset();
    RenderTestWorld w;
    gh::Status s = w.LoadSceneText(R"({"settings": {"render": {"fogEndDistance": "far"}}, "objects": []})");
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("fogEndDistance"), std::string::npos) << s.error();
    // 300 is what Reset left in place; the refused load must not disturb it.
    EXPECT_FLOAT_EQ(gh::RenderSettings::Get().fogEndDistance, 300);

    // An end before the start is content that still loads, with a warning and a usable fog.
    ASSERT_TRUE(w.LoadSceneText(R"({"settings": {"render": {"fogStartDistance": 5, "fogEndDistance": 2}}, "objects": []})").ok());
    EXPECT_TRUE(w.log().contains("fogEndDistance 2 is not beyond fogStartDistance 5"));
    // One past the start of 5, in place of the scene's 2.
    EXPECT_FLOAT_EQ(gh::RenderSettings::Get().fogEndDistance, 6);
    gh::RenderSettings::Reset();
}

TEST(RenderSettings, ASceneThatFailsToBuildLeavesTheLiveGamesFogAndLightmaps)
{
    gh::RenderSettings::Reset();
    RenderTestWorld w;
    ASSERT_TRUE(w.LoadSceneText(kFoggyScene).ok());
    // Its render section reads well; a later section does not, so the scene is not accepted.
    gh::Status s = w.LoadSceneText(R"({"settings": {"render": {"fog": false, "fogEndDistance": 50, "lightmaps": ["Nowhere"]},
                                                    "zzz": {}}, "objects": []})");
    ASSERT_FALSE(s.ok());
    // The refused scene asked for no fog, an end of 50 and one lightmap, so each of these three
    // checks would fail had its render section been applied.
    EXPECT_TRUE(gh::RenderSettings::Get().fog);
    EXPECT_FLOAT_EQ(gh::RenderSettings::Get().fogEndDistance, 13);
    EXPECT_TRUE(gh::RenderSettings::Get().lightmaps.empty());
    w.Step();
    EXPECT_FLOAT_EQ(gh::Renderer::stats().fogEnd, 13);
    gh::RenderSettings::Reset();
}
