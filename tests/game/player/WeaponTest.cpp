// The pistol in the house: its display and buttons while held, shots that call
// the enemy and dry fire that does not, reloads by the reload sound's length,
// bullets taken into the reserve, the enemy shot down and up again at home,
// glass that breaks once, and the shot felt on the pad and captioned.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Gamepad.h"
#include "engine/ui/Text.h"
#include "game/core/OptionsManager.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"
#include "game/player/Weapon.h"
#include "game/props/BrokenGlass.h"
#include "game/ui/CaptionDisplay.h"
#include "support/HouseWorld.h"
#include "engine/ui/Strings.h"

using namespace game;
using grimhold::test::House;

namespace {
struct Pistol : House {
    Weapon* gun = nullptr;
    void SetUp() override
    {
        Load("tests/HouseTestMode.json");
        gun = w.Find("Pistol")->GetComponent<Weapon>();
        ASSERT_NE(gun, nullptr);
    }
    void Take()
    {
        gun->GetComponent<GrabObject>()->OnInteract();
        w.Step();
    }
    std::string hud() { return w.Find("Ammo Text")->GetComponent<gh::Text>()->text; }
    int inspections() { return w.log().countContaining("Enemy inspects"); }
    // Points the view at the sky of the living room: nothing to hit but the ceiling.
    void AimAtCeiling() { Place(w.Find("WP Living")->transform().position() + gh::Vec3(0, 1.1f, 0), 0, -80); }
};
} // namespace

TEST_F(Pistol, TheDisplayAndButtonsShowOnlyWhileThePistolIsHeld)
{
    gh::GameObject* shown[] = {w.Find("Ammo Display"), w.Find("Shoot Touch"), w.Find("Reload Touch")};
    for (gh::GameObject* o : shown) {
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(o->activeSelf()) << o->name;
    }
    EXPECT_EQ(gun->currentBullet, gun->intitialBullets);
    Take();
    for (gh::GameObject* o : shown) EXPECT_TRUE(o->activeSelf()) << o->name;
    EXPECT_EQ(hud(), "7/7");
    gun->GetComponent<GrabObject>()->Throw(true);
    w.Step();
    for (gh::GameObject* o : shown) EXPECT_FALSE(o->activeSelf()) << o->name;
}

TEST_F(Pistol, EveryShotCallsTheEnemyAndDryFireOnlyClicks)
{
    Take();
    AimAtCeiling();
    w.Step();
    gun->currentBullet = 1;
    Press(gh::KeyCode::Mouse0);
    EXPECT_EQ(gun->currentBullet, 0);
    EXPECT_EQ(hud(), "0/7");
    EXPECT_EQ(inspections(), 1);
    w.StepFrames(3);
    Press(gh::KeyCode::Mouse0); // empty: the click, no noise for the enemy
    EXPECT_EQ(gun->currentBullet, 0);
    EXPECT_EQ(inspections(), 1);
    // Into the ceiling, which stops it: it hits nothing but the ceiling, and the shot alone calls the enemy.
    EXPECT_EQ(w.log().countContaining("Shot hits"), w.log().countContaining("Shot hits Ceiling"));
}

TEST_F(Pistol, FireAndReloadInOneFrameOnlyShoots)
{
    Take();
    AimAtCeiling();
    gun->currentBullet = 3;
    gh::Input::SetKey(gh::KeyCode::Mouse0, true);
    gh::Input::SetKey(gh::KeyCode::R, true);
    w.Step();
    gh::Input::Reset();
    EXPECT_EQ(gun->currentBullet, 2);
    EXPECT_FALSE(gun->isReloading);
}

TEST_F(Pistol, AReloadTakesTheReloadSoundsLengthAndMovesWhatFits)
{
    struct Case { int inPistol, reserve, inPistolAfter, reserveAfter; bool starts; };
    const Case cases[] = {
        {2, 3, 5, 0, true},   // the reserve runs out
        {2, 14, 7, 9, true},  // a full magazine
        {9, 3, 7, 5, true},   // more than the pistol holds: the surplus goes back
        {2, 0, 2, 0, false},  // nothing in reserve: ignored
        {7, 5, 7, 5, false},  // already full: ignored
    };
    Take();
    const float length = gun->reloadClip->length();
    ASSERT_GT(length, 0.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inPistol << " in the pistol, " << c.reserve << " in reserve");
        gun->currentBullet = c.inPistol;
        gun->bulletsLeft = c.reserve;
        Press(gh::KeyCode::R);
        EXPECT_EQ(gun->isReloading, c.starts);
        w.StepSeconds(length * 0.5f);
        Press(gh::KeyCode::R); // a second press while reloading starts nothing
        EXPECT_EQ(gun->currentBullet, c.inPistol);
        w.StepSeconds(length * 0.5f - 0.05f);
        EXPECT_EQ(gun->currentBullet, c.inPistol); // not before the sound's end
        w.StepSeconds(0.1f);
        EXPECT_FALSE(gun->isReloading);
        EXPECT_EQ(gun->currentBullet, c.inPistolAfter);
        EXPECT_EQ(gun->bulletsLeft, c.reserveAfter);
        w.StepSeconds(length); // and no second reload follows
        EXPECT_EQ(gun->currentBullet, c.inPistolAfter);
        if (c.starts) EXPECT_EQ(hud(), std::to_string(c.inPistolAfter) + "/" + std::to_string(c.reserveAfter));
    }
}

