// Presses reach the method a scene names, through buttons, sliders, toggles
// and drop-down lists, unless a canvas group stops or passes them.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/input/Gamepad.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Ui.h"

using namespace gh;
using uitest::UiWorld;

namespace {

struct UiProbe : Component {
    static inline int clicks = 0;
    static inline std::vector<float> sliderValues;
    static inline std::vector<int> listValues;
    static inline std::vector<bool> toggleValues;
    void OnClicked() { ++clicks; }
    void OnSlider(float v) { sliderValues.push_back(v); }
    void OnList(int i) { listValues.push_back(i); }
    void OnToggle(bool on) { toggleValues.push_back(on); }
    static void Methods(auto& m)
    {
        m("OnClicked", &UiProbe::OnClicked);
        m("OnSlider", &UiProbe::OnSlider);
        m("OnList", &UiProbe::OnList);
        m("OnToggle", &UiProbe::OnToggle);
    }
    static void Reset()
    {
        clicks = 0;
        sliderValues.clear();
        listValues.clear();
        toggleValues.clear();
    }
};

std::string Call(const char* method) { return std::string(R"({"target": "probe", "component": "UiProbe", "method": ")") + method + "\"}"; }
std::string Rt(int x, int y, int w, int h)
{
    return "{\"type\": \"RectTransform\", \"anchorMin\": [0, 0], \"anchorMax\": [0, 0], \"pivot\": [0, 0], \"anchoredPosition\": [" +
           std::to_string(x) + ", " + std::to_string(y) + "], \"sizeDelta\": [" + std::to_string(w) + ", " + std::to_string(h) + "]}";
}

// The pause-menu shape: a button, a slider, a toggle and a drop-down list on one canvas.
std::string MenuScene()
{
    return R"({"objects": [
      {"id": "probe", "name": "Probe", "components": [{"type": "UiProbe"}]},
      {"id": "canvas", "name": "Menu", "components": [{"type": "Canvas"}], "children": [
        {"id": "panel", "name": "Panel", "components": [)" + Rt(0, 0, 1920, 1080) + R"(, {"type": "CanvasGroup"}], "children": [
          {"name": "Resume", "components": [)" + Rt(100, 100, 200, 80) + R"(, {"type": "Image"},
              {"type": "Button", "onClick": [)" + Call("OnClicked") + R"(]}]},
          {"name": "Volume", "components": [)" + Rt(100, 300, 400, 40) + R"(,
              {"type": "Slider", "minValue": -80, "maxValue": 0, "value": 0, "onValueChanged": [)" + Call("OnSlider") + R"(]}]},
          {"name": "Music", "components": [)" + Rt(100, 400, 60, 60) + R"(,
              {"type": "Toggle", "isOn": true, "onValueChanged": [)" + Call("OnToggle") + R"(]}]},
          {"name": "Quality", "components": [)" + Rt(100, 500, 300, 50) + R"(,
              {"type": "Dropdown", "options": ["Low", "Medium", "High"], "value": 0, "onValueChanged": [)" + Call("OnList") + R"(]}]}
        ]}
      ]}
    ]})";
}

struct MenuWorld : UiWorld {
    MenuWorld()
    {
        static bool registered = false;
        if (!registered) RegisterComponent<UiProbe>("UiProbe");
        registered = true;
        UiProbe::Reset();
        Status s = world.LoadSceneText(MenuScene(), "menu");
        EXPECT_TRUE(s.ok()) << s.error();
        world.Step();
    }
    GameObject* find(const char* name) { return world.Find(name); }
    void click(float x, float y)
    {
        UiInput::Click(x, y);
        world.Step();
    }
};

} // namespace

TEST(UiEvents, ButtonSliderToggleAndListCallTheNamedMethods)
{
    MenuWorld w;
    w.click(150, 130);
    EXPECT_EQ(UiProbe::clicks, 1);

    UiInput::PointerDown(200, 320); // a quarter along the slider
    w.world.Step();
    UiInput::PointerMove(500, 320); // dragged past its right end
    UiInput::PointerUp(500, 320);
    w.world.Step();
    EXPECT_EQ(UiProbe::sliderValues, (std::vector<float>{-60, 0}));

    w.click(120, 420);
    EXPECT_EQ(UiProbe::toggleValues, (std::vector<bool>{false}));

    w.click(200, 520); // opens the list: options below the control, 50 pixels each
    EXPECT_TRUE(w.find("Quality")->GetComponent<Dropdown>()->expanded());
    w.click(200, 550 + 2 * 50 + 10);
    EXPECT_EQ(UiProbe::listValues, (std::vector<int>{2}));
    EXPECT_FALSE(w.find("Quality")->GetComponent<Dropdown>()->expanded());

    w.find("Quality")->GetComponent<Dropdown>()->SetValueWithoutNotify(1);
    w.find("Volume")->GetComponent<Slider>()->SetValueWithoutNotify(-10);
    EXPECT_EQ(UiProbe::listValues.size(), 1u);
    EXPECT_EQ(UiProbe::sliderValues.size(), 2u);
}

