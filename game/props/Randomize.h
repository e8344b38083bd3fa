// Start-up placement: an item begins each game at one of the places the level
// designer gave it, so the player cannot learn where things lie.
#pragma once

#include <vector>

#include "engine/scene/Fields.h"

namespace game {

// One candidate place: an optional new parent, a world position and orientation.
struct Randomizer {
    gh::Ref<gh::GameObject> parent;
    gh::Vec3 pos;
    gh::Vec3 rot; // Euler degrees, world

    static void Fields(auto& f)
    {
        f("parent", &Randomizer::parent);
        f("pos", &Randomizer::pos);
        f("rot", &Randomizer::rot);
    }
};

class Randomize : public gh::Component {
public:
    std::vector<Randomizer> randomizer;
    float markerRadius = 0.25f;     // how the places are drawn while the house is edited
    gh::Color markerColor = gh::Color::red();

    void Start();

    static void Fields(auto& f)
    {
        f("randomizer", &Randomize::randomizer);
        f("markerRadius", &Randomize::markerRadius);
        f("markerColor", &Randomize::markerColor);
    }

private:
    void GenerateRandomPos();
    bool started = false;
};

} // namespace game
