// Internal declarations of the clip recipes, grouped by the file that holds
// them. Only sounds.cpp's catalogue should need this header.
#pragma once

#include "dsp.hpp"

namespace grimhold::recipes {

using dsp::Buffer;
using dsp::Rng;

// Footsteps, doors, drawers and handled objects (recipes_foley.cpp).
Buffer footstep(Rng& rng, int variant);
Buffer enemyStep(Rng& rng, int variant);
Buffer jump(Rng& rng);
Buffer land(Rng& rng);
Buffer doorOpen(Rng& rng);
Buffer doorClose(Rng& rng);
Buffer doorLocked(Rng& rng);
Buffer drawerOpen(Rng& rng);
Buffer drawerClose(Rng& rng);
Buffer pickUp(Rng& rng);
Buffer drop(Rng& rng, int weight);
Buffer glassBreak(Rng& rng);
// The house settling around the player, one-shots for the ambience: a board, a beam,
// a pipe ticking, a far door knocking in a draught.
Buffer houseSettling(Rng& rng, int variant);

// Weapons, keypad and machinery (recipes_devices.cpp).
Buffer pistolShot(Rng& rng);
Buffer dryClick(Rng& rng);
Buffer reload(Rng& rng);
Buffer keypadBeep(Rng& rng);
Buffer keypadGrant(Rng& rng);
Buffer keypadError(Rng& rng);
Buffer fanHum(Rng& rng);
Buffer fanStop(Rng& rng);
Buffer dispenser(Rng& rng);
Buffer electric(Rng& rng);
Buffer unlock(Rng& rng);
Buffer panHit(Rng& rng);
Buffer swing(Rng& rng);

// Body sounds, weather and stings (recipes_body.cpp).
Buffer drinking(Rng& rng);
Buffer breathing(Rng& rng);
Buffer heartbeat(Rng& rng);
Buffer thunder(Rng& rng);
Buffer suspense(Rng& rng);
Buffer killPlayer(Rng& rng);
// The occupant's voice: a grunt (0 searching, 1 seeing the player, 2 striking) and a
// heavy breath through the nose (two variants).
Buffer enemyGrunt(Rng& rng, int variant);
Buffer enemyBreath(Rng& rng, int variant);

// Music loops (recipes_music.cpp).
Buffer mainMenu(Rng& rng);
Buffer gameTheme(Rng& rng);
Buffer chasePlayer(Rng& rng);
// What the knocked-out player hears while the screen is black: a low ringing, blood in
// the ears, the house far away.
Buffer blackout(Rng& rng);

}  // namespace grimhold::recipes
