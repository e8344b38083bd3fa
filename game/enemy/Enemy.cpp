// The enemy's set-up, routine switch, patrol, reactions and death.
#include "Enemy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Gamepad.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/CharacterController.h"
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
// Returns null when there is no save manager or it holds no player data, so callers must test the
// result before reading settings from it.
PlayerData* Record()
{
    SaveManager* s = SaveManager::Instance();
    return s ? s->playerData.get() : nullptr;
}
// A missing record counts as an enabled enemy, so a scene run without saved data still gets one.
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
    // Start creates both markers as objects of their own, so they have to be destroyed here with
    // the enemy. When Start returned early for a disabled enemy they were not made, and the tests
    // skip them.
    if (inspectVector) gh::Destroy(inspectVector.get());
    if (m_heardMarker) gh::Destroy(m_heardMarker.get());
}

// Resolves what the other methods rely on, lays the saved settings over the fields, and only then
// calls resetEnemy to begin the patrol. A disabled enemy returns first, with its agent, animator
// and markers not set here.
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
    // Without a record the fields keep the values they already had, stealth included.
    if (PlayerData* r = Record()) {
        speedModifier = r->enemySpeedModifier;
        enemyCanHear = r->enemyCanHear;
        enemyWalkSound = r->enemyWalkSound;
        stealth = StealthForDifficulty(r->difficultyIndex);
    }
    m_heardMarker = gh::Engine::Get().CreateGameObject("Heard Noise");
    // The field is scaled in place, so this may run only once: a run speed of 4 with a modifier of
    // 1.5 becomes 6, and a second pass would make it 9. That is why it stands here and not in
    // resetEnemy, which runs again after each death. The animator gets the same modifier to keep
    // the legs in step.
    runSpeed = runSpeed * speedModifier;
    if (anim) anim->SetFloat(animparams::RunSpeed, speedModifier);
    resetEnemy();
}

// Puts the enemy back at its starting place, calm and alive, and starts the patrol. Start uses it
// for the first set-up and EnemyDeath for waking up, so whatever a death or chase leaves behind
// has to be cleared here.
void Enemy::resetEnemy()
{
    if (EnemyDisabled()) return;
    // The agent is off while the transform is moved, so it does not work against the jump, and
    // physics is synced to the new place before it comes back on. It must be on again before Walk
    // gives it a destination.
    if (agent) agent->setEnabled(false);
    for (auto& c : childColliders)
        if (c) c->setEnabled(true);
    transform().setLocalPosition(enemyPos);
    transform().setLocalEulerAngles(enemyRot);
    gh::Physics::SyncTransforms();
    // Zero or less means no countdown is running; LateUpdate acts only on a positive value.
    _forget = -1;
    // An empty state is the calm one: patrol, idling, inspecting and searching all run with it,
    // and WatchDoors looks at doors only then.
    enemyState.clear();
    inspectingTransform.reset();
    isDead = false;
    m_heard.clear();
    m_sawHide = false;
    if (agent) agent->setEnabled(true);
    myStartRoutine(Walk());
}

// An inactive enemy counts as busy too. Inspecting and searching do not, since a new noise may
// interrupt them.
bool Enemy::EnemyIsBusy() const
{
    return !gameObject().activeInHierarchy() || isDead || enemyState == enemystates::Attacking || enemyState == enemystates::Chase;
}

// Keeps a single behaviour routine going by stopping the old one before the new one starts. The
// eye view has its own handle and is not touched. A routine that switches from inside itself must
// finish straight afterwards, because a nested switch during its first run finds no handle here to
// stop it by.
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
    // The flags are cleared before the start because InspectPlace and Search set theirs during
    // that first run; clearing them afterwards would wipe the new value.
    m_searching = false;
    gh::RoutineHandle started = StartRoutine(std::move(routine));
    // Say this switch is number 5 and its routine switches again at once: the inner call becomes 6
    // and stores its own handle. Back here 5 no longer equals 6, so the older handle does not
    // overwrite the newer.
    if (mine == m_switches) currentRoutine = started;
}

