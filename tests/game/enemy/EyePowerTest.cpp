// The eye power in the house: the stock on the button, the view through the
// enemy's eyes for 5 seconds and what ends it sooner, the rewarded ad for an
// empty stock, eye pickups, and the enemy's body hidden from its own camera.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/enemy/CollectEye.h"
#include "game/enemy/EyeFunction.h"
#include "game/player/CrosshairGUI.h"
#include "game/services/MonetizationManager.h"
#include "game/ui/UI_GamePlay.h"
#include "support/HouseWorld.h"

using namespace game;
using grimhold::test::House;

namespace {
const char* kEnemyOff = "<PlayerData><difficultyIndex>0</difficultyIndex><disableEnemy>true</disableEnemy></PlayerData>";

struct Eyes : House {
    EyeFunction* eyes() { return w.engine().FindObjectOfType<EyeFunction>(true); }
    std::string label() { return eyes()->textMesh->text; }
    std::string picture() { return eyes()->spriteAnimator->neutralSprite; }
    MonetizationManager* ads() { return MonetizationManager::Instance(); }
    gh::GameObject* playerCam() { return &FirstPersonController::Instance->playerCam->gameObject(); }
    gh::GameObject* touch() { return UI_GamePlay::Instance->androidControls.get(); }
    gh::MeshRenderer* torso() { return enemy()->meshRenderer->GetComponent<gh::MeshRenderer>(); }
    bool viewOn() { return enemy()->enemyCam->gameObject().activeSelf(); }
    // Every switch the view flips, all in the "view on" position or all in the "off" one.
    void ExpectView(bool on)
    {
        EXPECT_EQ(viewOn(), on);
        EXPECT_EQ(FirstPersonController::Instance->DisableInput, on);
        EXPECT_EQ(playerCam()->activeSelf(), !on);
        EXPECT_EQ(touch()->activeSelf(), !on);
        EXPECT_EQ(torso()->enabled(), !on);
        EXPECT_EQ(CrosshairGUI::Instance->reticleShown(), !on); // no dot over the enemy's view
    }
    // The player a little in front of the enemy's eyes, in plain view.
    void StandBeforeTheEnemy(float distance)
    {
        gh::Transform& e = enemy()->transform();
        gh::Vec3 at = e.position() + e.forward() * distance + gh::Vec3(0, 0.9f, 0);
        PlaceAiming(at, e.position() + gh::Vec3(0, 1.5f, 0));
    }
};
} // namespace

TEST_F(Eyes, SpendingTheOnlyEyeShowsTheEnemysViewForFiveSeconds)
{
    Load("tests/HouseTestMode.json");
    EXPECT_EQ(label(), "1");
    EXPECT_EQ(picture(), "eye");
    ExpectView(false);
    Press(gh::KeyCode::E);
    EXPECT_EQ(eyes()->currentEyeCount, 0);
    EXPECT_EQ(label(), "");
    EXPECT_EQ(picture(), "watch_eye");
    ExpectView(true);
    // The player's torch goes out with his camera: the enemy's eyes bring a light of their own.
    gh::Light* sight = enemy()->enemyCam->GetComponent<gh::Light>();
    ASSERT_NE(sight, nullptr);
    EXPECT_TRUE(sight->gameObject().activeInHierarchy());
    EXPECT_GE(sight->range, 10.0f);
    // Sounds are heard from the enemy's head while the player's camera (and its listener) is off.
    EXPECT_EQ(gh::AudioListener::hearingTransform(), &enemy()->enemyCam->transform());
    w.StepSeconds(4.9f);
    EXPECT_TRUE(viewOn());
    w.StepSeconds(0.15f);
    ExpectView(false);
    EXPECT_EQ(gh::AudioListener::hearingTransform(), &playerCam()->transform());
}

TEST_F(Eyes, APauseOverTheViewResumesIntoItWithoutThePlayersLookAndWalk)
{
    Load("tests/HouseTestMode.json");
    Press(gh::KeyCode::E);
    w.StepSeconds(1.0f);
    Press(gh::KeyCode::Escape);
    ASSERT_TRUE(UI_GamePlay::Instance->isPaused);
    w.StepSeconds(10.0f); // game time stands still: the view outlasts any pause
    Press(gh::KeyCode::Escape);
    ASSERT_FALSE(UI_GamePlay::Instance->isPaused);
    ExpectView(true);
    w.StepSeconds(4.1f);
    ExpectView(false);
}

TEST_F(Eyes, LosingTheFocusPausesTheGameAndGettingItBackLeavesItPaused)
{
    Load("tests/HouseTestMode.json");
    const int asked = ads()->interstitialRequests;
    w.engine().SetFocus(false);
    EXPECT_TRUE(UI_GamePlay::Instance->isPaused);
    EXPECT_EQ(gh::Time::timeScale(), 0.0f);
    w.engine().SetFocus(true);
    w.Step();
    EXPECT_TRUE(UI_GamePlay::Instance->isPaused);
    EXPECT_EQ(gh::Time::timeScale(), 0.0f);
    EXPECT_TRUE(FirstPersonController::Instance->DisableInput);
    EXPECT_EQ(ads()->interstitialRequests, asked); // no ad for a pause the player did not ask for
    Press(gh::KeyCode::Escape);
    EXPECT_EQ(gh::Time::timeScale(), 1.0f);
    EXPECT_FALSE(FirstPersonController::Instance->DisableInput);
}

