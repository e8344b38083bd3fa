// Captions: only for sounds the player hears, with the side they come from; and the options screen.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InputBindings.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "game/core/OptionsManager.h"
#include "game/enemy/Enemy.h"
#include "game/ui/CaptionDisplay.h"
#include "game/ui/FadingText.h"
#include "game/ui/OptionsMenu.h"
#include "../enemy/EnemyWorld.h"

using game::CaptionDisplay;
using game::OptionsManager;
using namespace grimhold::test;

namespace {
// The yard with the player's ears where the stand-in player stands and a caption box.
CaptionDisplay* AddEarsAndCaptions(TestWorld& w, gh::Vec3 at, float yaw)
{
    gh::GameObject* ears = w.Create("Ears");
    ears->transform().setPosition(at);
    // Only the yaw varies between the tests. At 0 the ears face along +z, toward an enemy standing
    // eight units further on; at 180 they have their back to him.
    ears->transform().setRotation(gh::Quat::Euler(0, yaw, 0));
    ears->AddComponent<gh::AudioListener>();
    // The caller gets a plain pointer to a component of the world, so it is good only as long as
    // that world lives.
    return w.Create("Captions")->AddComponent<CaptionDisplay>();
}

// The enemy's yard (footsteps heard or not), the ears eight units in front of him and the captions.
CaptionDisplay* YardWithEars(TestWorld& w, bool walkSound, bool captionsOn = true, float yaw = 0)
{
    // The record's last argument decides whether the footsteps make a sound, and that one switch
    // separates the audible tests from the silent one.
    EnemyYard yard;
    yard.record = RecordXml(false, true, 0.7f, walkSound);
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(LoadEnemyYard(w, yard).ok());
    OptionsManager::Instance()->options.captions = captionsOn;
    return AddEarsAndCaptions(w, YardPoint({0, 1.6f, -8}), yaw);
}

// Makes one footstep in a world of its own, so no caption from an earlier call can be counted. The
// lines are handed back by value, since the display goes with the world on return.
std::vector<std::string> FootstepCaptions(bool walkSound, bool captionsOn, float yaw = 0)
{
    TestWorld w;
    CaptionDisplay* captions = YardWithEars(w, walkSound, captionsOn, yaw);
    w.Step();
    TheEnemy()->playFootSteps(0);
    // A few frames pass between the sound and the reading, so the caption has time to appear.
    w.StepFrames(3);
    return captions->lines();
}
} // namespace

// The same footstep is heard with the ears turned both ways, so the words must follow the
// listener's rotation and not the world's axes. With the option off the sound still plays but no
// line may appear.
TEST(Captions, AnAudibleFootstepIsCaptionedWithItsDirection)
{
    auto ahead = FootstepCaptions(true, true, 0);
    // The size is asserted first, as the next line reads element 0 and an empty list would make
    // that undefined.
    ASSERT_EQ(ahead.size(), 1u);
    EXPECT_EQ(ahead[0], "[Heavy footsteps, ahead]");
    auto behind = FootstepCaptions(true, true, 180);
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_EQ(behind[0], "[Heavy footsteps, behind]");
    EXPECT_TRUE(FootstepCaptions(true, false).empty()) << "captions are off by default";
}

// The captions option stays on here (the helper's default), so an empty list can only come from
// the silent footsteps.
TEST(Captions, FootstepsThePlayerCannotHearAreNeverCaptioned)
{
    // Difficulty 4: the footsteps are silent, so none is captioned while the enemy walks about.
    TestWorld w;
    CaptionDisplay* captions = YardWithEars(w, false);
    for (int i = 0; i < 300; ++i) {
        // Every twentieth frame makes a step, fifteen in all, and the argument alternates: frame 0
        // gives 0, frame 20 gives 1, frame 40 gives 0 again.
        if (i % 20 == 0) TheEnemy()->playFootSteps(float(i / 20 % 2));
        w.Step();
        // Checked on every frame and not just at the end, since a caption that came and went in
        // between would otherwise be missed.
        ASSERT_TRUE(captions->lines().empty()) << "frame " << i;
    }
}