// Every entry must be live, not just enough of them, because getWayPoint may pick any index and
// Walk uses the result without a null test. A random patrol needs two, since getWayPoint redraws
// until it gets a different index and would loop forever with one.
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

// Call this only after enoughWaypoints has agreed. The index outlives an interruption, so a patrol
// broken off by a noise resumes at the next waypoint, not the one it was heading for.
gh::GameObject* Enemy::getWayPoint()
{
    int count = int(waypoints.size());
    if (randomWaypoint) {
        // With three waypoints and 1 as the last pick, a draw of 1 is thrown away and 0 or 2 is
        // taken.
        do {
            currentWP = gh::Random::Range(0, count);
        } while (currentWP == tempWP);
        tempWP = currentWP;
    } else {
        currentWP = currentWP + 1;
        // Wraps round: after index 2 of three comes 3, which turns into 0.
        if (currentWP >= count) currentWP = 0;
    }
    return waypoints[size_t(currentWP)].get();
}

// Halts the agent and hands rotation back to the routine, since Update turns the body only while
// m_faceWay is set. With idlePose false the walking and chasing flags stay as they are, for
// callers that set the animation themselves.
void Enemy::StandStill(bool idlePose)
{
    if (agent) {
        // Aiming at its own position replaces the old destination, so that one is not taken up
        // again when isStopped is cleared.
        agent->SetDestination(transform().position());
        agent->isStopped = true;
    }
    m_faceWay = false;
    m_moveSpeed = 0;
    if (idlePose && anim) {
        anim->SetBool(animparams::isWalking, false);
        anim->SetBool(animparams::isChasing, false);
    }
}

// Turns by a share of the remaining angle, fast at first and easing out: speed 5 at a 0.02 s frame
// covers a tenth of what is left. Height is dropped so the body stays upright, and a target
// straight above or below gives no direction to turn to.
void Enemy::Rotating(gh::Vec3 target, float speed)
{
    gh::Vec3 dir = target - transform().position();
    dir.y = 0;
    if (dir.sqrLength() < 1e-8f) return;
    gh::Quat look = gh::Quat::LookRotation(dir);
    transform().setRotation(gh::Quat::Slerp(transform().rotation(), look, gh::Time::deltaTime() * speed));
}

