// The puzzle props on a small set: the keypad's entries, the fan and its rod,
// the electric handle and its panel, the hammer on glass, the dispenser, the
// trigger door and the flickering light. The crosshair is a camera aimed by hand.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/render/TextMesh.h"
#include "game/core/Interfaces.h"
#include "game/core/OptionsManager.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/FirstPersonController.h"
#include "game/player/GrabObject.h"
#include "game/props/BrokenGlass.h"
#include "game/props/Hammer.h"
#include "game/props/Fan.h"
#include "game/props/KeyPad.h"
#include "game/props/LightFlicker.h"
#include "game/props/SimpleDoorTrigger.h"
#include "game/props/Soda.h"
#include "game/props/SodaMachine.h"
#include "game/ui/CaptionDisplay.h"
#include "support/HouseWorld.h"
#include "support/TestWorld.h"
#include "engine/ui/Strings.h"

using grimhold::test::TestWorld;

namespace {

// An item as the house makes one, with its own component.
std::string Item(const char* id, const char* name, float x, const std::string& extra)
{
    // Builds one scene object as JSON text. The extra string is spliced in straight after the
    // GrabObject entry inside the components array, so it must be empty or begin with a comma.
    // Gravity is off, so an item hangs at its x in the row (height 0.5, z 3) until it is taken.
    return gh::Str(R"({"id": ")", id, R"(", "name": ")", name, R"(", "tag": "Interact", "position": [)", x,
                   R"(, 0.5, 3], "components": [{"type": "BoxCollider", "size": [0.1, 0.1, 0.1]},
        {"type": "Rigidbody", "useGravity": false}, {"type": "AudioSource", "playOnAwake": false},
        {"type": "GrabObject"})", extra, "]}");
}

// An item with a look of its own: a child box the size of a hammer.
std::string WithModel(std::string item)
{
    // Item ends its text with the object's closing brace. Dropping that last character reopens the
    // object so that children can be added, and the new text closes it again.
    item.pop_back();
    return item + R"(, "children": [{"name": "Model", "scale": [0.1, 0.04, 0.3],
        "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer"}]}]})";
}

// Swaps the first match only. When the text is not there, find gives npos and std::string::replace
// throws std::out_of_range, so a change to the wording in Item stops the tests instead of leaving
// the scene silently unpatched.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    return s.replace(s.find(from), from.size(), to);
}

// Items that stay where they are put (on a blade, in a tray) until taken.
std::string Kinematic(const std::string& item)
{
    // The search text must match what Item writes to the letter, spaces included.
    return Replace(item, R"("useGravity": false)", R"("useGravity": false, "isKinematic": true)");
}

