// The player's fate in the house: the wake-up, a capture from start to the
// wake-up with the enemy sent home, the padlock and its keys, the escape, and
// the pause menu.
#include <gtest/gtest.h>

#include "app/Runtime.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/enemy/Enemy.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/FirstPersonController.h"
#include "game/player/GrabObject.h"
#include "game/player/PlayerManager.h"
#include "game/props/Door.h"
#include "game/props/PadLock.h"
#include "game/services/MonetizationManager.h"
#include "game/ui/UI_GamePlay.h"
#include "support/HouseWorld.h"
#include "support/TestWorld.h"

using namespace game;
using grimhold::test::TestWorld;

using grimhold::test::House;

TEST_F(House, TheGameStartsWithTheWakeUpAndHandsControlOverAfterEightSeconds)
{
    Load("Game.json");
    EXPECT_TRUE(CrosshairGUI::Instance->blockRaycast);
    EXPECT_FLOAT_EQ(gh::RenderSettings::Get().fogEndDistance, 11); // the stored darkness
    EXPECT_FALSE(w.Find("Touch Controls")->activeSelf());
    w.StepSeconds(2.1f);
    EXPECT_FALSE(player()->activeSelf());
    EXPECT_TRUE(w.Find("Sequence Camera")->activeSelf());
    w.StepSeconds(6.1f);
    EXPECT_TRUE(player()->activeSelf());
    EXPECT_FALSE(w.Find("Sequence Camera")->activeSelf());
    EXPECT_FALSE(CrosshairGUI::Instance->blockRaycast);
    EXPECT_TRUE(w.Find("Touch Controls")->activeSelf());
    EXPECT_NEAR(std::fabs(gh::WrapAngle(player()->transform().localEulerAngles().y)), 180.0f, 0.01f);
}

TEST_F(House, ACaptureThrowsTheHeldItemLooksAtTheHeadAndWakesUpWithTheEnemyHome)
{
    // Ads removed: the interstitial after the blow loads on a worker, and when it is ready in
    // time it holds the game's time while this test counts frames.
    w.engine().prefs().SetString("GameData", R"({"RemoveAds":true})");
    Load("tests/HouseTestMode.json");
    GrabObject* book = w.Find("Book")->GetComponent<GrabObject>();
    book->OnInteract();
    ASSERT_TRUE(book->hasObj);
    int colour = int(padlock()->GetKeyType());
    // Walk into the enemy's reach: its volumes report the player and it attacks.
    gh::Transform& e = enemy()->transform();
    player()->transform().setPosition(e.position() + e.forward() * 1.0f + gh::Vec3(0, 1, 0));
    gh::Physics::SyncTransforms();
    for (int i = 0; i < 10 && player()->activeSelf(); ++i) w.Step();
    gh::Vec3 head = w.Find("Head")->transform().position();
    EXPECT_FALSE(book->hasObj);
    EXPECT_EQ(w.Find("Book")->transform().parent(), nullptr);
    EXPECT_FALSE(player()->activeSelf());
    EXPECT_EQ(player()->tag, "Untagged");
    EXPECT_EQ(w.log().indexOf("Dropped : Book") < w.log().indexOf("Player spotted"), true);
    // The view turns towards where the head was, and zooms towards 40.
    w.StepSeconds(1.0f);
    gh::Transform& view = w.Find("Sequence Camera")->transform();
    gh::Vec3 toHead = (head - view.position()).normalized();
    EXPECT_GT(gh::Dot(view.forward(), toHead), 0.99f);
    EXPECT_LT(w.Find("Sequence Camera")->GetComponent<gh::Camera>()->fieldOfView, 45.0f);
    // The blow lands; 4 s of knock-out, then the wake-up holds the listener paused until its end.
    for (int i = 0; i < 600 && fate()->gonnaDie(); ++i) w.Step();
    ASSERT_FALSE(fate()->gonnaDie());
    w.StepSeconds(4.05f);
    EXPECT_TRUE(gh::AudioListener::settings().pause);
    EXPECT_NE(int(padlock()->GetKeyType()), colour);
    EXPECT_GE(MonetizationManager::Instance()->interstitialRequests, 1);
    w.StepSeconds(7.9f);
    EXPECT_TRUE(gh::AudioListener::settings().pause);
    w.StepSeconds(0.2f);
    EXPECT_FALSE(gh::AudioListener::settings().pause);
    EXPECT_TRUE(player()->activeSelf());
    EXPECT_EQ(player()->tag, "Player");
    EXPECT_NEAR(gh::Distance(enemy()->transform().position(), {-40, -10.2f, 31}), 0.0f, 0.6f);
    EXPECT_EQ(enemy()->enemyState, "");
}

