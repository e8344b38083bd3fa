// The rod.
#include "Rod.h"

#include "engine/core/Engine.h"
#include "game/player/GrabObject.h"
#include "game/props/Fan.h"

namespace game {

// Polls the held rod each frame and, once it is used on its own fan, disables the fan and destroys
// the rod.
void Rod::Start()
{
    grab = FindItemGrab(*this);
}

void Rod::Update()
{
    GrabObject* g = grab.get();
    gh::Collider* target = UsedOn(g);
    if (!target) return;
    Fan* hit = target->gameObject().GetComponentInParent<Fan>();
    gh::GameObject* own = fan.get();
    // Comparing Fan components lets a child collider count.
    if (!hit || !own || own->GetComponent<Fan>() != hit) return;
    g->forDestroyer();
    hit->disableFan();
    gh::Destroy(&gameObject());
}

} // namespace game
