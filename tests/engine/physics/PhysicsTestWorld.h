// A test world with physics installed, stepped one physics step per frame,
// and a component that records the contact moments it receives.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestWorld.h"

namespace grimhold::test {

struct ContactRecorder : gh::Component {
    int enters = 0, stays = 0, exits = 0;
    std::vector<gh::Collision> collisions;
    std::vector<std::string> log;   // "enter:<other name>" and so on
    void OnTriggerEnter(gh::Collider* c) { ++enters; log.push_back("enter:" + c->gameObject().name); }
    void OnTriggerStay(gh::Collider*) { ++stays; }
    void OnTriggerExit(gh::Collider* c) { ++exits; log.push_back("exit:" + c->gameObject().name); }
    void OnCollisionEnter(const gh::Collision& c) { collisions.push_back(c); }
};

class PhysicsWorldTest {
public:
    PhysicsWorldTest()
    {
        gh::RegisterPhysicsComponents();
        gh::InstallPhysics(world.engine());
    }

    static constexpr float kStep = 0.02f;
    // Frames of exactly one physics step each.
    void Steps(int n) { world.StepFrames(n, kStep); }

    gh::GameObject* Box(const std::string& name, gh::Vec3 pos, gh::Vec3 size, bool trigger = false)
    {
        gh::GameObject* go = world.Create(name);
        go->transform().setPosition(pos);
        auto* b = go->AddComponent<gh::BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return go;
    }
    gh::Rigidbody* DynamicBox(const std::string& name, gh::Vec3 pos, gh::Vec3 size = gh::Vec3::one())
    {
        gh::GameObject* go = Box(name, pos, size);
        return go->AddComponent<gh::Rigidbody>();
    }
    gh::GameObject* Floor(float y = 0, float extent = 40)
    {
        return Box("Floor", {0, y - 0.5f, 0}, {extent, 1, extent});
    }

    TestWorld world;
};

} // namespace grimhold::test
