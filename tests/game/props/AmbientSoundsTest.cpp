// The house settling: one-shots about its spots, each at its own pitch, at uneven
// times, standing still while the game is paused.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "game/props/AmbientSounds.h"
#include "support/TestWorld.h"

using grimhold::test::TestWorld;

TEST(AmbientSounds, PlaysItsClipsAboutItsSpotsWithVariation)
{
    TestWorld w;
    ASSERT_TRUE(w.LoadSceneText(R"({"objects":[{"name": "House Ambience", "components": [{"type": "AmbientSounds",
        "clips": ["Settle1", "Settle2", "Settle3", "Settle4"], "spots": [[0, 2, 0], [10, 2, 0], [0, 2, 10]],
        "minInterval": 2, "maxInterval": 4}]}]})").ok());
    auto* amb = w.Find("House Ambience")->GetComponent<game::AmbientSounds>();
    std::set<float> pitches;
    std::set<int> spots;
    int played = 0;
    for (int f = 0; f < 60 * 60; ++f) {
        w.Step();
        if (amb->played() == played) continue;
        played = amb->played();
        for (int i = 0; i < 3; ++i)
            if (auto* s = amb->transform().GetChild(i)->gameObject().GetComponent<gh::AudioSource>(); s->isPlaying()) {
                pitches.insert(s->pitch);
                spots.insert(i);
            }
    }
    EXPECT_GE(amb->played(), 15); // a minute at 2 to 4 s apart
    EXPECT_LE(amb->played(), 30);
    EXPECT_GE(pitches.size(), 5u);
    EXPECT_EQ(spots.size(), 3u);
    int before = amb->played();
    gh::Time::setTimeScale(0); // the pause menu
    w.StepSeconds(10);
    EXPECT_EQ(amb->played(), before);
    gh::Time::setTimeScale(1);
}
