// The house workload shared with other engines' benchmarks: a world of static
// boxes, rigid items, a walking capsule player with a ray and a chasing capsule
// agent, all described by a JSON file read at run time. Builds that world in an
// engine and drives it one physics step at a time, timing the calls it makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace grimhold::bench {

// Where the workload file is: `explicitPath` when given, else $GRIMHOLD_WORKLOAD, else
// shared/bench/house-workload.json in the source tree's folder or one of its parents.
// Empty when none exists.
std::string FindWorkload(const std::string& explicitPath);

// Per-call costs the driver collects, in microseconds per call.
struct CallTimes {
    std::vector<double> ray, move, path;
    double bakeMs = 0;
};

// What a run did, to check that two builds played the same world the same way.
struct WorkloadOutcome {
    int waypointsReached = 0;
    int rayHits = 0;
    int paths = 0;
    int throws = 0;
    gh::Vec3 player, enemy;
};

// Builds the workload's world into the engine's active scene (lights, fog, camera,
// navigation settings included) and bakes its navigation mesh. The engine must be
// set up (SetUpRuntime) first.
gh::Status BuildHouseWorkload(gh::Engine& engine, const std::string& workloadPath, CallTimes& times);

// The outcome so far (after some frames).
WorkloadOutcome HouseOutcome(gh::Engine& engine);

} // namespace grimhold::bench
