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

// Body sounds, weather and stings (recipes_body.cpp).
Buffer drinking(Rng& rng);
Buffer breathing(Rng& rng);
Buffer heartbeat(Rng& rng);
Buffer thunder(Rng& rng);
Buffer suspense(Rng& rng);
Buffer killPlayer(Rng& rng);

// Music loops (recipes_music.cpp).
Buffer mainMenu(Rng& rng);
Buffer gameTheme(Rng& rng);
Buffer chasePlayer(Rng& rng);

}  // namespace grimhold::recipes
