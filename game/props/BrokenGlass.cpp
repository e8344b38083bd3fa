// Breakable glass.
#include "BrokenGlass.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

void BrokenGlass::Start()
{
    if (gh::GameObject* p = glassPieces.get()) p->SetActive(false);
}

void BrokenGlass::TakeDamage()
{
    if (isBroken) return;
    isBroken = true;
    gh::Log::Info("Glass breaks: " + gameObject().name);
    gameObject().SetActive(false);
    if (gh::GameObject* p = glassPieces.get()) {
        // The pieces no longer hang under the pane, which is now inactive.
        p->transform().SetParent(transform().parent(), true);
        p->SetActive(true);
    }
}

} // namespace game