// One leg of the patrol: picks a waypoint, sends the agent there and checks five times a second
// whether it has arrived. Arrival leads to Idle, which starts the next Walk; a lost or unreachable
// waypoint leads straight to another Walk.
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
    // Copied because the warning below needs the name after the waypoint itself is gone.
    const std::string name = wp->name;
    targetPos = wp;
    // Read once, so a waypoint that moves during the leg is not followed.
    gh::Vec3 goal = wp->transform().position();
    if (agent) {
        agent->speed = walkSpeed;
        agent->isStopped = false;
        agent->SetDestination(goal);
        m_moveSpeed = walkSpeed;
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

// Tells a walking routine when to give up, either at the end of a path that stops short or after
// giveUpTime without progress. It adds dt on each call, so callers must pass the interval at which
// they really poll, and use a fresh Headway for each goal.
bool Enemy::stuck(Headway& h, gh::Vec3 goal, float reach, float dt, std::string& why)
{
    gh::NavMeshAgent* a = agent.get();
    bool onPath = a && a->hasPath();
    if (onPath && a->pathStatus() == gh::NavPathStatus::Partial) {
        // The path stops short of the goal (on furniture, up in the attic, behind a locked door):
        // once its end is reached there is no getting closer.
        std::vector<gh::Vec3> corners = a->pathCorners();
        float left = a->remainingDistance();
        // A partial path is still walked to its end before it is judged. With a stopping distance
        // of 0.5 the end counts as reached from 0.7 away; with 0.1 the floor of 0.5 applies.
        if (!corners.empty() && left <= std::max(0.5f, a->stoppingDistance + 0.2f)) {
            float shortBy = gh::Distance(corners.back(), goal);
            // A path ending within the caller's reach is no failure: its own distance test can
            // still succeed.
            if (shortBy > reach) {
                why = gh::Str("its path ends ", shortBy, " units short");
                return true;
            }
        }
    }
    // Headway is measured along the path, so a way that first leads away still counts.
    float left = onPath ? a->remainingDistance() : gh::Distance(goal, transform().position());
    // Gains under 0.05 do not reset the clock, so jitter against an obstacle is not taken for
    // progress. From a best of 6.0, 5.96 counts as standing still and 5.94 as headway. The best
    // stays put meanwhile, so slow gains add up until they pass the margin.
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

// Takes only the height from the eyes and the rest from the body, so a head swaying in the
// animation does not shift the line sideways. Without eyes the line starts at the body's own
// position.
gh::Vec3 Enemy::sightOrigin() const
{
    gh::Vec3 o = transform().position();
    if (gh::GameObject* e = eyes.get()) o.y = e->transform().position().y;
    return o;
}

void Enemy::Update()
{
    // Noises and doors come before the turning, as either may switch the routine and with it the
    // path to face. If both call in one frame the door wins, being handled last.
    Hear();
    if (stealth.noticeDoors) WatchDoors(gh::Time::deltaTime());
    // Turning every frame (not once per routine refresh) keeps the body and its sight
    // facing the path within a fraction of a second of each corner.
    gh::NavMeshAgent* a = agent.get();
    if (m_faceWay && a && a->hasPath() && !a->isStopped) {
        if (stealth.boundedTurn) TurnBounded(*a, a->steeringTarget(), gh::Time::deltaTime());
        else Rotating(a->steeringTarget(), turnSpeed);
    }
}

// Clears the state first, so going idle also ends a chase or an attack.
gh::Routine Enemy::Idle()
{
    enemyState.clear();
    StandStill(true);
    co_await gh::WaitSeconds{m_idleWait};
    myStartRoutine(Walk());
}

// Counts down the time since the player was last seen; enemyTrigger refills it at each sighting.
// On running out it is zero or below, so the lines after the countdown run once per chase. Attacks
// and death hold it still.
void Enemy::LateUpdate()
{
    if (enemyState == enemystates::Attacking || isDead) return;
    if (!(_forget > 0)) return;
    _forget -= gh::Time::deltaTime();
    if (_forget <= 0) {
        if (AudioManager* a = Sounds()) a->FadeSound(sounds::ChasePlayer, false, 1);
        // The search starts where the player was last seen, not where he is now, so slipping away
        // pays off.
        if (stealth.search) {
            enemyState.clear();
            myStartRoutine(Search(m_lastSeen, true));
        } else {
            myStartRoutine(Idle());
        }
    }
}

void Enemy::playFootSteps(float index)
{
    if (!enemyWalkSound) return;
    // Cutting towards zero makes 1.9 clip 1 and also -0.5 clip 0, so the negative test catches
    // values from -1 down.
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
    // A chase or an attack is not broken off for a noise. Patrol, idling, searching and an earlier
    // inspection are, at once.
    if (!isDead && enemyState != enemystates::Attacking && enemyState != enemystates::Chase && inspectingTransform && enemyCanHear)
        myStartRoutine(InspectPlace());
}

// Runs to a copy of the noise's position and looks round there. The copy on the marker lets the
// source move, be reused or be destroyed on the way without changing the goal.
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
    // The request is used up here; the routine goes on with the marker alone.
    inspectingTransform.reset();
    if (agent) {
        agent->speed = runSpeed;
        agent->isStopped = false;
        m_moveSpeed = runSpeed;
    }
    if (anim) anim->SetBool(animparams::isChasing, true);
    if (agent) agent->SetDestination(p);
    m_faceWay = true;
    // Has to be set inside the routine, since myStartRoutine clears it just before the start.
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
    // Nothing there: a short search round the spot, or the idle pause.
    if (stealth.search) myStartRoutine(Search(transform().position(), false));
    else myStartRoutine(Idle());
}

// Handles a report that the player may be in view. The line of sight is tested here for both
// outcomes, so canAttack alone does not start an attack.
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
    // The direction is divided by this length just below.
    if (length <= 0) return;
    const gh::RaycastHit* seen = nullptr;
    std::vector<gh::RaycastHit> hits = gh::Physics::RaycastAll(from, (to - from) / length, length);
    for (const gh::RaycastHit& h : hits) {
        // Skipping its own colliders and taking the next hit relies on the hits coming nearest
        // first.
        if (h.collider && h.collider->transform().IsChildOf(&transform())) continue;
        seen = &h;
        break;
    }
    if (!seen || !seen->collider || seen->collider->gameObject().tag != targetTag) return;
    // Hidden, the player is passed over, unless he saw the player get in (then his chase leads there).
    if (m_hidden && !m_sawHide) return;
    if (gh::CharacterController* cc = target->GetComponent<gh::CharacterController>()) {
        gh::Vec3 v = cc->velocity();
        v.y = 0;
        // Slower than 0.1 units a second (0.01 squared) counts as standing. The heading is then
        // zero, and PlanSearch adds no place ahead of the player.
        m_lastHeading = v.sqrLength() > 0.01f ? v.normalized() : gh::Vec3::zero();
    }
    m_lastSeen = to;
    m_lastSeenTime = gh::Time::time();
    if (canAttack) {
        // With the countdown off and the state set before the switch, LateUpdate cannot end the
        // attack, and the routine's first run already sees the right state.
        _forget = -1;
        enemyState = enemystates::Attacking;
        myStartRoutine(Attack());
        return;
    }
    _forget = forgetTime;
    // Further sightings only refill the countdown. Restarting Chase each time would replay its
    // sound and voice line.
    if (enemyState != enemystates::Chase) {
        enemyState = enemystates::Chase;
        gh::Log::Info("Enemy sees the player and gives chase");
        myStartRoutine(Chase());
    }
}

