// Setting up the engine the way the game runs: project settings, asset
// folders, component types, systems and preferences. Shared by the game's
// executable, the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Result.h"

namespace grimhold {

struct RuntimeOptions {
    bool headless = true;
    std::string dataDir;            // empty: preferences in memory only
    std::string assetsDir;          // empty: DefaultAssetsDir()
    uint64_t seed = 0;
    bool seeded = false;
    std::string inputScript;        // a file of scripted input, or empty
    bool lockstep = false;          // the run must replay frame for frame (Engine::lockstep)
    std::string remoteConfigAddress; // replaces the project's remote-configuration address
    std::string adServer;            // replaces both ad networks' server address
    // Called after each step of the set-up with its name (--trace-startup); may be empty.
    std::function<void(const char* step)> traceStep;
};

// The asset folders the game finds on its own, relative to its executable: an
// installed game's PREFIX/share/grimhold (generated sounds and textures in its
// generated/), else the checkout's assets/ and the generated folder of the build
// the executable belongs to. Empty when neither is there.
std::string DefaultAssetsDir();
std::string GeneratedAssetsDir();
std::string DefaultDataDir();
std::string VersionString();

// Registers everything and installs the systems into a fresh engine.
gh::Status SetUpRuntime(gh::Engine& engine, const RuntimeOptions& options);

// One line of what makes a game this game at this frame: the frame and game time, the
// active scene, the player's and the enemy's poses, the camera on screen and a
// fingerprint of the random source. Two runs of the same seed and input give the same
// line frame for frame, headless or in a window (--trace-state, the replay tests).
std::string DescribeState(gh::Engine& engine);

// The build scene that --scene names, by the project's build list: empty is index 0, digits
// are an index (in range or not: the load says), a build scene's name its index; none when
// it names no build scene, and so is a file.
std::optional<int> SceneArgumentBuildIndex(const std::string& scene);

// Starts loading what the scene about to be loaded names in its settings (its lightmaps)
// before the engine is set up, so that it decodes on workers while the window opens. The
// scene as --scene takes it: empty for build index 0, a build index, a build name or a
// file. Only with a LoadJobs::Batch open, kept until that scene is loaded; it fails
// nothing (the load reports what is wrong).
void PrefetchScene(const RuntimeOptions& options, const std::string& scene);

} // namespace grimhold
