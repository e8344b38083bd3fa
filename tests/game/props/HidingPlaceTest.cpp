// The house's hiding places, each from the same table of cases: hidden, the enemy
// looking straight at the place from several spots neither sees nor catches the
// player; seen getting in, he opens it and the capture follows; and the player gets
// out again at the spot in front, with the hint naming the bound key.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "game/enemy/Enemy.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PlayerManager.h"
#include "game/props/HidingPlace.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;
using game::Enemy;
using game::HidingPlace;

namespace {
constexpr gh::Vec3 kHouse{-58.5f, -10.2f, 18.5f};
gh::Vec3 H(float x, float y, float z) { return kHouse + gh::Vec3{x, y, z}; }

const char* kLevel3 = "<PlayerData><difficultyIndex>3</difficultyIndex><disableEnemy>false</disableEnemy>"
                      "<cameraWillWork>true</cameraWillWork><enemyCanHear>true</enemyCanHear><enemyWalkSound>true"
                      "</enemyWalkSound><enemySpeedModifier>1.1</enemySpeedModifier><sceneDarkness>9</sceneDarkness></PlayerData>";

struct Place {
    const char* name;           // the furniture's object
    bool crouch;                // getting in needs a crouch
    gh::Vec3 watch[3];          // house spots the enemy looks at it from (on the floor)
    gh::Vec3 chaser;            // where he stands when he sees the player get in
};
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

float YawTo(gh::Vec3 from, gh::Vec3 to) { return std::atan2(to.x - from.x, to.z - from.z) * gh::kRad2Deg; }

class Hiding : public ::testing::TestWithParam<Place> {
protected:
    TestWorld w;
    Enemy* e = nullptr;
    gh::GameObject* player = nullptr;
    game::FirstPersonController* fpc = nullptr;
    HidingPlace* place = nullptr;

    void SetUp() override
    {
        w.engine().prefs().SetString("NewDataKey", kLevel3);
        ASSERT_TRUE(w.LoadSceneFile(grimhold::DefaultAssetsDir() + "/scenes/tests/HouseTestMode.json").ok());
        w.Step();
        e = Enemy::Instance.get();
        player = w.Find("Player");
        fpc = game::FirstPersonController::Instance.get();
        for (HidingPlace* h : w.engine().FindObjectsOfType<HidingPlace>())
            if (h->gameObject().name == GetParam().name) place = h;
        ASSERT_TRUE(e && player && fpc && place) << GetParam().name;
        // The enemy out of the way, idle, until a case puts him somewhere.
        Stand(H(20, 0, 4.6f), 0);
    }
    void TearDown() override
    {
        for (gh::KeyCode k : {gh::KeyCode::F, gh::KeyCode::LeftControl}) w.HoldKey(k, false);
    }
    void Stand(gh::Vec3 at, float yaw)
    {
        e->beInocent();
        e->agent->setEnabled(false);
        e->transform().setPosition(at);
        e->transform().setRotation(gh::Quat::Euler(0, yaw, 0));
        e->agent->setEnabled(true);
        e->beInocent();
        gh::Physics::SyncTransforms();
    }
    void Press(gh::KeyCode k)
    {
        w.HoldKey(k);
        w.Step();
        w.HoldKey(k, false);
        w.Step();
    }
    // The player in front of the place, turned to it, crouching where it needs that, then in.
    void GetIn()
    {
        gh::Vec3 exit = place->exitPosition();
        gh::Vec3 eye = place->hidePoint->transform().position();
        player->transform().setPosition(exit + gh::Vec3(0, 1.0f, 0));
        gh::Physics::SyncTransforms();
        // The body faces the hide point; the look targets follow the body.
        player->transform().setRotation(gh::Quat::Euler(0, YawTo(exit, eye), 0));
        fpc->OnEnable();
        if (GetParam().crouch) {
            w.HoldKey(gh::KeyCode::LeftControl);
            w.StepFrames(20);
        }
        Press(gh::KeyCode::F);
    }
    bool captured() { return game::PlayerManager::Instance->captured(); }
};
} // namespace

