// The names the scenes and the code share, spelled once: tags, layers, the
// sound player's sounds, animator parameters and the enemy's states. A scene
// that renames one of these breaks the game, so they change only together
// with the scenes (tools/housegen writes them).
#pragma once

namespace game {

namespace tags {
inline constexpr const char* Player = "Player";     // the player's root; "Untagged" during a capture
inline constexpr const char* Interact = "Interact"; // usable colliders and items lying in the world
inline constexpr const char* Untagged = "Untagged"; // held items, finished puzzle parts, floors and walls
inline constexpr const char* Holder = "Holder";     // the hold point of carried items
inline constexpr const char* Eyes = "Eyes";         // the enemy's sight volume
inline constexpr const char* Circle = "Circle";     // the enemy's attack volume
} // namespace tags

namespace layers {
inline constexpr const char* Default = "Default";         // items in the world
inline constexpr const char* GrabObjects = "GrabObjects"; // held items, and thrown ones for a second
} // namespace layers

// The sound player's sounds, by the names of their clips.
namespace sounds {
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* GameTheme = "GameTheme";
inline constexpr const char* ChasePlayer = "ChasePlayer";
inline constexpr const char* Blackout = "Blackout"; // the bed under the capture's blackout
inline constexpr const char* KillPlayer = "KillPlayer";
inline constexpr const char* Thunder = "Thunder";
} // namespace sounds

// Animator parameters of the enemy's and the wake-up camera's controllers.
namespace animparams {
inline constexpr const char* isWalking = "isWalking";     // bool
inline constexpr const char* isChasing = "isChasing";     // bool
inline constexpr const char* isAttacking = "isAttacking"; // trigger
inline constexpr const char* isDead = "isDead";           // trigger
inline constexpr const char* Reset = "Reset";             // trigger: up again after death
inline constexpr const char* RunSpeed = "RunSpeed";       // float: the run animation's speed
inline constexpr const char* Wake = "Wake";               // trigger of the wake-up camera
} // namespace animparams

// The enemy's state; empty while it patrols, idles or inspects.
namespace enemystates {
inline constexpr const char* Chase = "Chase";
inline constexpr const char* Attacking = "Attacking";
} // namespace enemystates

// The ad networks as the monetization record names them; compared exactly (case-sensitive).
namespace networks {
inline constexpr const char* Kestro = "Kestro";
inline constexpr const char* Ostrel = "Ostrel";
} // namespace networks

} // namespace game