TEST(UiEvents, PressThatEndsOffTheButtonDoesNotClick)
{
    MenuWorld w;
    UiInput::PointerDown(150, 130);
    UiInput::PointerUp(900, 900);
    w.world.Step();
    EXPECT_EQ(UiProbe::clicks, 0);
}

TEST(UiEvents, CanvasGroupsLockOrPassPresses)
{
    MenuWorld w;
    auto* group = w.find("Panel")->GetComponent<CanvasGroup>();
    group->interactable = false;
    w.click(150, 130);
    EXPECT_EQ(UiProbe::clicks, 0) << "a locked group's buttons ignore presses";
    group->interactable = true;

    // A full-screen overlay on a canvas in front stops presses until its group lets them through.
    w.canvas->GetComponent<Canvas>()->sortingOrder = 1;
    GameObject* overlay = w.Child(w.canvas, "Blackout", {0, 0, 1920, 1080});
    overlay->AddComponent<Image>()->color = Color::black();
    auto* overlayGroup = overlay->AddComponent<CanvasGroup>();
    w.click(150, 130);
    EXPECT_EQ(UiProbe::clicks, 0);
    overlayGroup->blocksRaycasts = false;
    w.click(150, 130);
    EXPECT_EQ(UiProbe::clicks, 1);
}

TEST(UiEvents, MouseButtonOfTheDeviceClicksWhereThePointerIs)
{
    MenuWorld w;
    Input::SetMousePosition({150, 1080 - 130}); // the platform counts from the bottom
    Input::SetKey(KeyCode::Mouse0, true);
    w.world.Step();
    Input::SetKey(KeyCode::Mouse0, false);
    w.world.Step();
    EXPECT_EQ(UiProbe::clicks, 1);
    // The on-screen fire button emulates Mouse0 too, but is no pointer.
    Input::SetKey(KeyCode::Mouse0, true, InputSource::Touch);
    w.world.Step();
    Input::SetKey(KeyCode::Mouse0, false, InputSource::Touch);
    w.world.Step();
    EXPECT_EQ(UiProbe::clicks, 1);
}

TEST(UiEvents, AQuickClickDownAndUpBetweenTwoFramesIsStillAClick)
{
    MenuWorld w;
    Input::SetMousePosition({150, 1080 - 130});
    for (int i = 0; i < 4; ++i) {
        Input::SetKey(KeyCode::Mouse0, true);
        Input::SetKey(KeyCode::Mouse0, false);
        w.world.Step();
        w.world.Step();
    }
    EXPECT_EQ(UiProbe::clicks, 4);
    // Held down across frames, it clicks once, on release.
    Input::SetKey(KeyCode::Mouse0, true);
    w.world.StepFrames(3);
    EXPECT_EQ(UiProbe::clicks, 4);
    Input::SetKey(KeyCode::Mouse0, false);
    w.world.Step();
    EXPECT_EQ(UiProbe::clicks, 5);
}

