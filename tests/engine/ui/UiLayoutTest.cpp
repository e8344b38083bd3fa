// Canvas scaling, anchors, canvas-group alpha and text measuring.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Image.h"

using namespace gh;
using uitest::UiWorld;

namespace {
// Remembers the alpha it was drawn with.
struct AlphaProbe : Component, UiElement {
    // Stays at -1, which no expectation below accepts, until a draw reaches the probe, so an
    // element that was never drawn fails its check.
    float alpha = -1;
    void DrawUi(const UiDrawContext& ctx) override
    {
        // A call without a draw list leaves the stored alpha as it was.
        if (ctx.list) alpha = ctx.alpha;
    }
};

void ExpectRect(Rect actual, Rect expected)
{
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.width, expected.width, 0.01f);
    EXPECT_NEAR(actual.height, expected.height, 0.01f);
}
} // namespace

TEST(UiLayout, AnchorsFollowTheScreenAndSizesTheReferenceResolution)
{
    struct Case {
        int width, height;
        // 0 scales by the width ratio, 1 by the height ratio. At 2400x1080 against the 1920x1080
        // reference that gives 1.25 or 1, so the 300-wide corner becomes 375 or stays 300.
        float match;
        Rect corner; // 300x150 at the bottom-right, 20 units in from both edges
        Rect stretched;
    };
    const Case cases[] = {
        {1920, 1080, 0.5f, {1600, 910, 300, 150}, {0, 0, 1920, 1080}},
        {1280, 720, 0.5f, {1280 - 320 * 2 / 3.0f, 720 - 170 * 2 / 3.0f, 200, 100}, {0, 0, 1280, 720}},
        {2400, 1080, 1.0f, {2400 - 320, 910, 300, 150}, {0, 0, 2400, 1080}}, // wider phone, height matched
        {2400, 1080, 0.0f, {2400 - 320 * 1.25f, 1080 - 170 * 1.25f, 375, 187.5f}, {0, 0, 2400, 1080}},
    };
    for (const Case& c : cases) {
        // A new world for each case, because its constructor sets the screen size and its
        // destructor puts 1280x720 back.
        UiWorld w(c.width, c.height);
        w.canvas->GetComponent<Canvas>()->matchWidthOrHeight = c.match;
        GameObject* corner = w.world.Create("Corner");
        corner->transform().SetParent(&w.canvas->transform(), false);
        auto* rt = corner->AddComponent<RectTransform>();
        // With anchors and pivot all at the bottom-right, the position below is the gap between
        // the two corners. Y grows downwards, so both offsets are negative.
        rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
        rt->anchoredPosition = {-20, -20};
        rt->sizeDelta = {300, 150};
        GameObject* full = w.world.Create("Full");
        full->transform().SetParent(&w.canvas->transform(), false);
        auto* frt = full->AddComponent<RectTransform>();
        frt->anchorMin = {0, 0};
        frt->anchorMax = {1, 1};
        // Between stretched anchors the size is added to the anchored span, so zero fills the
        // canvas exactly.
        frt->sizeDelta = {0, 0};
        w.ui->Layout();
        // Must stand before the checks: they fail inside the shared helper, and only this names
        // the case.
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        ExpectRect(rt->screenRect(), c.corner);
        ExpectRect(frt->screenRect(), c.stretched);
    }
}

TEST(UiLayout, LocalScaleScalesTheRectAboutItsPivot)
{
    UiWorld w;
    GameObject* dialog = w.world.Create("Quit");
    dialog->transform().SetParent(&w.canvas->transform(), false);
    auto* rt = dialog->AddComponent<RectTransform>();
    rt->sizeDelta = {400, 200};
    dialog->transform().setLocalScale({0.5f, 0.5f, 1});
    w.ui->Layout();
    // The centre stays at 960,540 while 400x200 halves to 200x100, which moves the top-left corner
    // to 860,490.
    ExpectRect(rt->screenRect(), {960 - 100, 540 - 50, 200, 100});
}

TEST(UiLayout, CanvasGroupAlphaMultipliesDownTheHierarchy)
{
    UiWorld w;
    GameObject* window = w.Child(w.canvas, "Window", {0, 0, 500, 500});
    window->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* caption = w.Child(window, "Caption", {0, 0, 100, 50});
    caption->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* inner = caption->AddComponent<AlphaProbe>();
    GameObject* loose = w.Child(window, "Loose", {0, 0, 100, 50});
    auto* looseGroup = loose->AddComponent<CanvasGroup>();
    looseGroup->alpha = 0.8f;
    // Cuts the window's 0.5 out of the product: 0.8 is expected, not 0.4.
    looseGroup->ignoreParentGroups = true;
    auto* free = loose->AddComponent<AlphaProbe>();
    auto* plain = w.Child(window, "Plain", {0, 0, 10, 10})->AddComponent<AlphaProbe>();
    // The probes are filled during this step, so they are read only after it.
    w.world.Step();
    EXPECT_FLOAT_EQ(inner->alpha, 0.25f);
    EXPECT_FLOAT_EQ(free->alpha, 0.8f);
    EXPECT_FLOAT_EQ(plain->alpha, 0.5f);
}

TEST(UiLayout, TextSizeGrowsWithTheTextAndTheFontSize)
{
    UiWorld w;
    GUIStyle small;
    small.fontSize = 20;
    GUIStyle big = small;
    big.fontSize = 40;
    Vec2 a = GUI::CalcSize("Password", small), b = GUI::CalcSize("Password is : 1234", small), c = GUI::CalcSize("Password", big);
    // Also guards the doubling check below, whose tolerance is a share of this width and would let
    // two zero widths pass.
    EXPECT_GT(a.x, 0);
    EXPECT_GT(b.x, a.x);
    EXPECT_NEAR(c.x, 2 * a.x, a.x * 0.1f);
    EXPECT_FLOAT_EQ(a.y, 20);
    // Height is the line count times the font size, with no extra spacing: 2 x 20.
    EXPECT_FLOAT_EQ(GUI::CalcSize("one\ntwo", small).y, 40);
}