TEST_F(Pistol, ABulletGoesIntoTheReserveOnlyWithThePistolInHand)
{
    gh::GameObject* bullet = w.Find("Bullet 1");
    ASSERT_NE(bullet, nullptr);
    gh::Vec3 at = bullet->transform().position();
    PlaceAiming(at + gh::Vec3(0.9f, 0.5f, 0), at); // beside the kitchen counter, looking down at it
    w.Step();
    gh::Collider* seen = CrosshairGUI::Instance->hitCollider.get();
    ASSERT_TRUE(seen && &seen->gameObject() == bullet) << (seen ? seen->gameObject().name : "nothing");
    Press(gh::KeyCode::F); // the hands are empty
    w.Step();
    EXPECT_NE(w.Find("Bullet 1"), nullptr);
    EXPECT_EQ(gun->bulletsLeft, 7);
    Take();
    PlaceAiming(at + gh::Vec3(0.9f, 0.5f, 0), at);
    w.Step();
    Press(gh::KeyCode::F);
    w.Step();
    EXPECT_EQ(w.Find("Bullet 1"), nullptr);
    EXPECT_EQ(gun->bulletsLeft, 8);
    EXPECT_EQ(hud(), "7/8");
}

TEST_F(Pistol, AHitOnTheEnemyPutsItDownAndItWakesUpAtHomeTwentySecondsLater)
{
    Take();
    w.StepSeconds(1.0f);
    gh::Vec3 e = enemy()->transform().position();
    gh::Vec3 home = enemy()->enemyPos;
    PlaceAiming(e + gh::Vec3(-3.0f, 1.0f, 0), e + gh::Vec3(0, 0.9f, 0));
    w.Step();
    PlaceAiming(e + gh::Vec3(-3.0f, 1.0f, 0), enemy()->transform().position() + gh::Vec3(0, 0.9f, 0));
    Press(gh::KeyCode::Mouse0);
    ASSERT_TRUE(enemy()->isDead) << "the shot missed";
    EXPECT_EQ(w.log().count("Enemy is down"), 1);
    EXPECT_EQ(w.Find("Message")->GetComponent<gh::Text>()->text, "He's gonna wake up in 20 seconds");
    w.StepSeconds(0.3f);
    Press(gh::KeyCode::Mouse0); // a dead enemy ignores further hits
    EXPECT_EQ(w.log().count("Enemy is down"), 1);
    w.StepSeconds(19.5f);
    EXPECT_TRUE(enemy()->isDead);
    w.StepSeconds(0.4f);
    EXPECT_FALSE(enemy()->isDead);
    EXPECT_EQ(w.log().count("Enemy wakes up"), 1);
    EXPECT_LT(gh::Distance(enemy()->transform().position(), home), 1.0f);
}

TEST_F(Pistol, GlassBreaksOnceAndTheNextShotPassesWherethePaneWas)
{
    gh::GameObject* pane = w.Find("Glass Cabinet Pane");
    ASSERT_NE(pane, nullptr);
    auto* glass = pane->GetComponent<BrokenGlass>();
    gh::GameObject* pieces = glass->glassPieces.get();
    ASSERT_NE(pieces, nullptr);
    EXPECT_FALSE(pieces->activeSelf());
    Take();
    gh::Vec3 at = pane->transform().position();
    PlaceAiming(at + gh::Vec3(-2.0f, 0.2f, 0), at);
    w.Step();
    Press(gh::KeyCode::Mouse0);
    EXPECT_TRUE(glass->isBroken);
    EXPECT_FALSE(pane->activeSelf());
    EXPECT_TRUE(pieces->activeInHierarchy());
    EXPECT_EQ(pieces->transform().parent(), pane->transform().parent());
    w.StepFrames(3);
    Press(gh::KeyCode::Mouse0);
    EXPECT_EQ(w.log().count("Shot hits Glass Cabinet Pane"), 1);
    EXPECT_EQ(w.log().count("Shot hits Glass Cabinet Back"), 1);
    glass->TakeDamage(); // the hammer, later: nothing more happens
    EXPECT_EQ(w.log().countContaining("Glass breaks"), 1);
    EXPECT_TRUE(pieces->activeSelf());
}

TEST_F(Pistol, AShotKicksInThePadAndIsCaptionedButDryFireIsNot)
{
    OptionsManager::Instance()->options.captions = true;
    Take();
    AimAtCeiling();
    w.Step();
    auto* captions = w.engine().FindObjectOfType<CaptionDisplay>(true);
    ASSERT_NE(captions, nullptr);
    auto shotCaptions = [&] {
        int n = 0;
        for (const std::string& l : captions->lines()) n += l.rfind("[" + gh::Strings::Get(gun->fireCaption), 0) == 0;
        return n;
    };
    int rumbles = gh::Gamepad::rumbleCount();
    Press(gh::KeyCode::Mouse0);
    w.StepFrames(2);
    EXPECT_EQ(gh::Gamepad::rumbleCount(), rumbles + 1);
    EXPECT_EQ(shotCaptions(), 1);
    w.StepSeconds(captions->holdSeconds + 0.1f);
    gun->currentBullet = 0;
    Press(gh::KeyCode::Mouse0); // the click: nothing to feel, no gunshot to read
    w.StepFrames(2);
    EXPECT_EQ(gh::Gamepad::rumbleCount(), rumbles + 1);
    EXPECT_EQ(shotCaptions(), 0);
}
