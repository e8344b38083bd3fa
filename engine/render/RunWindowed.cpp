// The windowed main loop.
#include "RunWindowed.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "Renderer.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"

namespace gh {

uint64_t RunWindowed(Engine& engine, const WindowedRunOptions& o)
{
    using Clock = std::chrono::steady_clock;
    // The loop's state outlives this call where the host drives the frames (the browser).
    struct Loop {
        FramePacer pacer;
        Clock::time_point last = Clock::now();
        bool first = true;
        uint64_t f = 0;
    };
    auto loop = std::make_shared<Loop>();
    Platform::RunFrames(
        [&engine, o, loop] {
            Loop& l = *loop;
            if ((o.frames != 0 && l.f >= o.frames) || engine.quitRequested()) return false;
            if (!o.screenshotPath.empty() && o.frames > 0 && l.f + 1 == o.frames) Renderer::RequestScreenshot(o.screenshotPath);
            Clock::time_point now = Clock::now();
            float dt = o.fixedStep > 0 ? o.fixedStep
                       : l.first      ? 1.0f / 60.0f
                                      : std::chrono::duration<float>(now - l.last).count();
            // A page in a hidden tab gets no frames for a while: the next one is a long step, not a leap.
            if (Platform::framesDrivenByHost()) dt = std::min(dt, 0.1f);
            l.first = false;
            l.last = now;
            engine.Step(dt);
            Platform::SwapWindow();
            if (l.f == 0 && o.afterFirstFrame) o.afterFirstFrame();
            if (Platform::framesDrivenByHost()) l.pacer.Reset(); // the page paces its own frames
            else if (o.pace && o.fixedStep > 0 && o.realtime) l.pacer.Pace(int(std::lround(1.0f / o.fixedStep)));
            else if (o.pace && o.fixedStep <= 0 && QualitySettings::vSyncCount == 0) l.pacer.Pace(Application::targetFrameRate);
            else l.pacer.Reset();
            ++l.f;
            return true;
        },
        o.fixedStep > 0 || !o.pace, o.afterLastFrame);
    return loop->f;
}

} // namespace gh
