// The enemy's set-up, routine switch, patrol, reactions and death.
#include "Enemy.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Gamepad.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Strings.h"
#include "game/core/Names.h"
#include "game/core/SaveManager.h"
#include "game/ui/AudioManager.h"
#include "game/ui/FadingText.h"
#include "game/ui/UI_GamePlay.h"

namespace game {

namespace {
PlayerData* Record()
{
    SaveManager* s = SaveManager::Instance();
    return s ? s->playerData.get() : nullptr;
}
bool EnemyDisabled()
{
    PlayerData* r = Record();
    return r && r->disableEnemy;
}
AudioManager* Sounds() { return AudioManager::Instance(); }
} // namespace

void Enemy::Awake() { Instance = this; }

void Enemy::OnDestroy()
{
    if (inspectVector) gh::Destroy(inspectVector.get());
}

void Enemy::Start()
{
    if (EnemyDisabled()) {
        gameObject().SetActive(false);
        return;
    }
    if (meshRenderer && meshForMobile) meshRenderer->model = meshForMobile;
    gh::GameObject* player = gh::Engine::Get().FindWithTag(targetTag);
    mainTarget = player;
    if (!player) gh::Log::Warning("Enemy: no object tagged \"" + targetTag + "\" to hunt");
    agent = GetComponent<gh::NavMeshAgent>();
    anim = GetComponent<gh::Animator>();
    source = GetComponent<gh::AudioSource>();
    std::vector<gh::Collider*> colliders;
    gameObject().GetComponentsInChildren(colliders, true);
    childColliders.assign(colliders.begin(), colliders.end());
    inspectVector = gh::Engine::Get().CreateGameObject("Inspection Vector");
    m_idleWait = idleTime;
    if (PlayerData* r = Record()) {
        speedModifier = r->enemySpeedModifier;
        enemyCanHear = r->enemyCanHear;
        enemyWalkSound = r->enemyWalkSound;
    }
    runSpeed = runSpeed * speedModifier;
    if (anim) anim->SetFloat(animparams::RunSpeed, speedModifier);
    resetEnemy();
}

void Enemy::resetEnemy()
{
    if (EnemyDisabled()) return;
    if (agent) agent->setEnabled(false);
    for (auto& c : childColliders)
        if (c) c->setEnabled(true);
    transform().setLocalPosition(enemyPos);
    transform().setLocalEulerAngles(enemyRot);
    gh::Physics::SyncTransforms();
    _forget = -1;
    enemyState.clear();
    inspectingTransform.reset();
    isDead = false;
    if (agent) agent->setEnabled(true);
    myStartRoutine(Walk());
}

bool Enemy::EnemyIsBusy() const
{
    return !gameObject().activeInHierarchy() || isDead || enemyState == enemystates::Attacking || enemyState == enemystates::Chase;
}

void Enemy::myStartRoutine(gh::Routine routine)
{
    m_inspecting = false;
    if (currentRoutine) {
        StopRoutine(currentRoutine);
        currentRoutine = {};
    }
    // A routine runs at once up to its first wait and may switch again before
    // StartRoutine returns (a noise at the enemy's feet): then the newer switch wins.
    uint64_t mine = ++m_switches;
    gh::RoutineHandle started = StartRoutine(std::move(routine));
    if (mine == m_switches) currentRoutine = started;
}

bool Enemy::enoughWaypoints()
{
    size_t need = randomWaypoint ? 2 : 1;
    size_t have = 0;
    for (auto& w : waypoints) have += bool(w);
    if (have >= need && have == waypoints.size()) return true;
    if (!m_waypointsWarned) {
        m_waypointsWarned = true;
        gh::Log::Warning(gh::Str("Enemy: ", randomWaypoint ? "random" : "ordered", " patrol needs ", need,
                                 " waypoint(s) and has ", have, " usable of ", waypoints.size(), "; it stays where it is"));
    }
    return false;
}

gh::GameObject* Enemy::getWayPoint()
{
    int count = int(waypoints.size());
    if (randomWaypoint) {
        do {
            currentWP = gh::Random::Range(0, count);
        } while (currentWP == tempWP);
        tempWP = currentWP;
    } else {
        currentWP = currentWP + 1;
        if (currentWP >= count) currentWP = 0;
    }
    return waypoints[size_t(currentWP)].get();
}

void Enemy::StandStill(bool idlePose)
{
    if (agent) {
        agent->SetDestination(transform().position());
        agent->isStopped = true;
    }
    m_faceWay = false;
    if (idlePose && anim) {
        anim->SetBool(animparams::isWalking, false);
        anim->SetBool(animparams::isChasing, false);
    }
}

void Enemy::Rotating(gh::Vec3 target, float speed)
{
    gh::Vec3 dir = target - transform().position();
    dir.y = 0;
    if (dir.sqrLength() < 1e-8f) return;
    gh::Quat look = gh::Quat::LookRotation(dir);
    transform().setRotation(gh::Quat::Slerp(transform().rotation(), look, gh::Time::deltaTime() * speed));
}

gh::Routine Enemy::Walk()
{
    const float refresh = 0.2f;
    if (!enoughWaypoints()) {
        // Nothing to patrol: stand here until a noise or the player moves us.
        StandStill(true);
        co_return;
    }
    gh::GameObject* wp = getWayPoint();
    // Only handles survive the waits below: the waypoint may be gone when the routine resumes.
    gh::Ref<gh::GameObject> waypoint = wp;
    const std::string name = wp->name;
    targetPos = wp;
    gh::Vec3 goal = wp->transform().position();
    if (agent) {
        agent->speed = walkSpeed;
        agent->isStopped = false;
        agent->SetDestination(goal);
    }
    if (anim) {
        anim->SetBool(animparams::isWalking, true);
        anim->SetBool(animparams::isChasing, false);
    }
    m_faceWay = true;
    gh::Log::Info(gh::Str("Enemy walks to waypoint ", name, " at ", gh::Time::time(), " s"));
    // A waypoint the agent cannot get within reach of would hold the patrol forever:
    // give it up when its path ends short of it, or after a while without headway along the path.
    Headway headway;
    for (;;) {
        if (!waypoint) {
            gh::Log::Warning("Enemy: waypoint " + name + " is gone; walking on to the next");
            targetPos.reset();
            myStartRoutine(Walk());
            co_return;
        }
        if (!targetPos) break;
        if (gh::Distance(goal, transform().position()) <= 1.0f) {
            targetPos.reset();
            break;
        }
        if (std::string why; stuck(headway, goal, 1.0f, refresh, why)) {
            gh::Log::Warning("Enemy: waypoint " + name + " cannot be reached (" + why + "); walking on to the next");
            targetPos.reset();
            myStartRoutine(Walk());
            co_return;
        }
        co_await gh::WaitSeconds{refresh};
    }
    gh::Log::Info(gh::Str("Enemy reached waypoint ", name, " at ", gh::Time::time(), " s; idles ", m_idleWait, " s"));
    myStartRoutine(Idle());
}

bool Enemy::stuck(Headway& h, gh::Vec3 goal, float reach, float dt, std::string& why)
{
    gh::NavMeshAgent* a = agent.get();
    bool onPath = a && a->hasPath();
    if (onPath && a->pathStatus() == gh::NavPathStatus::Partial) {
        // The path stops short of the goal (on furniture, up in the attic, behind a locked door):
        // once its end is reached there is no getting closer.
        std::vector<gh::Vec3> corners = a->pathCorners();
        float left = a->remainingDistance();
        if (!corners.empty() && left <= std::max(0.5f, a->stoppingDistance + 0.2f)) {
            float shortBy = gh::Distance(corners.back(), goal);
            if (shortBy > reach) {
                why = gh::Str("its path ends ", shortBy, " units short");
                return true;
            }
        }
    }
    // Headway is measured along the path, so a way that first leads away still counts.
    float left = onPath ? a->remainingDistance() : gh::Distance(goal, transform().position());
    if (left < h.best - 0.05f) {
        h.best = left;
        h.still = 0;
        return false;
    }
    h.still += dt;
    if (h.still >= giveUpTime) {
        why = gh::Str("no headway for ", giveUpTime, " s, ", gh::Distance(goal, transform().position()), " units away");
        return true;
    }
    return false;
}

gh::Vec3 Enemy::sightOrigin() const
{
    gh::Vec3 o = transform().position();
    if (gh::GameObject* e = eyes.get()) o.y = e->transform().position().y;
    return o;
}

void Enemy::Update()
{
    // Turning every frame (not once per routine refresh) keeps the body and its sight
    // facing the path within a fraction of a second of each corner.
    gh::NavMeshAgent* a = agent.get();
    if (m_faceWay && a && a->hasPath() && !a->isStopped) Rotating(a->steeringTarget(), turnSpeed);
}

gh::Routine Enemy::Idle()
{
    enemyState.clear();
    StandStill(true);
    co_await gh::WaitSeconds{m_idleWait};
    myStartRoutine(Walk());
}

void Enemy::LateUpdate()
{
    if (enemyState == enemystates::Attacking || isDead) return;
    if (!(_forget > 0)) return;
    _forget -= gh::Time::deltaTime();
    if (_forget <= 0) {
        if (AudioManager* a = Sounds()) a->FadeSound(sounds::ChasePlayer, false, 1);
        myStartRoutine(Idle());
    }
}

void Enemy::playFootSteps(float index)
{
    if (!enemyWalkSound) return;
    int i = int(index); // towards zero
    if (i < 0 || i >= int(footSteps.size()) || !footSteps[size_t(i)]) {
        gh::Log::Warning(gh::Str("Enemy: footstep event asks for clip ", i, " of ", footSteps.size()));
        return;
    }
    if (source) source->PlayOneShot(footSteps[size_t(i)].asset, 1, footstepCaption);
}

// ---- reactions ----------------------------------------------------------------

void Enemy::setInspectingTransform(gh::GameObject* t)
{
    if (EnemyDisabled()) return;
    inspectingTransform = t;
    if (!isDead && enemyState != enemystates::Attacking && enemyState != enemystates::Chase && inspectingTransform && enemyCanHear)
        myStartRoutine(InspectPlace());
}

gh::Routine Enemy::InspectPlace()
{
    const float refresh = 0.2f;
    gh::GameObject* marker = inspectVector.get();
    gh::GameObject* noise = inspectingTransform.get();
    if (!marker || !noise) co_return;
    marker->transform().setPosition(noise->transform().position());
    targetPos = marker;
    gh::Vec3 p = marker->transform().position();
    const std::string name = marker->name;
    gh::Log::Info(gh::Str("Enemy inspects ", name, " at (", p.x, ", ", p.y, ", ", p.z, ")"));
    inspectingTransform.reset();
    if (agent) {
        agent->speed = runSpeed;
        agent->isStopped = false;
    }
    if (anim) anim->SetBool(animparams::isChasing, true);
    if (agent) agent->SetDestination(p);
    m_faceWay = true;
    m_inspecting = true;
    Say(searchVoice);
    // A noise it cannot get near (on the sofa, up in the attic) is given up like a waypoint.
    Headway headway;
    while (targetPos) {
        if (gh::Distance(p, transform().position()) <= 1.5f) {
            targetPos.reset();
            break;
        }
        if (std::string why; stuck(headway, p, 1.5f, refresh, why)) {
            gh::Log::Info("Enemy gives up inspecting " + name + " (" + why + ")");
            targetPos.reset();
            break;
        }
        co_await gh::WaitSeconds{refresh};
    }
    myStartRoutine(Idle());
}

void Enemy::enemyTrigger(bool canAttack)
{
    if (enemyState == enemystates::Attacking || isDead) return;
    gh::GameObject* e = eyes.get();
    gh::GameObject* target = mainTarget.get();
    if (!e || !target) return;
    // The first thing on the line from its eyes to the player, past its own body: the
    // head bows as it walks, and the line can then graze its own shoulders.
    gh::Vec3 from = sightOrigin();
    gh::Vec3 to = target->transform().position();
    float length = gh::Distance(from, to);
    if (length <= 0) return;
    const gh::RaycastHit* seen = nullptr;
    std::vector<gh::RaycastHit> hits = gh::Physics::RaycastAll(from, (to - from) / length, length);
    for (const gh::RaycastHit& h : hits) {
        if (h.collider && h.collider->transform().IsChildOf(&transform())) continue;
        seen = &h;
        break;
    }
    if (!seen || !seen->collider || seen->collider->gameObject().tag != targetTag) return;
    if (canAttack) {
        _forget = -1;
        enemyState = enemystates::Attacking;
        myStartRoutine(Attack());
        return;
    }
    _forget = forgetTime;
    if (enemyState != enemystates::Chase) {
        enemyState = enemystates::Chase;
        gh::Log::Info("Enemy sees the player and gives chase");
        myStartRoutine(Chase());
    }
}

gh::Routine Enemy::Chase()
{
    if (AudioManager* a = Sounds()) a->PlaySound(sounds::ChasePlayer, true);
    Say(sightVoice);
    const float refresh = 0.1f;
    targetPos = mainTarget;
    if (agent) {
        agent->speed = runSpeed;
        agent->isStopped = false;
    }
    if (anim) anim->SetBool(animparams::isChasing, true);
    m_faceWay = true;
    EyesSystem(false);
    while (targetPos) {
        gh::GameObject* t = targetPos.get();
        if (agent && t) agent->SetDestination(t->transform().position());
        co_await gh::WaitSeconds{refresh};
    }
}

gh::Routine Enemy::Attack()
{
    EyesSystem(false);
    if (AudioManager* a = Sounds()) {
        a->FadeSound(sounds::ChasePlayer, false, 0.25f);
        a->PlaySound(sounds::KillPlayer);
    }
    Say(captureVoice);
    gh::Log::Info("Enemy attacks the player");
    if (IPlayerFate* pm = Seam<IPlayerFate>::Get()) pm->onPlayerSpotted();
    targetPos = mainTarget;
    StandStill(true);
    if (anim) anim->SetTrigger(animparams::isAttacking);
    while (targetPos) {
        if (gh::GameObject* t = mainTarget.get()) Rotating(t->transform().position(), rotSpeed);
        co_await gh::NextFrame{};
    }
}

void Enemy::TakeDamage()
{
    if (!isDead) myStartRoutine(EnemyDeath());
}

gh::Routine Enemy::EnemyDeath()
{
    isDead = true;
    gh::Log::Info("Enemy is down");
    if (AudioManager* a = Sounds(); a && a->isPlaying(sounds::ChasePlayer)) a->FadeSound(sounds::ChasePlayer, false, 0.25f);
    inspectingTransform.reset();
    for (auto& c : childColliders)
        if (c) c->setEnabled(false);
    StandStill(false);
    if (anim) anim->SetTrigger(animparams::isDead);
    if (FadingText* f = FadingText::Instance.get()) f->ShowFadingText(gh::Strings::Get("msg.enemy_wakes"), 1.5f, 0.2f, nullptr);
    co_await gh::WaitSeconds{5};
    if (AudioManager* a = Sounds()) a->PlaySound(sounds::Thunder);
    co_await gh::WaitSeconds{15};
    if (anim) anim->SetTrigger(animparams::Reset);
    gh::Log::Info("Enemy wakes up");
    resetEnemy();
}

void Enemy::onHitPan()
{
    gh::Gamepad::Rumble(1.0f, 0.85f, 0.45f); // the blow, felt in the hands where the pad can
    if (IPlayerFate* pm = Seam<IPlayerFate>::Get()) pm->setIsGonnaDie(false);
}

void Enemy::beInocent() { myStartRoutine(Idle()); }

void Enemy::Say(const std::vector<gh::AssetRef<gh::AudioClip>>& lines)
{
    if (lines.empty() || !source) return;
    // In turn rather than at random: the game's random source stays the game's.
    const gh::AssetRef<gh::AudioClip>& line = lines[m_lineTurn++ % lines.size()];
    if (line) source->PlayOneShot(line.asset, 1, std::string());
}

void Enemy::EyesSystem(bool enableEyes)
{
    if (enableEyes) {
        if (eyeRoutine) StopRoutine(eyeRoutine);
        eyeRoutine = StartRoutine(EnableEyesCor());
        return;
    }
    if (eyeRoutine) {
        StopRoutine(eyeRoutine);
        eyeRoutine = {};
    }
    DisableEyes();
}

namespace {
// The switches the eye view flips: the enemy's camera, the player's look and
// camera, the touch controls and the enemy's body.
void SetEyeView(Enemy& enemy, bool on)
{
    if (gh::Camera* cam = enemy.enemyCam.get()) cam->gameObject().SetActive(on);
    if (IPlayerControls* controls = Seam<IPlayerControls>::Get()) {
        controls->SetInputDisabled(on);
        if (gh::GameObject* view = controls->PlayerCameraObject()) view->SetActive(!on);
    }
    if (UI_GamePlay* ui = UI_GamePlay::Instance.get())
        if (gh::GameObject* touch = ui->androidControls.get()) touch->SetActive(!on);
    if (gh::SkinnedMeshRenderer* body = enemy.meshRenderer.get()) body->setEnabled(!on);
}
} // namespace

gh::Routine Enemy::EnableEyesCor()
{
    m_eyesOn = true;
    gh::Log::Info("Watching through the enemy's eyes");
    SetEyeView(*this, true);
    co_await gh::WaitSeconds{eyeViewTime};
    eyeRoutine = {};
    DisableEyes();
}

void Enemy::DisableEyes()
{
    m_eyesOn = false;
    SetEyeView(*this, false);
}

} // namespace game