// The whole puzzle set as one JSON text. Objects refer to each other by id (the rod to its fan,
// the handle to its shocks and panel), while the tests look them up by name. The fan key and the
// drink start as ordinary Items and are patched: the key is moved onto the blades, the drink is
// made an inactive template, and both are kinematic.
std::string Scene()
{
    return std::string(R"({"objects":[
      {"name": "Services", "components": [{"type": "SaveManager"}, {"type": "InputManager"}]},
      {"name": "HUD", "components": [{"type": "Canvas"}], "children": [{"name": "Message", "components": [
         {"type": "RectTransform"}, {"type": "CanvasGroup"}, {"type": "Text"}, {"type": "FadingText"}]}]},
      {"id": "view", "name": "View", "position": [0, 1.5, 0], "components": [
         {"type": "Camera"}, {"type": "CrosshairGUI", "playerCam": "view", "RayLength": 1.75}],
       "children": [{"name": "Holder", "tag": "Holder", "position": [0.3, -0.3, 0.5]}]},
      {"id": "keypad", "name": "Keypad", "position": [0, 1.5, 1], "components": [
         {"type": "AudioSource", "playOnAwake": false},
         {"type": "KeyPad", "jail": "cage", "openSpeed": 1000, "enterClip": "KeypadBeep", "grantClip": "KeypadGrant",
          "errorClip": "KeypadError"}],
       "children": [{"name": "Display", "components": [{"type": "TextMesh"}]},
                    {"name": "7", "tag": "Interact", "position": [0, 0, -0.02], "components": [{"type": "BoxCollider", "size": [0.06, 0.06, 0.02]}]}]},
      {"name": "Cage Base", "position": [3, 0, 0], "children": [{"id": "cage", "name": "Cage"}]},
      {"id": "fan", "name": "Fan", "position": [-3, 2.5, 0], "components": [
         {"type": "AudioSource", "playOnAwake": false},
         {"type": "Fan", "fanToRotate": "blades", "childRod": "stuckRod", "key": "fanKey", "particle": "sparks",
          "fanClip": "FanHum", "stopClip": "FanStop"}],
       "children": [{"id": "blades", "name": "Blades", "tag": "Interact", "rotation": [0, 0, 90],
                     "components": [{"type": "BoxCollider", "size": [0.08, 1.4, 1.4]}],
                     "children": [)") + Replace(Kinematic(Item("fanKey", "Fan Key", 0, R"(, {"type": "DoorsKey"})")), "[0, 0.5, 3]", "[0.05, 0, 0.6]") + R"(]},
                    {"id": "stuckRod", "name": "Stuck Rod"},
                    {"id": "sparks", "name": "Sparks", "components": [{"type": "ParticleSystem", "playOnAwake": false, "rateOverTime": 50}]}]},
      {"id": "otherFan", "name": "Other Fan", "position": [-6, 2.5, 0], "components": [
         {"type": "AudioSource", "playOnAwake": false}, {"type": "Fan", "fanToRotate": "otherBlades"}],
       "children": [{"id": "otherBlades", "name": "Other Blades", "tag": "Interact", "components": [{"type": "BoxCollider"}]}]},
      {"id": "shocks", "name": "Shocks"},
      {"id": "panel", "name": "Panel", "tag": "Interact", "position": [0, 1.5, -1], "components": [{"type": "BoxCollider", "size": [0.4, 0.5, 0.1]}],
       "children": [{"name": "Mounted Handle", "active": false}]},
      {"name": "Wall", "tag": "Interact", "position": [1, 1.5, -1], "components": [{"type": "BoxCollider", "size": [0.4, 0.5, 0.1]}]},
      {"id": "glass", "name": "Glass", "tag": "Interact", "position": [-1, 1.5, -1], "components": [
         {"type": "BoxCollider", "size": [0.4, 0.5, 0.02]}, {"type": "BrokenGlass"}]},
      {"id": "machine", "name": "Dispenser", "tag": "Interact", "position": [1, 1.5, 1], "components": [
         {"type": "BoxCollider", "size": [0.4, 0.5, 0.1]}, {"type": "AudioSource", "playOnAwake": false},
         {"type": "SodaMachine", "sodaTemplate": "drink", "sodaMachineClip": "Dispenser", "sodaPosition": [0, -0.2, -0.3]}],
       "children": [)" + Replace(Kinematic(Item("drink", "Drink", 0, "")), R"("tag": "Interact",)", R"("tag": "Interact", "active": false,)") + R"(]},
      )" + Item("rod", "Rod", 4, R"(, {"type": "Rod", "fan": "fan"})") + "," +
           Item("handle", "Handle", 5, R"(, {"type": "ElectricHandle", "jailShocks": "shocks", "panelCollider": "panel"})") + "," +
           WithModel(Item("hammer", "Hammer", 6, R"(, {"type": "Hammer"})")) + "," + Item("coin", "Coin", 7, R"(, {"type": "Coin"})") + "," +
           Item("coin2", "Coin 2", 8, R"(, {"type": "Coin"})") + "]}";
}

// Every test here gets its own world built from Scene() and stepped once before its body runs. The
// helpers below stand in for the player: Take puts an item in the hand, Aim points the view, Press
// uses a key.
struct Puzzles : ::testing::Test {
    TestWorld w;
    void SetUp() override
    {
        gh::Status st = w.LoadSceneText(Scene());
        ASSERT_TRUE(st.ok()) << st.error();
        w.Step();
    }
    // Input is static and outlives the world, so it is cleared for the next test.
    void TearDown() override { gh::Input::Reset(); }
    gh::GameObject* find(const char* n) { return w.Find(n); }
    // Puts the view in front of a point and aims the crosshair at it.
    void Aim(gh::Vec3 target, gh::Vec3 from)
    {
        gh::Transform& v = find("View")->transform();
        v.setPosition(from);
        // The two points must differ, since their difference is the view's direction. They must
        // also lie within the scene's RayLength of 1.75 for the crosshair to reach the target.
        v.setRotation(gh::Quat::LookRotation(target - from));
        // Physics has to see the moved transforms before the step in which the crosshair looks
        // along its ray.
        gh::Physics::SyncTransforms();
        w.Step();
    }
    void Press(gh::KeyCode k)
    {
        // One frame down and one frame up, so that a following call counts as a new press and not
        // as a key still held.
        gh::Input::SetKey(k, true);
        w.Step();
        gh::Input::SetKey(k, false);
        w.Step();
    }
    game::GrabObject* Take(const char* n)
    {
        // Takes the item by calling OnInteract itself, so neither aim nor distance matters. The
        // returned pointer is good only while the item exists: after a use that consumes it, ask
        // find() by name instead.
        auto* g = find(n)->GetComponent<game::GrabObject>();
        g->OnInteract();
        w.Step();
        return g;
    }
    game::KeyPad* pad() { return find("Keypad")->GetComponent<game::KeyPad>(); }
    std::string shown() { return find("Display")->GetComponent<gh::TextMesh>()->Text(); }
};

