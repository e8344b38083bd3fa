// The windowed main loop.
#include "RunWindowed.h"

#include <chrono>
#include <cmath>

#include "Renderer.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"

namespace gh {

uint64_t RunWindowed(Engine& engine, const WindowedRunOptions& o)
{
    using Clock = std::chrono::steady_clock;
    FramePacer pacer;
    Clock::time_point last = Clock::now();
    bool first = true;
    uint64_t f = 0;
    for (; (o.frames == 0 || f < o.frames) && !engine.quitRequested(); ++f) {
        if (!o.screenshotPath.empty() && o.frames > 0 && f + 1 == o.frames) Renderer::RequestScreenshot(o.screenshotPath);
        Clock::time_point now = Clock::now();
        float dt = o.fixedStep > 0 ? o.fixedStep
                   : first      ? 1.0f / 60.0f
                                : std::chrono::duration<float>(now - last).count();
        first = false;
        last = now;
        engine.Step(dt);
        Platform::SwapWindow();
        if (f == 0 && o.afterFirstFrame) o.afterFirstFrame();
        if (o.pace && o.fixedStep > 0 && o.realtime) pacer.Pace(int(std::lround(1.0f / o.fixedStep)));
        else if (o.pace && o.fixedStep <= 0 && QualitySettings::vSyncCount == 0) pacer.Pace(Application::targetFrameRate);
        else pacer.Reset();
    }
    return f;
}

} // namespace gh