TEST_F(Eyes, AChaseOrAnAttackEndsTheViewAtOnce)
{
    for (bool attack : {false, true}) {
        SCOPED_TRACE(attack ? "attack" : "chase");
        Load("tests/HouseTestMode.json");
        Press(gh::KeyCode::E);
        w.StepSeconds(1.0f);
        ASSERT_TRUE(viewOn());
        StandBeforeTheEnemy(attack ? 1.2f : 2.0f);
        enemy()->enemyTrigger(attack);
        ASSERT_EQ(enemy()->enemyState, attack ? "Attacking" : "Chase");
        EXPECT_FALSE(viewOn());
        EXPECT_TRUE(torso()->enabled());
        if (!attack) ExpectView(false); // the capture takes the player and the controls out itself
    }
}

TEST_F(Eyes, TheEyeKeyDoesNothingWhileTheEnemyIsBusy)
{
    enum Busy { Chasing, Attacking, Dead };
    Load("tests/HouseTestMode.json");
    for (Busy busy : {Chasing, Attacking, Dead}) {
        for (int stock : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "busy " << int(busy) << ", stock " << stock);
            eyes()->currentEyeCount = stock;
            enemy()->enemyState = busy == Chasing ? "Chase" : busy == Attacking ? "Attacking" : "";
            enemy()->isDead = busy == Dead;
            int asked = ads()->rewardedRequests;
            Press(gh::KeyCode::E);
            EXPECT_EQ(eyes()->currentEyeCount, stock);
            EXPECT_EQ(ads()->rewardedRequests, asked);
            EXPECT_FALSE(viewOn());
        }
    }
}

TEST_F(Eyes, TheEyeKeyDoesNothingWithTheEnemySwitchedOff)
{
    Load("tests/HouseTestMode.json", kEnemyOff);
    ASSERT_FALSE(enemy()->gameObject().activeSelf());
    for (int stock : {1, 0}) {
        eyes()->currentEyeCount = stock;
        Press(gh::KeyCode::E);
        EXPECT_EQ(eyes()->currentEyeCount, stock);
        EXPECT_EQ(ads()->rewardedRequests, 0);
        EXPECT_TRUE(playerCam()->activeSelf());
    }
}

TEST_F(Eyes, AnEmptyStockOffersARewardedAdThatGrantsExactlyTwo)
{
    Load("tests/HouseTestMode.json");
    Press(gh::KeyCode::E);
    w.StepSeconds(5.1f);
    ASSERT_EQ(eyes()->currentEyeCount, 0);
    Press(gh::KeyCode::E);
    EXPECT_EQ(ads()->rewardedRequests, 1);
    EXPECT_FALSE(viewOn());
    w.StepSeconds(1.0f); // the ad not watched to its end: nothing
    EXPECT_EQ(eyes()->currentEyeCount, 0);
    EXPECT_EQ(picture(), "watch_eye");
    ads()->RewardedVideoComplete(); // the network's earned-reward call
    EXPECT_EQ(eyes()->currentEyeCount, 2);
    EXPECT_EQ(label(), "2");
    EXPECT_EQ(picture(), "eye");
    ads()->RewardedVideoComplete(); // one reward per ad
    EXPECT_EQ(eyes()->currentEyeCount, 2);
}

TEST_F(Eyes, AnEyePickupAddsOneAndLeavesTheScene)
{
    Load("tests/HouseTestMode.json");
    eyes()->currentEyeCount = 0;
    eyes()->ChangeSprite(false, 2);
    ASSERT_EQ(picture(), "watch_eye");
    gh::GameObject* pickup = w.Find("Eye 1");
    ASSERT_NE(pickup, nullptr);
    pickup->GetComponent<CollectEye>()->OnInteract();
    EXPECT_EQ(label(), "1");
    EXPECT_EQ(picture(), "eye");
    w.Step();
    EXPECT_EQ(w.Find("Eye 1"), nullptr);
}

TEST_F(Eyes, TheWholeBodyIsHiddenFromTheEnemysCameraAndSeenByThePlayers)
{
    Load("tests/HouseTestMode.json");
    std::vector<gh::MeshRenderer*> body;
    enemy()->gameObject().GetComponentsInChildren(body, true);
    ASSERT_FALSE(body.empty()); // the skinned body, and whatever it carries
    int eyeMask = enemy()->enemyCam->cullingMask;
    int playerMask = FirstPersonController::Instance->playerCam->cullingMask;
    for (gh::MeshRenderer* r : body) {
        int bit = 1 << r->gameObject().layer;
        EXPECT_EQ(eyeMask & bit, 0) << r->gameObject().name;
        EXPECT_NE(playerMask & bit, 0) << r->gameObject().name;
    }
}