// A DamageCounter counts the blows it takes.
struct DamageCounter : gh::Component, game::IDamageable {
    int hits = 0;
    // Reached through IDamageable, since the hammer cannot know a type that is private to this
    // test.
    void TakeDamage() override { ++hits; }
};

} // namespace

TEST_F(Puzzles, TheKeypadDrawsAFourDigitCodeAndShowsStarsUntilTheFirstDigit)
{
    // The code is drawn by the keypad, so the test checks its form and not its value: four
    // characters, the first not a zero.
    const std::string& code = pad()->getPass();
    ASSERT_EQ(code.size(), 4u);
    EXPECT_NE(code[0], '0');
    EXPECT_EQ(shown(), "****");
    // The log must name the very code getPass returns, and name it once; a second draw would show
    // up here or in the comparison.
    EXPECT_EQ(w.log().count("Keypad Pass : " + code), 1);
}

TEST(KeyPad, Entries)
{
    struct Case {
        // Typed one character at a time, except that x stands for an entry of two characters,
        // "12", which the keypad must ignore.
        const char* typed;
        const char* display;
        bool matched;
        // How many wrong codes the log must show by the end of the typing.
        int errors;
    } cases[] = {
        {"123", "123", false, 0},
        {"1235", "", false, 1},          // a wrong fourth digit clears the entry and plays the error
        {"12356", "6", false, 1},        // the next digit starts a new entry
        {"12351234", "1234", true, 1},   // the right code after a wrong one is taken
        {"1234", "1234", true, 0},
        {"12345678", "1234", true, 0},   // digits after the grant do nothing
        {"1a2x34", "1234", true, 0},     // only single digits count
    };
    for (const Case& c : cases) {
        // A new world for each row, so that the entry, the grant and the log counts do not carry
        // over from the row before.
        TestWorld fresh;
        ASSERT_TRUE(fresh.LoadSceneText(Scene()).ok());
        fresh.Step();
        auto* k = fresh.Find("Keypad")->GetComponent<game::KeyPad>();
        // Replaces the drawn code, so the rows can be written out in advance.
        k->mainPass = "1234";
        for (const char* p = c.typed; *p; ++p) {
            // For "1a2x34" the keypad is given 1, a, 2, 12, 3, 4. The letter and the pair are
            // dropped, which leaves 1234 and a match.
            if (*p == 'x') k->EnterPass("12");
            else k->EnterPass(std::string(1, *p));
        }
        EXPECT_EQ(fresh.Find("Display")->GetComponent<gh::TextMesh>()->Text(), c.display) << c.typed;
        EXPECT_EQ(k->passMatched, c.matched) << c.typed;
        EXPECT_EQ(fresh.log().count("Keypad code wrong"), c.errors) << c.typed;
        EXPECT_EQ(fresh.log().count("Keypad code accepted"), c.matched ? 1 : 0) << c.typed;
    }
}

TEST_F(Puzzles, TheRightCodeRaisesTheCageOnceAndTheButtonsGoDead)
{
    // The set has a single button, the 7, so the code is made of sevens and four presses of that
    // button enter it.
    pad()->mainPass = "7777";
    gh::GameObject* button = find("7");
    // The button's near face is 0.97 in front of the view, well within the crosshair's 1.75.
    Aim(button->transform().position(), {0, 1.5f, 0});
    for (int i = 0; i < 4; ++i) Press(gh::KeyCode::F);
    EXPECT_TRUE(pad()->passMatched);
    EXPECT_EQ(button->tag, "Untagged");
    EXPECT_EQ(find("Keypad")->tag, "Untagged");
    gh::Transform& cage = find("Cage")->transform();
    w.StepSeconds(1.5f);
    EXPECT_NEAR(cage.localPosition().y, 1.5f, 0.1f); // openSpeed 1000: a unit a second
    w.StepSeconds(3);
    // By now 4.5 seconds have passed, and the cage must have stopped by itself. It rises in steps
    // of a frame, so it may end slightly above the open height but never below it.
    EXPECT_GE(cage.localPosition().y, game::KeyPad::kOpenHeight);
    EXPECT_LT(cage.localPosition().y, game::KeyPad::kOpenHeight + 0.05f);
    EXPECT_FALSE(pad()->enabled());
    // The height is compared exactly afterwards: a keypad that still ran would move the cage by
    // some amount, however small.
    float y = cage.localPosition().y;
    Press(gh::KeyCode::F); // the buttons are no longer targets, and the keypad is done
    w.StepSeconds(1);
    EXPECT_EQ(cage.localPosition().y, y);
    EXPECT_EQ(w.log().count("Keypad code accepted"), 1);
}

