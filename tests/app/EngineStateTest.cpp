// Engine modules keep their state in the engine: an engine made after another
// one starts from the defaults, whatever the first one changed.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"

namespace {

TEST(EngineState, ASecondEngineSharesNothingWithTheFirst)
{
    {
        // The inner block ends this engine's life before the second one is made, so the two never
        // overlap.
        gh::Engine first;
        gh::Assets::AddSearchPath("/nowhere");
        gh::Assets::Add<int>("answer", std::make_shared<int>(42));
        // Proves the asset could be found while the first engine lived; without this, the later
        // check that it is gone could pass for the wrong reason.
        ASSERT_TRUE(gh::Assets::Load<int>("answer"));
        gh::SceneManager::SetBuildList({"scenes/A.json", "scenes/B.json"});
        // The values set here differ from the defaults expected below, 11 against 300 for the fog
        // and 0.25 against 1 for the volume, so a leftover would show.
        gh::RenderSettings::Get().fogEndDistance = 11;
        gh::AudioListener::settings().pause = true;
        gh::AudioListener::settings().volume = 0.25f;
        gh::physics_detail::GetSettings().gravity = {0, -1, 0};
    }
    gh::Engine second;
    EXPECT_TRUE(gh::Assets::searchPaths().empty());
    EXPECT_FALSE(gh::Assets::Load<int>("answer"));
    EXPECT_EQ(gh::SceneManager::sceneCountInBuildSettings(), 0);
    EXPECT_FLOAT_EQ(gh::RenderSettings::Get().fogEndDistance, 300);
    EXPECT_FALSE(gh::AudioListener::settings().pause);
    EXPECT_FLOAT_EQ(gh::AudioListener::settings().volume, 1);
    EXPECT_FLOAT_EQ(gh::physics_detail::GetSettings().gravity.y, -9.81f);
}

} // namespace
