// Picking the item's start place.
#include "Randomize.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"

namespace game {

// When the scene starts, one entry of the list is drawn at random and the item is moved there; an
// empty list leaves it where it stands.
void Randomize::Start()
{
    started = true;
    GenerateRandomPos();
}

void Randomize::GenerateRandomPos()
{
    if (randomizer.empty()) return;
    int index = gh::Random::Range(0, int(randomizer.size()));
    const Randomizer& r = randomizer[size_t(index)];
    gh::Log::Info(gh::Str(gameObject().name, " starts at place ", index + 1, " of ", randomizer.size()));
    if (gh::GameObject* p = r.parent.get()) transform().SetParent(&p->transform(), true);
    // Set after the new parent, so pos and rot hold as world values under it.
    transform().setPosition(r.pos);
    transform().setRotation(gh::Quat::Euler(r.rot));
    gh::Physics::SyncTransforms();
}

} // namespace game