TEST_F(Puzzles, TheFansKeyCannotBeTakenWhileItSpinsAndTheRodFreesIt)
{
    gh::GameObject* key = find("Fan Key");
    gh::GameObject* blades = find("Blades");
    gh::Quat rest = gh::Quat::Euler(0, 0, 90); // as the scene has the blades
    w.StepFrames(10);
    // Item gives the key the Interact tag, so Untagged here is the spinning fan's doing.
    EXPECT_EQ(key->tag, "Untagged");
    EXPECT_GT(gh::Quat::Angle(blades->transform().localRotation(), rest), 1.0f);
    // The key rides the blades.
    gh::Vec3 a = key->transform().position();
    w.Step();
    // The key sits 0.6 out from the hub, so moving 0.05 in one frame means a turn of roughly 5
    // degrees or more.
    EXPECT_GT(gh::Distance(key->transform().position(), a), 0.05f);
    // Aimed at the key on the spinning fan: nothing to use (the blades are hit, or the untagged key).
    auto* crosshair = find("View")->GetComponent<game::CrosshairGUI>();
    // The aim is taken at the key from below, and the blades turn on during Aim's own step. The
    // check therefore says only that the key is not the target, not what is.
    Aim(key->transform().position(), key->transform().position() + gh::Vec3(0, -1.0f, 0.2f));
    EXPECT_NE(crosshair->hitCollider.get(), key->GetComponent<gh::Collider>());
    // The rod, held, on the blades.
    game::GrabObject* rod = Take("Rod");
    ASSERT_TRUE(rod->hasObj);
    Aim(blades->transform().position(), blades->transform().position() + gh::Vec3(0, -1.0f, 0.3f));
    Press(gh::KeyCode::F);
    w.Step();
    auto* fan = find("Fan")->GetComponent<game::Fan>();
    EXPECT_TRUE(fan->isJammed);
    EXPECT_EQ(find("Rod"), nullptr);
    // The jam puts the blades back as the scene had them, wherever in the turn they were. The aim
    // at the key below depends on this fixed pose.
    EXPECT_LT(gh::Quat::Angle(blades->transform().localRotation(), rest), 0.01f);
    EXPECT_TRUE(find("Stuck Rod")->activeSelf());
    EXPECT_TRUE(find("Sparks")->GetComponent<gh::ParticleSystem>()->isPlaying());
    EXPECT_EQ(key->tag, "Interact");
    // The blades' box reaches 0.04 below the hub, while the underside of the key's box is level
    // with it. Seen from below the blades would be hit first, so their collider has to be off
    // before the key can be aimed at.
    EXPECT_FALSE(blades->GetComponent<gh::Collider>()->enabled());
    // Now the key is there to take.
    Aim(key->transform().position(), key->transform().position() + gh::Vec3(0, -1.0f, 0.2f));
    EXPECT_EQ(crosshair->hitCollider.get(), key->GetComponent<gh::Collider>());
}

TEST_F(Puzzles, TheRodOnAStoppedFanOrAnotherFanDoesNothing)
{
    auto* fan = find("Fan")->GetComponent<game::Fan>();
    // Stops the fan without the rod, so that the rod is still there to be tried on it.
    fan->disableFan();
    w.StepSeconds(6); // jammed, and done once its stop sound ends
    EXPECT_FALSE(fan->enabled());
    game::GrabObject* rod = Take("Rod");
    // The rod's own fan, already stopped, and then a running one that the rod does not name as its
    // fan.
    for (const char* target : {"Blades", "Other Blades"}) {
        gh::GameObject* b = find(target);
        Aim(b->transform().position(), b->transform().position() + gh::Vec3(0, -1.0f, 0.3f));
        Press(gh::KeyCode::F);
        // An ASSERT and not an EXPECT: had the rod been used up, the next line would read through
        // a dead pointer.
        ASSERT_NE(find("Rod"), nullptr) << target;
        EXPECT_TRUE(rod->hasObj) << target;
    }
    EXPECT_FALSE(find("Other Fan")->GetComponent<game::Fan>()->isJammed);
}

