// The named sound player, the fading message and the frame-time overlay.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ui/AudioManager.h"
#include "game/ui/FPSDisplay.h"
#include "game/ui/FadingText.h"
#include "support/TestWorld.h"

using game::AudioManager;
using game::FadingText;
using grimhold::test::TestWorld;

namespace {
// Only Thunder leaves out loop, and only MainMenu ignores the listener's pause; the tests lean on
// both differences. The order counts too, since the sounds' sources become children in this order.
// The message's group starts at alpha 0, so any visible alpha comes from a fade.
const char* kScene = R"({"objects":[
  {"name": "Sounds", "components": [{"type": "AudioManager", "sounds": [
     {"clip": "MainMenu", "volume": 0.8, "loop": true, "ignoreListnerPause": true},
     {"clip": "GameTheme", "volume": 0.5, "loop": true},
     {"clip": "ChasePlayer", "volume": 0.9, "loop": true},
     {"clip": "Thunder", "volume": 0.7}]}, {"type": "FPSDisplay"}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
     {"name": "Message", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0},
                                        {"type": "Text"}, {"type": "FadingText"}]}]}]})";

// GoogleTest builds a new fixture for each test, so sounds, fades and log counts start afresh with
// each world.
struct Presentation : ::testing::Test {
    TestWorld w;
    AudioManager* audio = nullptr;
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to use a
        // null audio.
        ASSERT_TRUE(w.LoadSceneText(kScene).ok());
        audio = AudioManager::Instance();
    }
    // Reads the live volume of the source, which a fade moves, not the figure in the scene. The
    // name must be one of the scene's clips, because getSound gives null for others.
    float Volume(const char* name) { return audio->getSound(name)->source->volume; }
    float Alpha() { return w.Find("Message")->GetComponent<gh::CanvasGroup>()->alpha; }
};
} // namespace

TEST_F(Presentation, EachSoundGetsASourceNamedAfterItsClip)
{
    ASSERT_EQ(audio->transform().childCount(), 4);
    // Children count from 0, so index 2 is the third entry of the scene's list.
    EXPECT_EQ(audio->transform().GetChild(2)->gameObject().name, "ChasePlayer");
    EXPECT_TRUE(audio->getSound("MainMenu")->source->ignoreListenerPause);
    EXPECT_EQ(audio->getSound("Nope"), nullptr);
    EXPECT_FALSE(audio->isPlaying("Nope"));
    // One line from getSound and one from isPlaying: both report a name they can't find.
    EXPECT_EQ(w.log().count("Sound :Nope is not found!"), 2);
}

TEST_F(Presentation, PlayingWithStopCurrentCancelsTheLastFadeOnly)
{
    audio->PlaySound("ChasePlayer");
    audio->FadeSound("ChasePlayer", false, 1);
    w.StepSeconds(0.5f);
    EXPECT_LT(Volume("ChasePlayer"), 0.9f);
    audio->PlaySound("ChasePlayer", true);
    // 0.5 s and 1.0 s pass the fade's 1 s end, so a fade still alive would have stopped the sound
    // by now.
    w.StepSeconds(1.0f);
    EXPECT_TRUE(audio->isPlaying("ChasePlayer"));
    EXPECT_FLOAT_EQ(Volume("ChasePlayer"), 0.9f);
    // Without stopCurrentPlaying the fade goes on and stops the music when it ends.
    audio->FadeSound("ChasePlayer", false, 1);
    w.StepSeconds(0.5f);
    audio->PlaySound("ChasePlayer");
    // 0.5 + 0.6 = 1.1 s, just past the end of the fade.
    w.StepSeconds(0.6f);
    EXPECT_FALSE(audio->isPlaying("ChasePlayer"));
    // The one tracked fade may belong to another sound.
    audio->PlaySound("GameTheme");
    audio->FadeSound("GameTheme", false, 1);
    // The fade cancelled here is GameTheme's, though ChasePlayer is the sound being played; that
    // is why GameTheme still plays after 1.1 s.
    audio->PlaySound("ChasePlayer", true);
    w.StepSeconds(1.1f);
    EXPECT_TRUE(audio->isPlaying("GameTheme"));
}

TEST_F(Presentation, FadingOutASilentSoundStillEndsStoppedAndMuteBGRestartsTheTheme)
{
    // Thunder was never played, so the fade has nothing to quieten but must still end in the
    // stopped state.
    audio->FadeSound("Thunder", false, 0.5f);
    w.StepSeconds(0.6f);
    EXPECT_FALSE(audio->isPlaying("Thunder"));
    audio->MuteBG(true);
    w.StepSeconds(1);
    audio->MuteBG(true);
    // True plays the theme and false stops it. Had the second call let the theme run on, about a
    // second would be on its clock.
    EXPECT_LT(audio->getSound("GameTheme")->source->time(), 0.05f);
    audio->MuteBG(false);
    EXPECT_FALSE(audio->isPlaying("GameTheme"));
}

