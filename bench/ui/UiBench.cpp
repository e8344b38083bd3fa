// The UI's cost per frame: laying out, hit-testing and drawing a menu-sized
// canvas, headless and (with SDL_VIDEODRIVER set, e.g. offscreen) through GL.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/input/Touch.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GUI.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "support/TestWorld.h"

using namespace gh;

namespace {

// Draws a label and a tinted texture in each GUI pass, as the overlays do.
struct GuiUser : Component {
    void OnGUI()
    {
        GUIStyle style;
        style.fontSize = Screen::height() * 2 / 100;
        style.color = {0.03626f, 1, 0, 1};
        GUI::Label(Rect(0, 0, float(Screen::width()), float(style.fontSize)), "16.7 ms (60 fps)", style);
        GUI::DrawTexture(Rect(620, 340, 40, 40), "crosshair");
    }
};

GameObject* Child(grimhold::test::TestWorld& w, GameObject* parent, Rect r)
{
    GameObject* go = w.Create("ui");
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeDelta = {r.width, r.height};
    return go;
}

// A canvas with `n` buttons (image + caption), a slider and a screen-wide fade.
void BuildMenu(grimhold::test::TestWorld& w, int n)
{
    GameObject* canvas = w.Create("Canvas");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < n; ++i) {
        GameObject* b = Child(w, canvas, {float(100 + (i % 4) * 420), float(100 + (i / 4) * 110), 400, 90});
        b->AddComponent<Image>()->color = {0.2f, 0.2f, 0.25f, 0.9f};
        b->AddComponent<Button>();
        auto* t = Child(w, b, {0, 0, 400, 90})->AddComponent<Text>();
        t->text = "Button " + std::to_string(i);
        t->alignment = TextAnchor::MiddleCenter;
    }
    Child(w, canvas, {100, 1000, 800, 30})->AddComponent<Slider>()->value = 0.4f;
    Child(w, canvas, {0, 0, 1920, 1080})->AddComponent<Image>()->color = {0, 0, 0, 0.2f};
    w.Create("gui")->AddComponent<GuiUser>();
}

void BM_UiFrameHeadless(benchmark::State& state)
{
    grimhold::test::TestWorld w;
    Screen::SetSize(1280, 720);
    InstallUi(w.engine(), true);
    BuildMenu(w, int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        if (++i % 2) UiInput::Click(300, 150); // presses keep the hit tests in the measure
        w.Step();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiFrameHeadless)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_UiFrameWindowed(benchmark::State& state)
{
    if (!std::getenv("SDL_VIDEODRIVER")) {
        state.SkipWithError("set SDL_VIDEODRIVER (e.g. offscreen) to measure the GL path");
        return;
    }
    // The GL context must exist before the runtime installs the renderer and the UI.
    PlatformOptions po;
    po.hidden = true;
    if (!Platform::Init(po).ok()) {
        state.SkipWithError("no window");
        return;
    }
    grimhold::RuntimeOptions ro;
    ro.headless = false;
    grimhold::test::TestWorld w(ro);
    InstallPlatform(w.engine(), po);
    Screen::SetSize(Platform::drawableWidth(), Platform::drawableHeight());
    UiSystem* ui = InstallUi(w.engine(), false);
    BuildMenu(w, int(state.range(0)));
    for (auto _ : state) {
        w.Step();
        Platform::SwapWindow();
    }
    state.counters["gl"] = ui->rendering() ? 1 : 0;
    if (const char* shot = std::getenv("GRIMHOLD_UI_SCREENSHOT")) {
        Renderer::RequestScreenshot(shot);
        w.Step();
        Platform::SwapWindow();
    }
    Platform::Shutdown(); // the context-loss hook frees the UI's GL objects first
}
BENCHMARK(BM_UiFrameWindowed)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace
