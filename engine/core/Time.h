// Game time as components read it. Game time follows the time scale (0 stops
// it, with physics steps and timed waits); unscaled and real time do not.
#pragma once

#include <cstdint>

namespace gh {

struct TimeState {
    double time = 0;              // game time, seconds
    double unscaledTime = 0;
    double realtime = 0;          // since start-up, never paused
    double fixedTime = 0;
    float deltaTime = 0;          // of this frame; the physics step inside FixedUpdate
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f; // seconds per physics step
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f; // longest frame the game is allowed to see
    int maxFixedStepsPerFrame = 8;        // catch-up cap after a long frame
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float dt);
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void setTimeScale(float scale);
    static uint64_t frameCount();
};

} // namespace gh
