// Padlock colours, the matching key and the opening of the main doors.
#include "PadLock.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/InputManager.h"
#include "game/core/Names.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/GrabObject.h"
#include "game/player/PlayerManager.h"
#include "game/props/Door.h"
#include "game/props/KeySymbol.h"

namespace game {

// Picks the padlock's colour and lets the held key of that colour end the game. changeMat draws
// the colour and shows it on the mesh and symbol; PadKey::Update compares it with its own keyType
// when Interact is pressed on the lock, then opens the lock, throws the key and calls GameOver.
// ColorOf gives key and lock the same tint.
gh::Color PadKey::ColorOf(KeyType k)
{
    switch (k) {
    case KeyType::Red: return {1, 0, 0, 1};
    case KeyType::Green: return {0, 1, 0, 1};
    case KeyType::Blue: return {0, 0, 1, 1};
    case KeyType::White: return {1, 1, 1, 1};
    }
    return {1, 1, 1, 1};
}

void PadKey::Awake()
{
    grab = GetComponent<GrabObject>();
    if (!grab) gh::Log::Warning("Script Missing: " + gameObject().name + " has no GrabObject");
}

void PadKey::setColor()
{
    int k = int(keyType);
    // A value outside the four colours leaves the key's look and symbol as they were.
    if (k < 0 || k > 3) return;
    // The key's look may be its own renderer or a model below it.
    if (gh::MeshRenderer* r = GetComponentInChildren<gh::MeshRenderer>(true)) r->material()->color = ColorOf(keyType);
    if (KeySymbol* s = GetComponent<KeySymbol>()) s->Show(keyType);
}

void PadKey::Update()
{
    GrabObject* g = grab.get();
    InputManager* in = InputManager::Instance();
    CrosshairGUI* c = CrosshairGUI::Instance.get();
    if (!g || !g->hasObj || !in || !in->Interact() || !c || !c->hitCollider) return;
    PadLock* lock = c->hitCollider->gameObject().GetComponent<PadLock>();
    if (!lock || lock->GetKeyType() != keyType) return;
    lock->UnlockDoors();
    g->Throw(false);
    if (PlayerManager* pm = PlayerManager::Instance.get()) pm->GameOver();
}

// Found in Awake because Start calls changeMat, which tints this mesh.
void PadLock::Awake() { mesh = GetComponent<gh::MeshRenderer>(); }

void PadLock::changeMat()
{
    int r;
    // Redraws until the colour differs from the last: with tempRand 2, a 2 is drawn again and a 1
    // turns blue to green. The default 0 rules out red as the first colour unless tempRand is set
    // through Fields.
    do {
        r = gh::Random::Range(0, 4);
    } while (r == tempRand);
    tempRand = r;
    keyType = PadKey::KeyType(r);
    if (gh::MeshRenderer* m = mesh.get()) m->material()->color = PadKey::ColorOf(keyType);
    if (KeySymbol* s = GetComponent<KeySymbol>()) s->Show(keyType);
    gh::Log::Info(gh::Str("Padlock shows ", gh::EnumNames<PadKey::KeyType>::names[r]));
}

void PadLock::UnlockDoors()
{
    // A kinematic body is not moved by forces; once this is cleared, physics can move the parent.
    if (gh::Transform* p = transform().parent())
        if (gh::Rigidbody* rb = p->gameObject().GetComponent<gh::Rigidbody>()) rb->isKinematic = false;
    gameObject().tag = tags::Untagged;
    for (auto& d : mainDoors)
        if (Door* door = d.get()) {
            // Unlocked first, so OnInteract meets a door that is no longer locked.
            door->setLocked(false);
            door->OnInteract();
        }
    for (auto& r : rings)
        if (gh::GameObject* go = r.get()) go->SetActive(false);
    gh::Log::Info("Padlock opened");
}

} // namespace game