TEST_P(Hiding, HiddenThePlayerIsNotSeenFromAnyOfHisSpots)
{
    GetIn();
    ASSERT_TRUE(place->occupied());
    ASSERT_TRUE(fpc->hidden());
    for (gh::Vec3 spot : GetParam().watch) {
        Stand(H(spot.x, spot.y, spot.z), YawTo(spot, place->exitPosition() - kHouse));
        for (int i = 0; i < 90; ++i) {
            w.Step();
            ASSERT_EQ(e->enemyState, "") << "from (" << spot.x << ", " << spot.z << "), frame " << i;
        }
        EXPECT_FALSE(captured());
        EXPECT_TRUE(place->occupied());
    }
}

TEST_P(Hiding, SeenGettingInHeOpensItAndTheCaptureFollows)
{
    gh::Vec3 c = GetParam().chaser;
    gh::Vec3 exit = place->exitPosition();
    player->transform().setPosition(exit + gh::Vec3(0, 1.0f, 0));
    gh::Physics::SyncTransforms();
    Stand(H(c.x, c.y, c.z), YawTo(H(c.x, c.y, c.z), exit));
    for (int i = 0; i < 10 && e->enemyState.empty(); ++i) w.Step();
    ASSERT_EQ(e->enemyState, "Chase") << "he never saw the player by the " << GetParam().name;
    GetIn();
    ASSERT_TRUE(fpc->hidden());
    EXPECT_TRUE(e->sawPlayerHide());
    for (int i = 0; i < 60 * 10 && !captured(); ++i) w.Step();
    EXPECT_TRUE(captured());
    EXPECT_FALSE(place->occupied());
    EXPECT_TRUE(w.log().contains(std::string("Enemy opens ") + GetParam().name + " and finds the player"));
}

TEST_P(Hiding, TheInteractKeyGetsThePlayerOutAtTheSpotInFrontAndTheHintNamesIt)
{
    GetIn();
    ASSERT_TRUE(fpc->hidden());
    EXPECT_EQ(place->hint(), "Press F To Leave");
    // The hint follows the player's own binding.
    gh::InputBindings& b = gh::Input::bindings();
    size_t interact = size_t(b.Find("Interact"));
    gh::ActionBinding was = b.binding(interact);
    b.BindKey(interact, 0, gh::KeyCode::H);
    EXPECT_EQ(place->hint(), "Press H To Leave");
    b.BindKey(interact, 0, was.keys[0]);
    w.HoldKey(gh::KeyCode::LeftControl, false);
    Press(gh::KeyCode::F);
    EXPECT_FALSE(fpc->hidden());
    EXPECT_FALSE(place->occupied());
    gh::Vec3 feet = player->transform().position(), spot = place->exitPosition();
    feet.y = spot.y;
    EXPECT_LT(gh::Distance(feet, spot), 0.05f);
    EXPECT_TRUE(player->GetComponent<gh::CharacterController>()->isActiveAndEnabled());
    // Standing (up again in the open) on the floor, and free to walk away.
    w.StepFrames(30);
    EXPECT_FALSE(fpc->crouching());
    EXPECT_NEAR(player->transform().position().y, spot.y + 0.9f, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    House, Hiding,
    ::testing::Values(Place{"Wardrobe", false, {{8.5f, 0, 4.5f}, {6.0f, 0, 3.0f}, {9.0f, 0, 6.5f}}, {5.0f, 0, 4.5f}},
                      Place{"Bed", true, {{3.0f, 0, 3.5f}, {6.0f, 0, 5.5f}, {1.0f, 0, 4.0f}}, {7.5f, 0, 3.5f}}),
    [](const auto& info) { return std::string(info.param.name); });