TEST_F(Puzzles, TheHandleWorksOnlyOnItsPanel)
{
    game::GrabObject* handle = Take("Handle");
    // The wall has the same tag and box size as the panel, so the handle can tell them apart only
    // by which collider it is.
    Aim(find("Wall")->transform().position(), {1, 1.5f, 0});
    Press(gh::KeyCode::F);
    EXPECT_TRUE(handle->hasObj);
    EXPECT_TRUE(find("Shocks")->activeSelf());
    Aim(find("Panel")->transform().position(), {0, 1.5f, 0});
    Press(gh::KeyCode::F);
    // find() also returns inactive objects, as the hidden glass and drink template show elsewhere,
    // so null means that the handle is gone and not merely switched off.
    EXPECT_EQ(find("Handle"), nullptr);
    EXPECT_FALSE(find("Shocks")->activeSelf());
    EXPECT_TRUE(find("Mounted Handle")->activeSelf());
    EXPECT_EQ(find("Panel")->tag, "Untagged");
}

TEST_F(Puzzles, EachHammerSwingDamagesWhatTheCrosshairIsOnOnce)
{
    auto* counter = find("Wall")->AddComponent<DamageCounter>();
    game::GrabObject* hammer = Take("Hammer");
    auto* swing = find("Hammer")->GetComponent<game::Hammer>();
    // A whole swing: the press, then until it is over.
    auto Swing = [&] {
        // Press takes two frames, and a full swing's time follows, so the swing is over on return
        // and the next press starts a new one.
        Press(gh::KeyCode::Mouse0);
        w.StepSeconds(swing->swingSeconds);
    };
    Aim(find("Wall")->transform().position(), {1, 1.5f, 0});
    Swing();
    EXPECT_EQ(counter->hits, 1);
    Swing();
    EXPECT_EQ(counter->hits, 2);
    Aim(find("Glass")->transform().position(), {-1, 1.5f, 0});
    Swing();
    EXPECT_TRUE(find("Glass")->GetComponent<game::BrokenGlass>()->isBroken);
    EXPECT_FALSE(find("Glass")->activeSelf());
    // The blow on the glass must not reach the wall aimed at before: the target is the one under
    // the crosshair now.
    EXPECT_EQ(counter->hits, 2);
    // Out of reach (beyond 1.75) nothing is hit.
    Aim(find("Wall")->transform().position(), {1, 1.5f, 2});
    // The wall's face is 2.95 away here, from z 2 to z -0.95.
    Swing();
    EXPECT_EQ(counter->hits, 2);
    // After four swings the hammer is still held; unlike the rod or a coin, it is not used up.
    EXPECT_TRUE(hammer->hasObj);
}

// The held hammer's model is raised, brought down and lifted back; the blow lands at the
// bottom of the stroke, once, however often the button is pressed meanwhile.
TEST_F(Puzzles, AHammerSwingMovesTheHeldHammerAndLandsItsBlowAtTheHit)
{
    auto* counter = find("Wall")->AddComponent<DamageCounter>();
    Take("Hammer");
    auto* swing = find("Hammer")->GetComponent<game::Hammer>();
    // The model is the child that WithModel adds. The lines below read through it, so the test
    // stops here if the hammer has not found it.
    ASSERT_TRUE(swing->model);
    gh::Transform& model = swing->model->transform();
    gh::Quat rest = model.localRotation();
    Aim(find("Wall")->transform().position(), {1, 1.5f, 0});
    Press(gh::KeyCode::Mouse0);
    EXPECT_TRUE(swing->swinging());
    EXPECT_EQ(counter->hits, 0); // raised, not landed yet
    // A quarter of the way through, the hammer is still on its way to the blow: the model has
    // turned, but nothing has been hit.
    w.StepSeconds(swing->swingSeconds * 0.25f);
    EXPECT_GT(gh::Quat::Angle(model.localRotation(), rest), 10.0f);
    EXPECT_EQ(counter->hits, 0);
    Press(gh::KeyCode::Mouse0); // pressed again mid-swing: still one swing
    // Three quarters of the swing, and the frames of both presses, have now passed, which is
    // beyond the hit. The count of one also shows that the second press did not restart the
    // stroke.
    w.StepSeconds(swing->swingSeconds * 0.5f);
    EXPECT_EQ(counter->hits, 1);
    // Now past one and a quarter swings. Had the second press been queued as another swing, the
    // hammer would still be moving.
    w.StepSeconds(swing->swingSeconds * 0.5f);
    EXPECT_FALSE(swing->swinging());
    EXPECT_EQ(counter->hits, 1);
    EXPECT_LT(gh::Quat::Angle(model.localRotation(), rest), 0.01f); // back at rest
    // The stroke: up first, down at the hit, back at the end.
    EXPECT_LT(game::Hammer::SwingAngle(0.3f), -20.0f);
    // SwingAngle takes the fraction of the swing done, from 0 to 1. Its angle is negative while
    // the hammer is raised and positive at the blow.
    EXPECT_GT(game::Hammer::SwingAngle(game::Hammer::kHitAt), 5.0f);
    EXPECT_FLOAT_EQ(game::Hammer::SwingAngle(1), 0);
}

