// Building small screen UIs by hand for the UI tests.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/input/Touch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "support/TestWorld.h"

namespace uitest {

// A UI world on a 1920x1080 screen with a canvas at its reference resolution.
struct UiWorld {
    grimhold::test::TestWorld world;
    gh::UiSystem* ui;
    gh::GameObject* canvas;
    explicit UiWorld(int width = 1920, int height = 1080)
    {
        gh::Screen::SetSize(width, height);
        gh::Touch::Reset();
        ui = gh::InstallUi(world.engine(), true);
        canvas = world.Create("Canvas");
        canvas->AddComponent<gh::Canvas>();
    }
    ~UiWorld() { gh::Screen::SetSize(1280, 720); }

    // A child with a rect in canvas units from the top-left corner.
    gh::GameObject* Child(gh::GameObject* parent, const char* name, gh::Rect r)
    {
        gh::GameObject* go = world.Create(name);
        go->transform().SetParent(&parent->transform(), false);
        auto* rt = go->AddComponent<gh::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return go;
    }
};

} // namespace uitest