TEST_F(House, TheRightKeyOpensTheMainDoorsAndTheEscapeEndsInTheMenu)
{
    Load("tests/HouseTestMode.json");
    PadLock* lock = padlock();
    const char* names[] = {"Red Key", "Green Key", "Blue Key", "White Key"};
    int right = int(lock->GetKeyType()), wrong = (right + 1) % 4;
    Door* left = w.Find("Main Door Left")->GetComponent<Door>();
    Door* rightDoor = w.Find("Main Door Right")->GetComponent<Door>();
    rightDoor->setLocked(false);
    rightDoor->OnInteract(); // already open before the lock opens: the unlock closes it again
    w.StepSeconds(1);
    // Stand before the padlock, holding a key.
    auto useKeyOnLock = [&](int key) {
        w.Find(names[key])->GetComponent<GrabObject>()->OnInteract();
        gh::Vec3 lockAt = w.Find("Padlock")->transform().position();
        Place(lockAt + gh::Vec3(0, -0.35f, 1.0f), 180, 24); // standing, looking down at it
        w.Step();
        gh::Input::SetKey(gh::KeyCode::F, true);
        w.Step();
        gh::Input::SetKey(gh::KeyCode::F, false);
    };
    useKeyOnLock(wrong);
    ASSERT_TRUE(CrosshairGUI::Instance->MatchCollider(w.Find("Padlock")->GetComponent<gh::Collider>()));
    EXPECT_TRUE(left->getLocked());
    EXPECT_EQ(w.log().count("Successfully Escaped"), 0);
    useKeyOnLock(right);
    EXPECT_FALSE(left->getLocked());
    EXPECT_TRUE(left->getOpened());
    EXPECT_FALSE(rightDoor->getOpened());
    EXPECT_EQ(w.Find("Padlock")->tag, "Untagged");
    EXPECT_FALSE(w.Find("Padlock Ring Left")->activeSelf());
    EXPECT_FALSE(w.Find(names[right])->GetComponent<GrabObject>()->hasObj);
    EXPECT_EQ(w.log().count("Successfully Escaped"), 1);
    EXPECT_FALSE(enemy()->gameObject().activeSelf());
    EXPECT_EQ(w.Find("Message")->GetComponent<gh::Text>()->text,
              "Oh shit, I am so happy right now! \nIt was difficult, but i finally did it.");
    w.StepSeconds(9.9f);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "HouseTestMode");
    w.StepSeconds(0.2f);
    EXPECT_EQ(gh::SceneManager::GetActiveScene()->name, "Menu");
}

TEST_F(House, PausingFreezesTheGameKeepsTheTargetAndAsksForAnAdEachTime)
{
    Load("tests/HouseTestMode.json");
    gh::GameObject* p = player();
    gh::Vec3 doorAt = w.Find("Bedroom Door")->transform().position();
    Place(doorAt + gh::Vec3(-1.0f, 1.0f, 0.7f), 90);
    w.StepFrames(2);
    ASSERT_TRUE(CrosshairGUI::Instance->CanInteract());
    gh::Ref<gh::Collider> target = CrosshairGUI::Instance->hitCollider;
    UI_GamePlay* ui = UI_GamePlay::Instance.get();
    int ads = MonetizationManager::Instance()->interstitialRequests;
    gh::Input::SetKey(gh::KeyCode::Escape, true);
    w.Step();
    gh::Input::SetKey(gh::KeyCode::Escape, false);
    EXPECT_TRUE(ui->isPaused);
    EXPECT_EQ(gh::Time::timeScale(), 0.0f);
    EXPECT_TRUE(gh::AudioListener::settings().pause);
    EXPECT_TRUE(FirstPersonController::Instance->DisableInput);
    EXPECT_TRUE(w.Find("Pause Menu")->activeSelf());
    EXPECT_EQ(MonetizationManager::Instance()->interstitialRequests, ads + 1);
    Place(p->transform().position(), 270); // looking away while paused changes nothing
    w.StepFrames(3);
    EXPECT_EQ(CrosshairGUI::Instance->hitCollider, target);
    w.engine().SetFocus(false);
    w.engine().SetFocus(true);
    EXPECT_EQ(gh::Time::timeScale(), 0.0f); // the focus coming back leaves the paused game paused
    EXPECT_TRUE(ui->isPaused);
    gh::Input::SetKey(gh::KeyCode::Escape, true);
    w.Step();
    gh::Input::SetKey(gh::KeyCode::Escape, false);
    EXPECT_FALSE(ui->isPaused);
    EXPECT_FALSE(gh::AudioListener::settings().pause);
    EXPECT_EQ(MonetizationManager::Instance()->interstitialRequests, ads + 1); // resuming asks for nothing
    w.StepFrames(2);
    EXPECT_FALSE(CrosshairGUI::Instance->CanInteract());
}