TEST_F(Puzzles, ACoinOnTheDispenserWithADrinkAlreadyWaitingPutsASecondOneThere)
{
    gh::GameObject* machine = find("Dispenser");
    // The second coin goes in while the first drink still lies in the tray, since nobody takes it.
    for (const char* coin : {"Coin", "Coin 2"}) {
        Take(coin);
        Aim(machine->transform().position(), {1, 1.5f, 0});
        Press(gh::KeyCode::F);
        EXPECT_EQ(find(coin), nullptr) << coin;
    }
    std::vector<gh::GameObject*> drinks;
    // The template is a child of the machine too, so the drinks are told apart from it by the name
    // a clone gets.
    for (int i = 0; i < machine->transform().childCount(); ++i)
        if (gh::GameObject& c = machine->transform().GetChild(i)->gameObject(); c.name == "Drink(Clone)") drinks.push_back(&c);
    ASSERT_EQ(drinks.size(), 2u);
    for (gh::GameObject* d : drinks) {
        EXPECT_TRUE(d->activeSelf());
        // An exact match is possible because the template is kinematic: two drinks in the same
        // place neither fall nor push each other aside.
        EXPECT_EQ(d->transform().localPosition(), gh::Vec3(0, -0.2f, -0.3f));
    }
    ASSERT_NE(find("Drink"), nullptr);
    EXPECT_FALSE(find("Drink")->activeSelf()); // the template stays put away
    EXPECT_EQ(w.log().count("The dispenser drops a drink"), 2);
}

TEST_F(Puzzles, ACoinUsedOnAnythingButTheDispenserStaysInTheHand)
{
    game::GrabObject* coin = Take("Coin");
    Aim(find("Wall")->transform().position(), {1, 1.5f, 0});
    Press(gh::KeyCode::F);
    EXPECT_TRUE(coin->hasObj);
    // Both halves matter: the coin was not spent, and no drink was given for it.
    EXPECT_EQ(w.log().count("The dispenser drops a drink"), 0);
}

namespace {
// The trigger's box reaches from -1 to 1 in x and z, with the player at x 5 and the crate at x -5
// both starting outside. The lamp shares the scene so that the pause test can watch door and light
// together.
std::string DoorScene()
{
    return R"({"objects":[
      {"name": "Services", "components": [{"type": "SaveManager"}, {"type": "InputManager"}]},
      {"id": "leaf", "name": "Leaf", "position": [0, 0, 2]},
      {"name": "Trigger", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
         {"type": "SimpleDoorTrigger", "Door": "leaf", "SmoothRotation": 60}]},
      {"name": "Player", "tag": "Player", "position": [5, 1, 0], "components": [{"type": "BoxCollider", "size": [0.5, 1.8, 0.5]},
         {"type": "Rigidbody", "isKinematic": true}]},
      {"name": "Crate", "position": [-5, 1, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
         {"type": "Rigidbody", "isKinematic": true}]},
      {"name": "Lamp", "components": [{"type": "Light", "intensity": 1}, {"type": "LightFlicker"}]}]})";
}

struct DoorAndLight : ::testing::Test {
    TestWorld w;
    void SetUp() override
    {
        ASSERT_TRUE(w.LoadSceneText(DoorScene()).ok());
        w.Step();
    }
    void TearDown() override
    {
        // The time scale is static like the input, so a test that pauses would otherwise leave the
        // following tests paused.
        gh::Time::setTimeScale(1);
        gh::Input::Reset();
    }
    void Move(const char* n, gh::Vec3 p)
    {
        w.Find(n)->transform().setPosition(p);
        // Some frames are needed for physics to notice the new overlap and report the entering or
        // leaving.
        w.StepFrames(3);
    }
    void PressF()
    {
        gh::Input::SetKey(gh::KeyCode::F, true);
        w.Step();
        gh::Input::SetKey(gh::KeyCode::F, false);
        w.Step();
    }
    game::SimpleDoorTrigger* door() { return w.Find("Trigger")->GetComponent<game::SimpleDoorTrigger>(); }
    // Wrapped because an angle a hair below zero can also be written as one near 360, which would
    // fail a comparison with a shut door's 0.
    float yaw() { return gh::WrapAngle(w.Find("Leaf")->transform().eulerAngles().y); }
};
} // namespace