TEST_F(Presentation, TheListenerPauseHoldsAllButTheSoundsThatIgnoreIt)
{
    audio->PlaySound("MainMenu");
    audio->PlaySound("GameTheme");
    w.StepSeconds(0.5f);
    gh::AudioListener::settings().pause = true;
    float theme = audio->getSound("GameTheme")->source->time();
    float menu = audio->getSound("MainMenu")->source->time();
    w.StepSeconds(1);
    // The held sound keeps its place while its gain drops to zero, so it can go on from there once
    // the pause is lifted.
    EXPECT_NEAR(audio->getSound("GameTheme")->source->time(), theme, 1e-4f);
    EXPECT_GT(audio->getSound("MainMenu")->source->time(), menu + 0.9f);
    EXPECT_EQ(audio->getSound("GameTheme")->source->currentGain(), 0.0f);
    EXPECT_GT(audio->getSound("MainMenu")->source->currentGain(), 0.0f);
    gh::AudioListener::settings().pause = false;
    w.StepSeconds(0.5f);
    EXPECT_GT(audio->getSound("GameTheme")->source->time(), theme + 0.4f);
}

TEST_F(Presentation, ASecondMessageCancelsTheFirstAtOnce)
{
    FadingText* f = FadingText::Instance.get();
    int completed = 0;
    // The callbacks add different amounts so that the total tells who ran: 10 is the second alone,
    // 11 would be both.
    f->ShowFadingText("first", 1, [&] { ++completed; });
    w.StepSeconds(0.5f);
    EXPECT_GT(Alpha(), 0.3f);
    f->ShowFadingText("second", 0.1f, [&] { completed += 10; });
    // No step is taken before these checks: the cancelling, the reset to alpha 0 and the new text
    // all happen inside the call.
    EXPECT_EQ(w.log().count("Tween Was Canceled"), 1);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(w.Find("Message")->GetComponent<gh::Text>()->text, "second");
    w.StepSeconds(0.25f); // 0.1 in, 0.1 out
    EXPECT_EQ(completed, 10);
    EXPECT_NEAR(Alpha(), 0.0f, 1e-3f);
}

TEST_F(Presentation, ADelayedMessageStaysInvisibleAndPausingFreezesIt)
{
    FadingText* f = FadingText::Instance.get();
    f->ShowFadingText("old", 1, nullptr);
    w.StepSeconds(0.6f);
    f->ShowFadingText("delayed", 1, 0.5f, nullptr);
    // Still inside the 0.5 s delay. Zero also shows that the old message, partly faded in at 0.6
    // s, was cleared and no longer moves.
    w.StepSeconds(0.45f);
    EXPECT_EQ(Alpha(), 0.0f);
    // 0.45 + 0.3 = 0.75 s, which is 0.25 s into the one-second fade-in.
    w.StepSeconds(0.3f);
    float a = Alpha();
    EXPECT_GT(a, 0.1f);
    gh::Time::setTimeScale(0);
    w.StepSeconds(2);
    // Exact equality is meant: at time scale 0 the fade must not move at all, even over 2 s of
    // steps.
    EXPECT_EQ(Alpha(), a);
    // The scale is set through a static call, not on w, so it is put back before the test ends.
    gh::Time::setTimeScale(1);
}

TEST_F(Presentation, TheOverlayTogglesWithZAndSamplesFourTimesASecond)
{
    game::FPSDisplay* fps = game::FPSDisplay::Instance();
    EXPECT_FALSE(fps->shown());
    gh::Input::SetKey(gh::KeyCode::Z, true);
    w.Step();
    // The key is down for a single frame, which makes one toggle.
    gh::Input::SetKey(gh::KeyCode::Z, false);
    EXPECT_TRUE(fps->shown());
    w.StepSeconds(1);
    // The first sample seeds the average (no "Infinity fps" at the start); each later one moves it a
    // tenth of the way towards the frame time.
    EXPECT_NEAR(fps->smoothedDeltaTime(), 1.0f / 60, 2e-4f);
    // 1/60 s is 16.67 ms, shown to one decimal, while the rate is a whole number: 1 / 0.0333 =
    // 30.03 gives 30 below.
    EXPECT_EQ(game::FPSDisplay::Format(1.0f / 60), "16.7 ms (60 fps)");
    EXPECT_EQ(game::FPSDisplay::Format(0.0333f), "33.3 ms (30 fps)");
}
