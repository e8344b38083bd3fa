// Trigger volumes that feed the enemy.
#include "EnemySenses.h"

#include "engine/core/Log.h"
#include "game/core/Interfaces.h"
#include "game/core/Names.h"
#include "game/core/SaveManager.h"
#include "game/enemy/Enemy.h"

namespace game {

// The enemy is looked up from the touching volume's root object, so a tagged volume reports only
// when that root carries the Enemy. A "Circle" contact passes true (he may attack), an "Eyes"
// contact false.
void EnemyTarget::OnTriggerStay(gh::Collider* other)
{
    if (!other) return;
    gh::GameObject& go = other->gameObject();
    bool circle = go.CompareTag(circleTag);
    if (!circle && !go.CompareTag(eyesTag)) return;
    Enemy* e = go.transform().root()->gameObject().GetComponent<Enemy>();
    if (e) e->enemyTrigger(circle);
}

void EnemyDoor::Awake() { enemy = GetComponentInParent<Enemy>(); }

void EnemyDoor::OnTriggerEnter(gh::Collider* other)
{
    Enemy* e = enemy.get();
    // A shot-down enemy opens nothing, and doorScript keeps its old value.
    if (!e || e->getDead() || !other) return;
    IDoor* d = other->gameObject().GetComponent<IDoor>();
    // The cast crosses from the door interface to its component; with no door it gives null, which
    // empties doorScript.
    doorScript = dynamic_cast<gh::Component*>(d);
    // Locked or already open doors are still remembered above, but not touched.
    if (d && !d->getLocked() && !d->getOpened()) {
        gh::Log::Info("Enemy opens " + other->gameObject().name);
        d->OnEnemyInteract();
        e->openedDoor(dynamic_cast<gh::Component*>(d));
    }
}

void EnemyDoor::OnTriggerExit(gh::Collider*) { doorScript.reset(); }

void CCTV_Trigger::Start()
{
    source = GetComponent<gh::AudioSource>();
    // Without a save manager or player data the camera keeps its default and works.
    if (SaveManager* s = SaveManager::Instance(); s && s->playerData) camIsWorking = s->playerData->cameraWillWork;
}

void CCTV_Trigger::OnTriggerEnter(gh::Collider* other)
{
    if (!other || !camIsWorking) return;
    gh::GameObject& go = other->gameObject();
    if (!go.CompareTag(tags::Player)) return;
    gh::Log::Info("Security camera " + gameObject().name + " sees the player");
    if (Enemy* e = Enemy::Instance.get()) e->setInspectingTransform(&go);
    // The sting needs a clip and an idle source; the report to the enemy depends on neither.
    if (suspenseClip && source && !source->isPlaying()) source->PlayOneShot(suspenseClip.asset, 1, stingCaption);
}

} // namespace game