// Follows the player by renewing the destination ten times a second. It leaves by itself only
// through the hiding place below or a lost target; otherwise another switch stops it, such as
// LateUpdate's when the countdown ends.
gh::Routine Enemy::Chase()
{
    if (AudioManager* a = Sounds()) a->PlaySound(sounds::ChasePlayer, true);
    Say(sightVoice);
    const float refresh = 0.1f;
    targetPos = mainTarget;
    if (agent) {
        agent->speed = runSpeed;
        agent->isStopped = false;
        m_moveSpeed = runSpeed;
    }
    if (anim) anim->SetBool(animparams::isChasing, true);
    m_faceWay = true;
    // Closes the eye view, which gives the player back control and camera before the pursuit.
    EyesSystem(false);
    while (targetPos) {
        gh::GameObject* t = targetPos.get();
        gh::Vec3 goal = t ? t->transform().position() : transform().position();
        if (IHidingPlace* place = hiddenIn()) {
            if (m_sawHide) {
                // He saw where the player went: he goes there, opens it, and the capture follows.
                goal = place->exitPosition();
                // Refilled on each pass, so he cannot forget the player while still on the way to
                // a hiding place he saw being used.
                _forget = forgetTime;
                gh::Vec3 here = transform().position();
                // Heights are levelled so that only the distance along the floor counts.
                here.y = goal.y;
                if (gh::Distance(here, goal) <= 1.3f) {
                    m_sawHide = false;
                    place->OpenUp();
                    _forget = -1;
                    enemyState = enemystates::Attacking;
                    myStartRoutine(Attack());
                    co_return;
                }
            } else {
                // The countdown is not refilled in this case, so the chase runs out unless he sees
                // the player again.
                goal = m_lastSeen; // lost: where he saw the player last
            }
        }
        if (agent && t) agent->SetDestination(goal);
        co_await gh::WaitSeconds{refresh};
    }
}

