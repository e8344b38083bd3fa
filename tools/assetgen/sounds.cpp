// The table that maps Grimhold's clip names to their recipes. Names here are
// the contract with the game's audio code, so they must not be renamed lightly.
#include "sounds.hpp"

#include "recipes.hpp"

namespace grimhold::sounds {

using dsp::Buffer;
using dsp::Rng;

// Pairs each clip name with a loop flag and a synthesis function, and turns such a pair into
// finished samples. Callers take an entry from catalog() and pass it to render(), which seeds a
// generator, runs the entry's function and limits the peaks of the result. The loop flag never
// reaches the synthesis function; render() hands it only to the limiter, so it has to agree with
// how the recipe builds its ends.
const std::vector<Recipe>& catalog() {
    // Built once, on the first call, and kept until the program exits, so references to entries
    // stay valid. The lambdas adapt recipes that take a variant index; they must capture nothing,
    // or they would not convert to the plain function pointer in Recipe. Names count from 1 but
    // indices from 0: "Footstep3" passes 2.
    static const std::vector<Recipe> table = {
        {"Footstep1", false, [](Rng& r) { return recipes::footstep(r, 0); }},
        {"Footstep2", false, [](Rng& r) { return recipes::footstep(r, 1); }},
        {"Footstep3", false, [](Rng& r) { return recipes::footstep(r, 2); }},
        {"Footstep4", false, [](Rng& r) { return recipes::footstep(r, 3); }},
        {"EnemyStep1", false, [](Rng& r) { return recipes::enemyStep(r, 0); }},
        {"EnemyStep2", false, [](Rng& r) { return recipes::enemyStep(r, 1); }},
        {"EnemyStep3", false, [](Rng& r) { return recipes::enemyStep(r, 2); }},
        {"EnemyStep4", false, [](Rng& r) { return recipes::enemyStep(r, 3); }},
        {"Jump", false, recipes::jump},
        {"Land", false, recipes::land},
        {"DoorOpen", false, recipes::doorOpen},
        {"DoorClose", false, recipes::doorClose},
        {"DoorLocked", false, recipes::doorLocked},
        {"DrawerOpen", false, recipes::drawerOpen},
        {"DrawerClose", false, recipes::drawerClose},
        {"PickUp", false, recipes::pickUp},
        {"Drop1", false, [](Rng& r) { return recipes::drop(r, 0); }},
        {"Drop2", false, [](Rng& r) { return recipes::drop(r, 1); }},
        {"Drop3", false, [](Rng& r) { return recipes::drop(r, 2); }},
        {"GlassBreak", false, recipes::glassBreak},
        {"PistolShot", false, recipes::pistolShot},
        {"DryClick", false, recipes::dryClick},
        {"Reload", false, recipes::reload},
        {"KeypadBeep", false, recipes::keypadBeep},
        {"KeypadGrant", false, recipes::keypadGrant},
        {"KeypadError", false, recipes::keypadError},
        {"FanHum", true, recipes::fanHum},
        {"FanStop", false, recipes::fanStop},
        {"Dispenser", false, recipes::dispenser},
        {"Drinking", false, recipes::drinking},
        {"Breathing", true, recipes::breathing},
        {"Thunder", false, recipes::thunder},
        {"Suspense", false, recipes::suspense},
        {"KillPlayer", false, recipes::killPlayer},
        {"PanHit", false, recipes::panHit},
        {"Electric", true, recipes::electric},
        {"Unlock", false, recipes::unlock},
        {"Heartbeat", true, recipes::heartbeat},
        {"Swing", false, recipes::swing},
        {"EnemyGrunt1", false, [](Rng& r) { return recipes::enemyGrunt(r, 0); }},
        {"EnemyGrunt2", false, [](Rng& r) { return recipes::enemyGrunt(r, 1); }},
        {"EnemyGrunt3", false, [](Rng& r) { return recipes::enemyGrunt(r, 2); }},
        {"EnemyBreath1", false, [](Rng& r) { return recipes::enemyBreath(r, 0); }},
        {"EnemyBreath2", false, [](Rng& r) { return recipes::enemyBreath(r, 1); }},
        {"Settle1", false, [](Rng& r) { return recipes::houseSettling(r, 0); }},
        {"Settle2", false, [](Rng& r) { return recipes::houseSettling(r, 1); }},
        {"Settle3", false, [](Rng& r) { return recipes::houseSettling(r, 2); }},
        {"Settle4", false, [](Rng& r) { return recipes::houseSettling(r, 3); }},
        {"Blackout", true, recipes::blackout},
        {"MainMenu", true, recipes::mainMenu},
        {"GameTheme", true, recipes::gameTheme},
        {"ChasePlayer", true, recipes::chasePlayer},
    };
    return table;
}

Buffer render(const Recipe& recipe) {
    // A fresh generator per call means no random state carries over between clips. Because the
    // name feeds the seed, renaming an entry can change its sound even when its recipe stays the
    // same.
    Rng rng(dsp::seedFromName(recipe.name, 0x6772696D686F6C64ull));
    // The recipe advances rng as it draws, so an extra draw inside one shifts the later random
    // values of that clip alone.
    Buffer b = recipe.render(rng);
    // Every clip keeps 1.5 dB under full scale between its samples too, so that no
    // resampling on the way out can clip it.
    dsp::limitTruePeak(b, dsp::dbToGain(kTruePeakCeilingDb), recipe.loop);
    // The limiter worked on b in place. At -1.5 dB the ceiling is about 0.841 of full scale,
    // inside the [-1, 1] range to which encodePcm16Mono clamps.
    return b;
}

}  // namespace grimhold::sounds
