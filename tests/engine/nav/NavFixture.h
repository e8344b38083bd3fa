// A test world with navigation installed, and agents made by hand.
#pragma once

#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"
#include "support/TestWorld.h"

namespace grimhold::test {

struct NavWorld {
    explicit NavWorld(RuntimeOptions options = {}) : world(options)
    {
        gh::RegisterNavComponents();
        nav = gh::InstallNav(world.engine());
    }

    gh::NavMeshAgent* MakeAgent(gh::Vec3 at, const std::string& name = "Agent")
    {
        gh::GameObject* go = world.Create(name);
        go->transform().setPosition(at);
        return go->AddComponent<gh::NavMeshAgent>();
    }

    // Horizontal distance, as arrival on a floor is judged.
    static float Flat(gh::Vec3 a, gh::Vec3 b)
    {
        a.y = b.y = 0;
        return gh::Distance(a, b);
    }

    TestWorld world;
    gh::NavSystem* nav = nullptr;
};

class NavFixture : public ::testing::Test, public NavWorld {};

} // namespace grimhold::test