// Stops the enemy, tells the player's side and keeps facing the player each frame. The turning is
// done here because StandStill switches off Update's.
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
    // Blows on a downed enemy are ignored; otherwise each would restart the wait before waking.
    if (!isDead) myStartRoutine(EnemyDeath());
}

gh::Routine Enemy::EnemyDeath()
{
    // Set before the first wait, so a second blow in the same frame is already refused, and Hear,
    // enemyTrigger and LateUpdate fall quiet.
    isDead = true;
    gh::Log::Info("Enemy is down");
    if (AudioManager* a = Sounds(); a && a->isPlaying(sounds::ChasePlayer)) a->FadeSound(sounds::ChasePlayer, false, 0.25f);
    inspectingTransform.reset();
    // Switched off while he lies there; resetEnemy turns them on again.
    for (auto& c : childColliders)
        if (c) c->setEnabled(false);
    StandStill(false);
    if (anim) anim->SetTrigger(animparams::isDead);
    if (FadingText* f = FadingText::Instance.get()) f->ShowFadingText(gh::Strings::Get("msg.enemy_wakes"), 1.5f, 0.2f, nullptr);
    co_await gh::WaitSeconds{5};
    if (AudioManager* a = Sounds()) a->PlaySound(sounds::Thunder);
    // Together with the 5 seconds before the thunder he stays down for 20.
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

// Opening again during a view restarts its full time. Closing works at any moment, open or not, so
// Chase and Attack can call it without asking.
void Enemy::EyesSystem(bool enableEyes)
{
    if (enableEyes) {
        // The old timer must go, or it would close the new view early.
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
        // Input goes off as the view comes on, while the player's camera, touch controls and the
        // enemy's body take the opposite value, so a call with false undoes one with true.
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
    // The routine is about to finish, so its handle is dropped and EyesSystem will not try to stop
    // it later.
    eyeRoutine = {};
    DisableEyes();
}

void Enemy::DisableEyes()
{
    m_eyesOn = false;
    SetEyeView(*this, false);
}

// ---- beyond the difficulty rows: hearing, doors, hiding, turning, searching ----------

void Enemy::hearNoise(gh::Vec3 at, Noise kind)
{
    // A few are plenty: the nearest audible one of a frame is all he acts on.
    if (m_heard.size() < 16) m_heard.emplace_back(at, kind);
}

// Picks the nearest noise that lies within the radius for its kind. With radii of 10 for running
// and 4 for walking, footsteps 5 away are dropped and a run 8 away is followed, though it is
// further.
void Enemy::Hear()
{
    if (m_heard.empty()) return;
    std::vector<std::pair<gh::Vec3, Noise>> heard;
    // Emptied before any test, so noises made while he is down or deaf do not reach him later.
    heard.swap(m_heard);
    if (!stealth.hearPlayer || !enemyCanHear || isDead || EnemyDisabled()) return;
    gh::Vec3 here = transform().position();
    float best = 1e30f;
    const std::pair<gh::Vec3, Noise>* loudest = nullptr;
    for (const auto& n : heard) {
        float radius = n.second == Noise::Run ? stealth.runHearRadius
                       : n.second == Noise::Walk ? stealth.walkHearRadius
                                                 : stealth.bangHearRadius;
        float d = gh::Distance(here, n.first);
        if (d <= radius && d < best) {
            best = d;
            loudest = &n;
        }
    }
    gh::GameObject* marker = m_heardMarker.get();
    if (!loudest || !marker) return;
    // Indexed by the noise's value, so the order must match the Noise enum.
    static const char* const kinds[] = {"running steps", "footsteps", "a bang"};
    gh::Vec3 p = loudest->first;
    gh::Log::Info(gh::Str("Enemy hears ", kinds[int(loudest->second)], " at (", p.x, ", ", p.y, ", ", p.z, "), ", best, " units away"));
    marker->transform().setPosition(p);
    setInspectingTransform(marker);
}

// Null when the player is not hidden, when the place is gone, or when the component is no hiding
// place.
IHidingPlace* Enemy::hiddenIn() const { return dynamic_cast<IHidingPlace*>(m_hidden.get()); }

void Enemy::playerHides(gh::Component* place)
{
    m_hidden = place;
    // Seen within the last moment (his sight reports every physics step while the player is in view).
    m_sawHide = place && !isDead && gameObject().activeInHierarchy() && gh::Time::time() - m_lastSeenTime <= 0.35f;
    // A null place also leaves here, before it is used for the log.
    if (!m_sawHide) return;
    gh::Log::Info("Enemy saw the player hide in " + place->gameObject().name);
    if (enemyState == enemystates::Attacking) return;
    // Starts or prolongs the chase; with m_sawHide set, Chase heads for the place's exit instead
    // of the player.
    _forget = forgetTime;
    if (enemyState != enemystates::Chase) {
        enemyState = enemystates::Chase;
        myStartRoutine(Chase());
    }
}

void Enemy::playerLeavesHiding()
{
    m_hidden.reset();
    m_sawHide = false;
}

// Marks the door as already known to be open, so WatchDoors does not take it for a surprise. Doors
// not in the list are ignored.
void Enemy::openedDoor(gh::Component* door)
{
    for (KnownDoor& k : m_doors)
        if (k.door.get() == door) k.open = true;
}

// The first thing hit outside his own body decides: the target or a part of it counts as seen,
// anything else blocks. A clear line is a yes, and with a null target whatever is hit blocks.
bool Enemy::canSeeFrom(gh::Vec3 from, gh::Vec3 to, const gh::GameObject* target) const
{
    gh::Vec3 d = to - from;
    float length = d.length();
    if (length <= 1e-4f) return true;
    for (const gh::RaycastHit& h : gh::Physics::RaycastAll(from, d / length, length)) {
        if (!h.collider || h.collider->transform().IsChildOf(&transform())) continue;
        return target && (&h.collider->gameObject() == target || h.collider->transform().IsChildOf(&target->transform()));
    }
    return true;
}

// Compares each door with how he remembers it and goes to look at one he finds newly open.
void Enemy::WatchDoors(float dt)
{
    uint64_t version = gh::Engine::Get().structureVersion();
    if (version != m_doorsVersion) {
        // He knows his house: each door as it stands when it comes into the scene.
        std::vector<KnownDoor> known;
        for (IDoor* d : gh::Engine::Get().FindObjectsOfType<IDoor>()) {
            auto* c = dynamic_cast<gh::Component*>(d);
            if (!c) continue;
            KnownDoor k{c, d->getOpened()};
            // Memory outlasts the rebuild. Otherwise a door opened behind his back would be
            // learned silently whenever the scene changed.
            for (const KnownDoor& old : m_doors)
                if (old.door.get() == c) k.open = old.open;
            known.push_back(k);
        }
        m_doors = std::move(known);
        m_doorsVersion = version;
    }
    m_doorClock -= dt;
    if (m_doorClock > 0) return;
    m_doorClock = 0.25f;
    // Differences are not lost while he is busy: the remembered state stays old, and he notices
    // once calm.
    if (isDead || !enemyState.empty()) return;
    gh::Vec3 eye = sightOrigin();
    for (KnownDoor& k : m_doors) {
        auto* d = dynamic_cast<IDoor*>(k.door.get());
        if (!d || d->getOpened() == k.open) continue;
        gh::GameObject& go = k.door->gameObject();
        gh::Collider* c = go.GetComponent<gh::Collider>();
        gh::Vec3 at = c ? c->worldCenter() : go.transform().position();
        // A door too far off or out of view also keeps its old remembered state, so he can still
        // discover it later.
        if (gh::Distance(eye, at) > doorSightRange || !canSeeFrom(eye, at, &go)) continue;
        // A door found shut again only updates his memory; just the change from shut to open draws
        // him.
        bool wasShut = !k.open;
        k.open = d->getOpened();
        if (wasShut && k.open && enemyCanHear) {
            gh::Log::Info("Enemy notices " + go.name + " standing open");
            setInspectingTransform(&go);
        }
    }
}

// Turns at a fixed rate, so 180 degrees a second at a 0.02 s frame gives 3.6 degrees, and slows
// the walk in sharp turns.
void Enemy::TurnBounded(gh::NavMeshAgent& a, gh::Vec3 target, float dt)
{
    gh::Vec3 dir = target - transform().position();
    dir.y = 0;
    if (dir.sqrLength() < 1e-8f) return;
    gh::Quat look = gh::Quat::LookRotation(dir);
    float off = gh::Quat::Angle(transform().rotation(), look);
    transform().setRotation(gh::Quat::RotateTowards(transform().rotation(), look, stealth.turnRate * dt));
    // A sharp turn is taken nearly on the spot, a step at a time: he goes the way he faces.
    float factor = off <= 60 ? 1.0f : off >= 150 ? 0.5f : 1.0f - 0.5f * (off - 60) / 90;
    // Scaled from the intended speed and not from the agent's current one, which would shrink
    // frame after frame.
    if (m_moveSpeed > 0) a.speed = m_moveSpeed * factor;
}

void Enemy::TurnToYaw(float yawDeg, float dt)
{
    gh::Quat to = gh::Quat::Euler(0, yawDeg, 0);
    float rate = stealth.boundedTurn ? stealth.turnRate : 360.0f;
    transform().setRotation(gh::Quat::RotateTowards(transform().rotation(), to, rate * dt));
}

// Lists the stops of a search in order of preference: the starting point, hiding places, the way
// the player was heading, then nearby waypoints. Earlier kinds can use up the places, leaving none
// for the later ones.
std::vector<Enemy::SearchStop> Enemy::PlanSearch(gh::Vec3 from, bool afterChase)
{
    std::vector<SearchStop> plan;
    plan.push_back({from, {}, afterChase ? stealth.searchTime : stealth.searchTime * 0.5f});
    // The starting point does not count. With searchSpots at 3, a lost chase gives up to three
    // further stops and an inspection two.
    int spots = afterChase ? stealth.searchSpots : stealth.searchSpots - 1;
    // Measured along the floor, so a place on another storey can count as near.
    auto near = [&](gh::Vec3 p) {
        gh::Vec3 a = p, b = from;
        a.y = b.y = 0;
        return gh::Distance(a, b);
    };
    // Hiding places near, nearest first, each looked into by the difficulty's chance.
    std::vector<std::pair<float, gh::Component*>> places;
    if (stealth.checkHiding)
        for (IHidingPlace* h : gh::Engine::Get().FindObjectsOfType<IHidingPlace>())
            if (auto* c = dynamic_cast<gh::Component*>(h); c && near(h->exitPosition()) <= searchRadius)
                places.emplace_back(near(h->exitPosition()), c);
    std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, c] : places) {
        // The cast to int matters: with searchSpots at 0 an inspection has -1 spots, and an
        // unsigned comparison would turn that into a huge limit.
        if (int(plan.size()) > spots) break;
        // A place that fails its roll takes up no stop, so a farther one may get the chance.
        if (gh::Random::value() < stealth.hidingCheckChance)
            plan.push_back({dynamic_cast<IHidingPlace*>(c)->exitPosition(), c, 0});
    }
    // Where the player was heading, a few steps on, then the patrol's places near by.
    std::vector<gh::Vec3> ways;
    if (afterChase && m_lastHeading.sqrLength() > 0) {
        gh::NavHit hit;
        // The point 4 units ahead may lie in a wall; it is used only if walkable ground is found
        // within 2 units of it.
        if (gh::NavMesh::SamplePosition(from + m_lastHeading * 4.0f, 2.0f, hit)) ways.push_back(hit.position);
    }
    std::vector<std::pair<float, gh::Vec3>> points;
    for (auto& w : waypoints)
        if (gh::GameObject* g = w.get(); g && near(g->transform().position()) <= searchRadius && near(g->transform().position()) > 2.0f)
            points.emplace_back(near(g->transform().position()), g->transform().position());
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& p : points) ways.push_back(p.second);
    for (gh::Vec3 w : ways) {
        if (int(plan.size()) > spots) break;
        plan.push_back({w, {}, spotLookTime});
    }
    return plan;
}