TEST_F(DoorAndLight, TheTriggerDoorAnswersOnlyInsideItsVolume)
{
    PressF(); // outside
    EXPECT_FALSE(door()->doorOpen);
    Move("Player", {0, 1, 0});
    EXPECT_TRUE(door()->hasEntered);
    PressF();
    EXPECT_TRUE(door()->doorOpen);
    // doorOpen flips with the press, but the leaf takes time to turn, so the angle is read a
    // second later.
    w.StepSeconds(1);
    EXPECT_NEAR(yaw(), 88, 1);
    PressF();
    EXPECT_FALSE(door()->doorOpen); // twice inside: closed again
    w.StepSeconds(1);
    EXPECT_NEAR(yaw(), 0, 1);
    // Any collider leaving clears it, the player or not.
    Move("Crate", {0.5f, 1, 0.5f});
    Move("Crate", {-5, 1, 0});
    // The player has not moved and still stands in the volume. The crate's leaving alone clears
    // the flag, and the next press is therefore ignored.
    EXPECT_FALSE(door()->hasEntered);
    PressF();
    EXPECT_FALSE(door()->doorOpen);
    EXPECT_GT(door()->textRect().width, 0);
}

TEST_F(DoorAndLight, WhilePausedTheDoorStandsStillAndTheLightFlickersOn)
{
    Move("Player", {0, 1, 0});
    // Paused only once the player is inside, so that the entering is noticed while time still
    // runs.
    gh::Time::setTimeScale(0);
    PressF();
    EXPECT_TRUE(door()->doorOpen);
    w.StepSeconds(0.5f);
    // The press was accepted during the pause, but the turn follows game time and so has not
    // begun.
    EXPECT_NEAR(yaw(), 0, 0.01f);
    auto* lamp = w.Find("Lamp")->GetComponent<gh::Light>();
    float before = lamp->intensity;
    // Four intervals of 0.075 seconds, so the light has been redrawn several times although game
    // time stands still.
    w.StepSeconds(0.3f);
    EXPECT_NE(lamp->intensity, before);
}

TEST(LightFlicker, HoldsEachIntensityForItsIntervalAndStartsDark)
{
    TestWorld fresh;
    // Not stepped here, unlike in the fixture, because the frames below are counted from the very
    // first one.
    ASSERT_TRUE(fresh.LoadSceneText(DoorScene()).ok());
    auto* lamp = fresh.Find("Lamp")->GetComponent<gh::Light>();
    auto* flicker = fresh.Find("Lamp")->GetComponent<game::LightFlicker>();
    const float dt = 0.025f; // three frames to an interval of 0.075
    fresh.Step(dt);
    // The scene gives the lamp an intensity of 1, so zero means that the flicker has already put
    // it out.
    EXPECT_EQ(lamp->intensity, 0.0f); // nothing drawn before the first interval is up
    fresh.Step(dt);
    EXPECT_EQ(lamp->intensity, 0.0f);
    std::vector<float> seen;
    // Two frames, 0.05 seconds, have gone by. The first pass of this loop completes 0.075 and
    // draws a value, so seen[0] to seen[2] hold the first value, seen[3] to seen[5] the second,
    // and thirty frames give ten values.
    for (int i = 0; i < 30; ++i) {
        fresh.Step(dt);
        seen.push_back(lamp->intensity);
        EXPECT_GE(lamp->intensity, flicker->lightIntensityMin);
        EXPECT_LE(lamp->intensity, flicker->lightIntensityMax);
    }
    // A new value on every third frame, held in between.
    for (size_t i = 0; i + 2 < seen.size(); i += 3) {
        EXPECT_EQ(seen[i + 1], seen[i]) << i;
        EXPECT_EQ(seen[i + 2], seen[i]) << i;
        // The last group starts at 27 and has no following group to differ from.
        if (i + 3 < seen.size()) {
            EXPECT_NE(seen[i + 3], seen[i]) << i;
        }
    }
}

namespace {
// Adds nothing to House but a suite name of its own.
struct HouseDrink : grimhold::test::House {};
} // namespace

