// Geometry the navigation tests and benchmarks bake: a walled room, a room split
// by a wall with a doorway, and a two-storey house joined by stairs.
#pragma once

#include "engine/nav/NavMesh.h"

namespace grimhold::test {

// A 20 x 20 floor (top at y = 0) with a 10-wide wall across its middle at z = 0.
inline gh::NavBuildInput RoomWithWall()
{
    gh::NavBuildInput in;
    in.AddBox({0, -0.1f, 0}, {20, 0.2f, 20});
    in.AddBox({0, 1, 0}, {10, 2, 0.4f});
    return in;
}

// The same floor split at z = 0 by a wall from x = -10 to 6 with a 2-wide doorway
// at x in [-1, 1]; the long way round passes x > 6.
inline gh::NavBuildInput RoomWithDoorway()
{
    gh::NavBuildInput in;
    in.AddBox({0, -0.1f, 0}, {20, 0.2f, 20});
    in.AddBox({-5.5f, 1, 0}, {9, 2, 0.4f});
    in.AddBox({3.5f, 1, 0}, {5, 2, 0.4f});
    return in;
}

// A small platform at x = 30, cut off from the room.
inline void AddIsland(gh::NavBuildInput& in) { in.AddBox({30, -0.1f, 0}, {4, 0.2f, 4}); }

// A 40 x 30 house: the ground floor at y = 0, an upper floor over x < 0 at y = 3,
// fifteen steps up along -x at z in [-14, -12], outer and inner walls, and
// furniture until `boxes` boxes in all.
inline gh::NavBuildInput House(int boxes = 150)
{
    gh::NavBuildInput in;
    int n = 0;
    auto box = [&](gh::Vec3 c, gh::Vec3 s) {
        in.AddBox(c, s);
        ++n;
    };
    box({0, -0.1f, 0}, {40, 0.2f, 30});          // ground
    box({-10, 2.9f, 0}, {20, 0.2f, 30});         // upper floor
    for (int i = 0; i < 15; ++i) {               // stairs: 0.2 rise, 0.3 run
        float top = 0.2f * float(i + 1);
        float x0 = 4.5f - 0.3f * float(i + 1);
        box({x0 + 0.15f, top * 0.5f, -13}, {0.3f, top, 2});
    }
    box({0, 1.5f, 15.1f}, {40, 3, 0.2f});        // outer walls, ground
    box({0, 1.5f, -15.1f}, {40, 3, 0.2f});
    box({20.1f, 1.5f, 0}, {0.2f, 3, 30});
    box({-20.1f, 1.5f, 0}, {0.2f, 3, 30});
    box({-10, 4.5f, 15.1f}, {20, 3, 0.2f});      // outer walls, upstairs
    box({-10, 4.5f, -15.1f}, {20, 3, 0.2f});
    box({-20.1f, 4.5f, 0}, {0.2f, 3, 30});
    box({10, 1.5f, 4}, {14, 3, 0.2f});           // inner walls with doorways, ground
    box({10, 1.5f, -4}, {14, 3, 0.2f});
    box({-12, 4.5f, 0}, {16, 3, 0.2f});          // inner wall, upstairs
    // Furniture: small crates on a grid, away from the stairs and the doorways.
    for (int i = 0; n < boxes; ++i) {
        float x = -18.0f + float((i * 7) % 36);
        float z = -10.0f + float((i * 5) % 24);
        bool up = (i % 3) == 0;
        if (!up && x > -1 && x < 6 && z < -10) continue;
        if (up && x >= -1) x = -x - 2;
        if (up && x > -1.5f) continue;
        box({x, (up ? 3.0f : 0.0f) + 0.4f, z + 0.5f}, {0.8f, 0.8f, 0.8f});
        if (i > 10000) break;
    }
    return in;
}

} // namespace grimhold::test