TEST(UiEvents, KeysAndThePadWalkTheMenuWithoutAPointer)
{
    MenuWorld w;
    auto press = [&](KeyCode k) {
        Input::SetDeviceKey(k, true);
        w.world.Step();
        Input::SetDeviceKey(k, false);
        w.world.Step();
    };
    auto pad = [&](GamepadButton b) {
        Gamepad::SetButton(b, true);
        w.world.Step();
        Gamepad::SetButton(b, false);
        w.world.Step();
    };
    UiSystem* ui = UiSystem::Current();
    press(KeyCode::DownArrow); // the first press shows the focus on the first control
    EXPECT_EQ(ui->focused(), w.find("Resume")->GetComponent<Button>());
    press(KeyCode::Return);
    EXPECT_EQ(UiProbe::clicks, 1);
    press(KeyCode::DownArrow);
    EXPECT_EQ(ui->focused(), w.find("Volume")->GetComponent<Slider>());
    press(KeyCode::LeftArrow); // a slider takes left and right: a twentieth of its range
    EXPECT_EQ(UiProbe::sliderValues, (std::vector<float>{-4}));
    pad(GamepadButton::DPadDown);
    EXPECT_EQ(ui->focused(), w.find("Music")->GetComponent<Toggle>());
    pad(GamepadButton::A);
    EXPECT_EQ(UiProbe::toggleValues, (std::vector<bool>{false}));
    press(KeyCode::DownArrow);
    press(KeyCode::RightArrow); // a list steps through its options, closed
    EXPECT_EQ(UiProbe::listValues, (std::vector<int>{1}));
    press(KeyCode::DownArrow); // nothing further down: the focus stays
    EXPECT_EQ(ui->focused(), w.find("Quality")->GetComponent<Dropdown>());
    // Return opens the list on the chosen option; up and down walk the open list (the focus
    // stays on it, nothing is chosen yet); Return chooses and closes it.
    Dropdown* list = w.find("Quality")->GetComponent<Dropdown>();
    press(KeyCode::Return);
    EXPECT_TRUE(list->expanded());
    EXPECT_EQ(list->highlighted(), 1);
    press(KeyCode::DownArrow);
    press(KeyCode::DownArrow); // past the last option the walk stops
    press(KeyCode::UpArrow);
    EXPECT_EQ(list->highlighted(), 1);
    press(KeyCode::DownArrow);
    EXPECT_EQ(ui->focused(), list);
    EXPECT_EQ(UiProbe::listValues, (std::vector<int>{1}));
    press(KeyCode::RightArrow); // sideways does not step an open list
    EXPECT_EQ(UiProbe::listValues, (std::vector<int>{1}));
    pad(GamepadButton::A);
    EXPECT_FALSE(list->expanded());
    EXPECT_EQ(UiProbe::listValues, (std::vector<int>{1, 2}));
    // A locked branch takes no focus: the walk starts again among what can be pressed.
    w.find("Panel")->GetComponent<CanvasGroup>()->interactable = false;
    press(KeyCode::UpArrow);
    press(KeyCode::Return);
    EXPECT_EQ(UiProbe::clicks, 1);
    Input::Reset();
}

TEST(UiEvents, TabWalksTheControlsInReadingOrderAndSpaceAndTheStickWorkToo)
{
    MenuWorld w;
    auto step = [&](std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys) Input::SetDeviceKey(k, true);
        w.world.Step();
        for (KeyCode k : keys) Input::SetDeviceKey(k, false);
        w.world.Step();
    };
    UiSystem* ui = UiSystem::Current();
    auto focus = [&] { return ui->focused() ? ui->focused()->gameObject().name : std::string("(none)"); };
    // Each row: what is pressed together, and where the focus rests after it.
    struct Row {
        std::initializer_list<KeyCode> keys;
        const char* focus;
    };
    const Row rows[] = {
        {{KeyCode::Tab}, "Resume"},                      // the first press shows the focus on the first control
        {{KeyCode::Tab}, "Volume"},
        {{KeyCode::Tab}, "Music"},
        {{KeyCode::Tab}, "Quality"},
        {{KeyCode::Tab}, "Resume"},                      // past the last it wraps round
        {{KeyCode::LeftShift, KeyCode::Tab}, "Quality"}, // and back
        {{KeyCode::RightShift, KeyCode::Tab}, "Music"},
    };
    for (const Row& r : rows) {
        step(r.keys);
        EXPECT_EQ(focus(), r.focus);
    }
    step({KeyCode::Space}); // Space presses like Return
    EXPECT_EQ(UiProbe::toggleValues, (std::vector<bool>{false}));
    // The left stick pushed well over walks like the D-pad, once per push; a slight push does nothing.
    auto stick = [&](float y) {
        Gamepad::SetAxis(GamepadAxis::LeftY, y);
        w.world.Step();
    };
    stick(-0.3f);
    EXPECT_EQ(focus(), "Music");
    stick(-0.9f);
    EXPECT_EQ(focus(), "Volume");
    stick(-1.0f);
    EXPECT_EQ(focus(), "Volume");
    stick(0);
    stick(-0.9f);
    EXPECT_EQ(focus(), "Resume");
    Gamepad::Reset();
    // With nothing focused, Shift+Tab starts at the last control.
    ui->SetFocus(nullptr);
    step({KeyCode::LeftShift, KeyCode::Tab});
    EXPECT_EQ(focus(), "Quality");
    Input::Reset();
}