// Works through the plan stop by stop: walk there, then open the hiding place or look round, and
// at the end return to patrol. The state is empty throughout, so a noise, a door or a sighting can
// interrupt it.
gh::Routine Enemy::Search(gh::Vec3 from, bool afterChase)
{
    const float refresh = 0.2f;
    std::vector<SearchStop> plan = PlanSearch(from, afterChase);
    m_searching = true;
    enemyState.clear();
    targetPos.reset();
    // The subtraction cannot wrap, since PlanSearch puts the starting point in every plan.
    gh::Log::Info(gh::Str("Enemy searches from (", from.x, ", ", from.y, ", ", from.z, "), ", plan.size() - 1, " place(s) after"));
    if (anim) anim->SetBool(animparams::isChasing, false);
    for (size_t i = 0; i < plan.size(); ++i) {
        SearchStop stop = plan[i];
        // Walk there (the first stop of an inspection is where he already stands).
        if (agent && gh::Distance(stop.at, transform().position()) > 1.2f) {
            agent->speed = searchSpeed;
            agent->isStopped = false;
            agent->SetDestination(stop.at);
            m_moveSpeed = searchSpeed;
            m_faceWay = true;
            if (anim) anim->SetBool(animparams::isWalking, true);
            Headway headway;
            for (;;) {
                gh::Vec3 here = transform().position();
                if (gh::Distance(stop.at, here) <= 1.2f) break;
                // Giving up ends only the walk; the stop is then dealt with from where he got to.
                if (std::string why; stuck(headway, stop.at, 1.2f, refresh, why)) break;
                co_await gh::WaitSeconds{refresh};
            }
        }
        StandStill(false);
        m_searching = true;
        // If the place has vanished on the way, this is null and the stop falls through to the
        // look round, which ends at once because its time is 0.
        if (IHidingPlace* place = dynamic_cast<IHidingPlace*>(stop.hidingPlace.get())) {
            // Face it and open it: whoever is inside is caught.
            gh::Vec3 to = stop.hidingPlace->transform().position() - transform().position();
            // Yaw is counted from the z axis towards x, hence x first: a place straight along x
            // gives 90 degrees, one along z gives 0.
            float yaw = std::atan2(to.x, to.z) * gh::kRad2Deg;
            if (anim) anim->SetBool(animparams::isWalking, true);
            for (float t = 0; t < 1.0f; t += gh::Time::deltaTime()) {
                TurnToYaw(yaw, gh::Time::deltaTime());
                co_await gh::NextFrame{};
            }
            if (anim) anim->SetBool(animparams::isWalking, false);
            // True means someone was inside, and the attack begins with the same steps as at the
            // end of a chase.
            if (place->OpenUp()) {
                _forget = -1;
                enemyState = enemystates::Attacking;
                myStartRoutine(Attack());
                co_return;
            }
            co_await gh::WaitSeconds{1.0f};
            continue;
        }
        // Looking round: left, right and back, stepping round as he turns.
        float base = transform().eulerAngles().y;
        if (anim) anim->SetBool(animparams::isWalking, true);
        for (float t = 0; t < stop.lookTime; t += gh::Time::deltaTime()) {
            // One full sine wave over the look time. With 4 seconds he aims 75 degrees to one side
            // after 1, straight ahead after 2 and 75 to the other side after 3. The body follows
            // at TurnToYaw's rate and may lag behind.
            TurnToYaw(base + 75.0f * std::sin(t / std::max(stop.lookTime, 0.1f) * 2.0f * gh::kPi), gh::Time::deltaTime());
            co_await gh::NextFrame{};
        }
        if (anim) anim->SetBool(animparams::isWalking, false);
    }
    gh::Log::Info("Enemy ends the search and patrols on");
    m_searching = false;
    myStartRoutine(Walk());
}

} // namespace game
