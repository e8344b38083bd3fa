// Frame-time sampling and the overlay label.
#include "FPSDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Touch.h"
#include "engine/ui/GUI.h"

namespace game {

void FPSDisplay::Update()
{
    if (gh::Input::GetKeyDown(gh::KeyCode::Z)) showFPS = !showFPS;
    if (showFPS && gh::Time::time() > refreshRate) {
        refreshRate = gh::Time::time() + 0.25f;
        // The first sample is the average so far: a mean that started from 0 would read
        // "Infinity fps" and take seconds to come near the truth.
        if (!m_sampled) deltaTime = gh::Time::deltaTime();
        else deltaTime += (gh::Time::deltaTime() - deltaTime) * 0.1f;
        m_sampled = true;
    }
}

std::string FPSDisplay::Format(float dt)
{
    // "{0:0.0} ms ({1:0.} fps)"; .NET rounds half away from zero.
    double ms = std::round(double(dt) * 1000.0 * 10.0) / 10.0;
    // Before the first sample the time is 0, which is shown as infinite instead of being divided
    // by.
    double fps = dt > 0 ? std::round(1.0 / double(dt)) : INFINITY;
    char buf[64];
    if (std::isinf(fps)) std::snprintf(buf, sizeof buf, "%.1f ms (Infinity fps)", ms);
    else std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", ms, fps);
    return buf;
}

void FPSDisplay::OnGUI()
{
    if (!showFPS) return;
    // A fiftieth of the screen's height, and never smaller than text one can read.
    constexpr int kMinTextPixels = 20;
    int w = gh::Screen::width(), h = std::max(kMinTextPixels, gh::Screen::height() * 2 / 100);
    gh::GUIStyle style;
    style.alignment = gh::TextAnchor::UpperLeft;
    style.fontSize = h;
    style.color = gh::Color(0.03626f, 1.0f, 0.0f, 1.0f);
    gh::GUI::Label(gh::Rect(0, 0, float(w), float(h)), Format(deltaTime), style);
}

} // namespace game