// One source at a time, each silenced in a different way: by distance, by the mute flag or by its
// volume. The first row is the control that shows a caption can appear with this set-up.
TEST(Captions, OnlySoundsLoudEnoughAtTheListenerGetOne)
{
    TestWorld w;
    OptionsManager::Instance()->options.captions = true;
    CaptionDisplay* captions = AddEarsAndCaptions(w, {0, 0, 0}, 0);
    // The same clip serves every row, so only the place, volume and mute flag can make a
    // difference.
    auto clip = gh::Assets::Load<gh::AudioClip>("EnemyStep1").value();
    struct Case {
        const char* what;
        gh::Vec3 at;
        float volume;
        bool mute;
        bool heard;
    };
    // The ears are at the origin facing +z, so a source at x = 3 is to the right. The second row
    // stands 40 units away, twice the maxDistance of 20 set below, where a linear rolloff has
    // reached zero.
    const Case cases[] = {
        {"near, to the right", {3, 0, 0}, 1, false, true},
        {"beyond a linear source's reach", {0, 0, 40}, 1, false, false},
        {"muted", {2, 0, 0}, 1, true, false},
        {"turned down to nothing", {-2, 0, 0}, 0.01f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gh::GameObject* go = w.Create(c.what);
        go->transform().setPosition(c.at);
        auto* s = go->AddComponent<gh::AudioSource>();
        // Without this the source could start by itself; the one shot below has to be the only
        // sound.
        s->playOnAwake = false;
        // Fully spatial: at 0 the distance would not lower the volume, and the row beyond reach
        // would be heard.
        s->spatialBlend = 1;
        s->rolloffMode = gh::AudioRolloff::Linear;
        s->maxDistance = 20;
        s->volume = c.volume;
        s->mute = c.mute;
        // The last argument is the caption's text; the display adds the brackets and the
        // direction.
        s->PlayOneShot(clip, 1, "Something moves");
        w.StepFrames(2);
        auto lines = captions->lines();
        EXPECT_EQ(!lines.empty(), c.heard);
        if (c.heard) EXPECT_EQ(lines.back(), "[Something moves, to the right]");
        gh::Destroy(go);
        // Waits just past the hold time, so each row starts with an empty list and cannot pass on
        // the line of the row before.
        w.StepSeconds(captions->holdSeconds + 0.1f);
        EXPECT_TRUE(captions->lines().empty()) << "a caption goes after its time";
    }
}

// The same message is shown with subtitles off and on. The on-screen message must behave alike in
// both; only the caption box differs.
TEST(Captions, SubtitlesRepeatTheShownMessagesWhenWanted)
{
    for (bool on : {false, true}) {
        TestWorld w;
        ASSERT_TRUE(w.LoadSceneText(R"({"objects":[{"name": "HUD", "components": [{"type": "Canvas"}], "children": [
            {"name": "Message", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0},
                                               {"type": "Text"}, {"type": "FadingText"}]},
            {"name": "Captions", "components": [{"type": "CaptionDisplay"}]}]}]})").ok());
        OptionsManager::Instance()->options.subtitles = on;
        w.Step();
        game::FadingText::Instance->ShowFadingText("A small iron key.", 1, nullptr);
        // By now the message has faded out again while its subtitle is still held, which is what
        // lets the two be told apart.
        w.StepSeconds(2.5f);
        auto lines = CaptionDisplay::Instance->lines();
        EXPECT_EQ(lines, on ? std::vector<std::string>{"A small iron key."} : std::vector<std::string>{}) << on;
        EXPECT_FLOAT_EQ(w.Find("Message")->GetComponent<gh::CanvasGroup>()->alpha, 0.0f) << "the message itself fades as before";
        // At 4.5 seconds in all the subtitle has gone too.
        w.StepSeconds(2);
        EXPECT_TRUE(CaptionDisplay::Instance->lines().empty());
    }
}

TEST(Captions, DirectionWordsCoverEverySide)
{
    TestWorld w; // the words are the language tables'
    struct Case {
        gh::Vec3 d;
        const char* words;
    };
    // In these rows the longest component picks the word: {0, 1, 0.1} is above although it also
    // points a little ahead. A zero vector has no direction and gives an empty text.
    for (Case c : {Case{{0, 0, 1}, "ahead"}, Case{{0, 0, -1}, "behind"}, Case{{1, 0, 0.2f}, "to the right"},
                   Case{{-1, 0, -0.3f}, "to the left"}, Case{{0, 1, 0.1f}, "above"}, Case{{0.1f, -1, 0}, "below"},
                   Case{{0, 0, 0}, ""}})
        EXPECT_EQ(CaptionDisplay::DirectionWords(c.d), c.words);
}