// In the house: the drink taken from the dispenser's tray is not drunk by the press that
// takes it; pointing at nothing, it is: the drinking sound, then, once it has ended, the
// run for the drink's time, then walking again with the breath.
TEST_F(HouseDrink, TheDrinkRunsAfterItsSoundForItsTime)
{
    const char* kDifficulty0 = "<PlayerData><difficultyIndex>0</difficultyIndex><disableEnemy>true</disableEnemy>"
                               "<sceneDarkness>13</sceneDarkness></PlayerData>";
    Load("tests/HouseTestMode.json", kDifficulty0);
    auto* machine = w.Find("Drink Dispenser Unit")->GetComponent<game::SodaMachine>();
    // Asks the machine for a drink directly, with no coin and no aiming.
    gh::GameObject* drink = machine->CreateSoda();
    ASSERT_NE(drink, nullptr);
    w.StepSeconds(1); // it settles in the tray
    gh::Vec3 at = machine->transform().position() + gh::Vec3(1.3f, 0.91f, 0);
    PlaceAiming(at, drink->transform().position());
    w.Step();
    Press(gh::KeyCode::F);
    auto* grab = drink->GetComponent<game::GrabObject>();
    ASSERT_TRUE(grab->hasObj);
    w.Step();
    // The press that took the drink must not also count as using it, even a frame later.
    EXPECT_EQ(w.log().count("Drink drunk"), 0);
    // Both times are read now because drinking destroys the drink, and its components with it.
    float length = drink->GetComponent<game::Soda>()->drinkClip->length();
    float run = drink->GetComponent<game::Soda>()->normalSpeedTime;
    // The first wait below is the sound's length less 0.15 seconds, so a missing or very short
    // clip would leave nothing to measure.
    ASSERT_GT(length, 0.2f);
    Place(at, 270, -85); // looking up at the ceiling: nothing usable
    w.StepFrames(2);
    Press(gh::KeyCode::F);
    EXPECT_EQ(w.log().count("Drink drunk"), 1);
    EXPECT_EQ(w.Find("Drink(Clone)"), nullptr);
    auto* fpc = game::FirstPersonController::Instance.get();
    // The checks fall 0.15 seconds either side of both changes. Counted from the drinking, they
    // are at length - 0.15 (walking), length + 0.15 (running), length + run - 0.15 (still running)
    // and length + run + 0.15 (walking again). The margin absorbs the few frames spent in the
    // press.
    w.StepSeconds(length - 0.15f);
    EXPECT_TRUE(fpc->isWalking());
    w.StepSeconds(0.3f);
    EXPECT_FALSE(fpc->isWalking());
    w.StepSeconds(run - 0.3f);
    EXPECT_FALSE(fpc->isWalking());
    w.StepSeconds(0.3f);
    EXPECT_TRUE(fpc->isWalking());
}

// With captions on: the fan's hum near it, its jam, and the dispenser's drink.
struct HouseCaptions : grimhold::test::House {
    // Whether a caption line shows a caption key's words.
    bool Shows(const std::string& key)
    {
        // The words are looked up by key, so the check does not depend on the wording of the
        // caption.
        std::string words = gh::Strings::Get(key);
        // The display is used without a null check, so a scene that has one must be loaded first.
        // Only the start of a line is compared, which leaves room for whatever follows the words.
        for (const std::string& l : w.engine().FindObjectOfType<game::CaptionDisplay>(true)->lines())
            if (l.rfind("[" + words, 0) == 0) return true;
        return false;
    }
};

TEST_F(HouseCaptions, TheFanItsJamAndTheDispenserAreCaptionedWithinEarshot)
{
    Load("tests/HouseTestMode.json");
    game::OptionsManager::Instance()->options.captions = true;
    auto* fan = w.Find("Ceiling Fan Unit")->GetComponent<game::Fan>();
    gh::Vec3 hub = fan->transform().position();
    // The player stands 2 to the side of the hub and 2.2 below it, about 3 away.
    PlaceAiming(hub + gh::Vec3(2, -2.2f, 0), hub);
    w.StepFrames(3);
    EXPECT_TRUE(Shows(fan->fanCaption));
    // Jams the fan directly; the rod's part in it is tested on the small set above.
    fan->turnOff();
    w.StepFrames(3);
    EXPECT_TRUE(Shows(fan->stopCaption));

    auto* machine = w.Find("Drink Dispenser Unit")->GetComponent<game::SodaMachine>();
    PlaceAiming(machine->transform().position() + gh::Vec3(1.3f, 0.91f, 0), machine->transform().position());
    w.Step();
    // Checked before the drink is asked for, so that the caption found afterwards must come from
    // the dispensing and not from merely standing near.
    EXPECT_FALSE(Shows(machine->dispenseCaption));
    machine->CreateSoda();
    w.StepFrames(3);
    EXPECT_TRUE(Shows(machine->dispenseCaption));
}
