// The windowed main loop: real frame times into Engine::Step, then the swap
// and the frame pacing (vertical sync, or sleeping to the target frame rate).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace gh {

struct WindowedRunOptions {
    uint64_t frames = 0;        // stop after this many frames; 0: until the game quits
    std::string screenshotPath; // with frames: the last frame is written to this PNG
    bool pace = true;           // false: no sleeping (benches)
    float fixedStep = 0;        // > 0: every frame advances this many seconds (scripted runs, screenshots)
    bool realtime = false;      // with fixedStep: frames are also paced to 1 / fixedStep, so a recording plays at real time
    std::function<void()> afterFirstFrame; // called once the first frame is on screen (start-up tracing)
    // Called after the last frame. Where the browser drives the frames RunWindowed returns
    // before they have run: what comes after the game (shutting down) goes here.
    std::function<void()> afterLastFrame;
};

// Runs until the engine quits (window closed, Application::Quit) or the frame
// count is reached. Needs Platform::Init (InstallPlatform) and InstallRender first.
// Returns the number of frames run.
uint64_t RunWindowed(Engine& engine, const WindowedRunOptions& options = {});

} // namespace gh
