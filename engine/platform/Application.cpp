// The application's version, quit, links and frame pacing.
#include "Application.h"

#include <chrono>
#include <thread>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "Platform.h"

namespace gh {

namespace {
std::string& VersionStore()
{
    static std::string v = "0.0.0";
    return v;
}
Application::UrlOpener& Opener()
{
    static Application::UrlOpener o;
    return o;
}
} // namespace

const std::string& Application::version() { return VersionStore(); }
void Application::SetVersion(std::string version) { VersionStore() = std::move(version); }

void Application::Quit()
{
    if (Engine* e = Engine::Current()) e->Quit();
}

bool Application::OpenURL(const std::string& url)
{
    if (url.empty()) {
        Log::Warning("Application::OpenURL: empty link ignored");
        return false;
    }
    if (Opener()) return Opener()(url);
    // SDL hands the link to the system's opener as one argument: no shell sees it.
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("Could not open the link " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

void Application::SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

bool Application::isFocused() { return Platform::focused(); }

double FramePacer::Pace(int targetFrameRate)
{
    if (targetFrameRate <= 0) {
        m_next = 0;
        return 0;
    }
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t period = freq / uint64_t(targetFrameRate);
    uint64_t now = SDL_GetPerformanceCounter();
    if (m_next == 0 || now > m_next + period) {
        // First frame, or more than a frame late: start the schedule from now.
        m_next = now + period;
        return 0;
    }
    uint64_t start = now;
    if (now < m_next) {
        // Sleep most of the wait, then spin the last millisecond: OS sleeps overshoot.
        uint64_t spinTicks = freq / 1000;
        if (m_next - now > spinTicks) {
            double secs = double(m_next - now - spinTicks) / double(freq);
            std::this_thread::sleep_for(std::chrono::duration<double>(secs));
        }
        while ((now = SDL_GetPerformanceCounter()) < m_next) {}
    }
    m_next += period;
    return double(now - start) / double(freq);
}

} // namespace gh
