// The house as the tests play it: the game scene (or its test-mode copy, which
// skips the wake-up) loaded with a stored difficulty, the player placed and
// aimed by hand, and keys pressed for one frame.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "app/Runtime.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "game/enemy/Enemy.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerManager.h"
#include "engine/physics/Colliders.h"
#include "game/props/PadLock.h"
#include "game/props/SimpleDoorTrigger.h"
#include "support/Records.h"
#include "support/TestWorld.h"

namespace grimhold::test {


// The house's (0, 0, 0) in the world.
constexpr gh::Vec3 kHouseOrigin{-58.5f, -10.2f, 18.5f};

// A trigger door of the kind the house can hold (a leaf and the volume in front of it), put at a
// place of the house at run time: the house itself has none since its wardrobe became a hiding place.
inline game::SimpleDoorTrigger* AddTriggerDoor(TestWorld& w, gh::Vec3 at)
{
    gh::GameObject* leaf = w.Create("Test Door Leaf");
    leaf->transform().setPosition(at + gh::Vec3(0.5f, -0.9f, 0.5f));
    gh::GameObject* volume = w.Create("Test Door Trigger");
    volume->transform().setPosition(at);
    auto* box = volume->AddComponent<gh::BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    auto* door = volume->AddComponent<game::SimpleDoorTrigger>();
    door->Door = leaf;
    door->SmoothRotation = 3;
    door->InteractTextStyle.fontSize = 34;
    door->InteractTextStyle.alignment = gh::TextAnchor::MiddleCenter;
    gh::Physics::SyncTransforms();
    return door;
}

struct House : ::testing::Test {
    TestWorld w;
    void Load(const char* scene, const char* record = kDifficulty2)
    {
        w.engine().prefs().SetString("NewDataKey", record);
        gh::Status s = w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/" + scene);
        ASSERT_TRUE(s.ok()) << s.error();
        w.Step();
    }
    gh::GameObject* player() { return &game::FirstPersonController::Instance->gameObject(); }
    game::Enemy* enemy() { return game::Enemy::Instance.get(); }
    game::PlayerManager* fate() { return game::PlayerManager::Instance.get(); }
    game::PadLock* padlock() { return w.Find("Padlock")->GetComponent<game::PadLock>(); }
    // Puts the player somewhere, facing a way; the look takes up the new facing when re-enabled.
    void Place(gh::Vec3 at, float yaw, float pitch = 0)
    {
        gh::GameObject* p = player();
        p->transform().setPosition(at);
        p->transform().setEulerAngles({0, yaw, 0});
        w.Find("Player Camera")->transform().setLocalEulerAngles({pitch, 0, 0});
        gh::Physics::SyncTransforms();
        game::FirstPersonController::Instance->setEnabled(false);
        game::FirstPersonController::Instance->setEnabled(true);
    }
    // Puts the player at `at` with the centre of the view on `target`.
    void PlaceAiming(gh::Vec3 at, gh::Vec3 target)
    {
        gh::Vec3 eye = at + w.Find("Player Camera")->transform().localPosition();
        gh::Vec3 d = target - eye;
        float yaw = std::atan2(d.x, d.z) * gh::kRad2Deg;
        float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * gh::kRad2Deg;
        Place(at, yaw, pitch);
    }
    // A key held down for one frame.
    void Press(gh::KeyCode k)
    {
        gh::Input::SetKey(k, true);
        w.Step();
        gh::Input::SetKey(k, false);
    }
    void TearDown() override { gh::Input::Reset(); }
};

} // namespace grimhold::test
