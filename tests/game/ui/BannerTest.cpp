// A banner at the bottom of the screen never covers the game's hints and captions: the trigger
// door's hint and the caption box sit above it while it shows, and back at their place after.
#include <gtest/gtest.h>

#include "engine/ads/AdScreen.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/core/OptionsManager.h"
#include "game/props/SimpleDoorTrigger.h"
#include "game/ui/CaptionDisplay.h"
#include "support/HouseWorld.h"

using namespace game;
using grimhold::test::House;

TEST_F(House, HintsAndCaptionsStayAboveABannerAtTheBottom)
{
    Load("tests/HouseTestMode.json");
    const gh::Vec3 hall = grimhold::test::kHouseOrigin + gh::Vec3(11.5f, 1.0f, 3.0f); // the corridor's south end
    SimpleDoorTrigger* door = grimhold::test::AddTriggerDoor(w, hall);
    w.Step();
    gh::RectTransform* box = CaptionDisplay::Instance->captionBox->GetComponent<gh::RectTransform>();
    OptionsManager::Instance()->options.subtitles = true;
    // Standing in the trigger door's volume shows its hint.
    Place(hall, 0);
    CaptionDisplay::Instance->ShowSubtitle("A line to read", 30);
    w.StepFrames(3);
    const float H = float(gh::Screen::height());
    const gh::Rect hintAlone = door->textRect();
    const gh::Rect boxAlone = box->screenRect();
    EXPECT_NEAR(hintAlone.yMax(), H - 5, 1.0f);
    for (gh::ads::AdAnchor a : {gh::ads::AdAnchor::Bottom, gh::ads::AdAnchor::BottomLeft, gh::ads::AdAnchor::BottomRight}) {
        gh::ads::BannerAd ad;
        ad.anchor = a;
        int id = gh::ads::AdScreen::Current()->AddBanner(ad);
        w.StepFrames(3);
        gh::Rect banner = *gh::ads::AdScreen::Current()->bannerRect(id);
        EXPECT_LE(door->textRect().yMax(), banner.y);
        EXPECT_LE(box->screenRect().yMax(), banner.y);
        EXPECT_FLOAT_EQ(box->screenRect().height, boxAlone.height);
        gh::ads::AdScreen::Current()->RemoveBanner(id);
        w.StepFrames(3);
        EXPECT_FLOAT_EQ(door->textRect().y, hintAlone.y);
        EXPECT_FLOAT_EQ(box->screenRect().y, boxAlone.y);
    }
    // A banner at the top leaves them where they are.
    gh::ads::BannerAd top;
    top.anchor = gh::ads::AdAnchor::Top;
    gh::ads::AdScreen::Current()->AddBanner(top);
    w.StepFrames(3);
    EXPECT_FLOAT_EQ(door->textRect().y, hintAlone.y);
    EXPECT_FLOAT_EQ(box->screenRect().y, boxAlone.y);
}
