// What stands between the player's ears and a sound: the walls and shut doors
// that a line from one to the other passes through, found by rays through the
// physics world. The audio system muffles a sound by this count (see AudioSource).
#pragma once

#include "engine/core/Math.h"

namespace game {

// Walls and doors crossed from `ears` to `source`, 0..3. Only what stands still or is moved by
// the game (static and kinematic bodies: walls, furniture, doors) counts; loose items, the
// player's and the occupant's bodies (capsules) and trigger volumes do not, and neither does anything
// within kNearSource of the sound (what it stands on or is part of).
float SoundOcclusion(gh::Vec3 ears, gh::Vec3 source);
inline constexpr float kNearSource = 0.35f; // units
inline constexpr float kMaxOccluders = 3;

} // namespace game