TEST(OptionsScreen, ChangesApplyAtOnceAndRebindingWaitsForTheNextControl)
{
    TestWorld w;
    gh::GameObject* canvas = w.Create("Canvas");
    canvas->AddComponent<gh::Canvas>();
    gh::GameObject* screen = w.Create("Options");
    screen->transform().SetParent(&canvas->transform(), false);
    auto* menu = screen->AddComponent<game::OptionsMenu>();
    w.Step();
    menu->Open();
    EXPECT_TRUE(menu->isOpen());
    menu->SetBrightness(1.6f);
    EXPECT_FLOAT_EQ(gh::RenderSettings::Get().brightness, 1.6f);
    // The stored text is read straight after the change, with no step and no closing of the menu,
    // so the setter itself has to save.
    EXPECT_TRUE(w.engine().prefs().GetString(OptionsManager::kKey).find("\"brightness\":1.6") != std::string::npos);
    // The calibration symbol's value rises with the brightness; at 0.5 it is 0.035 squared, or
    // 0.001225.
    EXPECT_GT(game::OptionsMenu::CalibrationSymbolValue(1.6f), game::OptionsMenu::CalibrationSymbolValue(1.0f));
    EXPECT_FLOAT_EQ(game::OptionsMenu::CalibrationSymbolValue(0.5f), 0.035f * 0.035f);

    // Interact's first key: the next key pressed, and the pause key does not pause meanwhile.
    size_t interact = size_t(gh::Input::bindings().Find("Interact"));
    menu->ShowPage(game::OptionsMenu::Controls);
    menu->Rebind(int(interact) * game::OptionsMenu::kSlots);
    // A slot is addressed by one number, action times kSlots plus slot, so this is the action's
    // first slot. Its label asks for a press until a control arrives.
    EXPECT_EQ(menu->SlotLabel(interact, 0), "press...");
    // The key is held over one step and released over the next, so the menu sees a complete press.
    gh::Input::SetDeviceKey(gh::KeyCode::G, true);
    w.Step();
    gh::Input::SetDeviceKey(gh::KeyCode::G, false);
    w.Step();
    EXPECT_FALSE(menu->waitingForControl());
    EXPECT_EQ(menu->SlotLabel(interact, 0), "G");
    // G was Grab's default key. Taking it for Interact leaves Grab on F and not without a key, and
    // the status line says whose key it was.
    EXPECT_EQ(menu->SlotLabel(size_t(gh::Input::bindings().Find("Grab")), 0), "F");
    EXPECT_NE(menu->status().find("G was on Throw"), std::string::npos) << menu->status();
    // Escape leaves the binding alone; Backspace clears it.
    menu->Rebind(int(interact) * game::OptionsMenu::kSlots + 1);
    gh::Input::SetDeviceKey(gh::KeyCode::Escape, true);
    w.Step();
    // The waiting menu swallows the press: in the very frame it comes, the rest of the game no
    // longer sees Escape go down.
    EXPECT_FALSE(gh::Input::GetKeyDown(gh::KeyCode::Escape));
    gh::Input::SetDeviceKey(gh::KeyCode::Escape, false);
    EXPECT_FALSE(menu->waitingForControl());
    // A dash marks a slot with no key. The second slot had none, and cancelling must leave it so.
    EXPECT_EQ(menu->SlotLabel(interact, 1), "-");
    menu->RestoreDefaults();
    EXPECT_TRUE(gh::Input::bindings().IsDefault());
    // Back reports that it dealt with the request, and from the controls page it closes the whole
    // screen.
    EXPECT_TRUE(menu->Back());
    EXPECT_FALSE(menu->isOpen());
    // Brightness and input are reached through static accessors and not through the world, so they
    // are put back by hand for the tests that follow.
    gh::RenderSettings::Get().brightness = 1;
    gh::Input::Reset();
}

TEST(Captions, ASoundHeardAgainFromElsewhereKeepsOneLineThatSaysWhereItIsNow)
{
    TestWorld w;
    CaptionDisplay* captions = YardWithEars(w, true);
    w.Step();
    TheEnemy()->playFootSteps(0);
    w.StepFrames(3);
    // The ears turn between the two steps, so the same sound comes first from ahead and then from
    // behind while its first line is still up.
    w.Find("Ears")->transform().setRotation(gh::Quat::Euler(0, 180, 0));
    TheEnemy()->playFootSteps(1);
    w.StepFrames(3);
    // One line, not two: the second step renews the line already there, and its direction has to
    // be the new one.
    ASSERT_EQ(captions->lines().size(), 1u);
    EXPECT_EQ(captions->lines()[0], "[Heavy footsteps, behind]");
}
