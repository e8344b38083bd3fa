// The house's occupant: patrols its waypoints, runs to noises, chases the
// player on sight, attacks at close range, and can be shot down to wake up at
// home 20 seconds later. Exactly one behaviour routine runs at a time. Where the
// difficulty's stealth row lets him, he also searches where he lost the player,
// hears the player's steps, doors and knocks, notices doors left open, looks into
// hiding places and turns at a person's pace; with the row all off he is the
// patrol, chase and noise enemy alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Fields.h"
#include "game/core/Interfaces.h"
#include "game/core/Names.h"
#include "game/core/Stealth.h"

namespace game {

class Enemy : public gh::Component, public IDamageable {
public:
    static inline gh::Ref<Enemy> Instance;

    gh::Ref<gh::Camera> enemyCam;          // at the enemy's eyes; active only during the eye power
    gh::Ref<gh::GameObject> mainTarget;    // the player, found by tag before the first frame
    gh::Ref<gh::GameObject> targetPos;     // what the running routine heads for; empty once reached
    gh::Ref<gh::GameObject> eyes;          // where the line of sight starts
    bool enemyWalkSound = true;            // from the settings record before the first frame
    bool enemyCanHear = true;              // from the settings record before the first frame
    float speedModifier = 1;               // from the settings record before the first frame
    float walkSpeed = 0.9f;                // units per second, to a waypoint
    float runSpeed = 4.5f;                 // units per second, inspecting or chasing; times speedModifier
    float rotSpeed = 10;                   // turning rate while attacking, per second
    float idleTime = 5;                    // seconds of each idle pause
    float forgetTime = 3;                  // seconds a chase goes on after the last sighting
    gh::Ref<gh::SkinnedMeshRenderer> meshRenderer; // the visible body
    gh::AssetRef<gh::Model> meshForMobile;         // body model given to meshRenderer before the first frame
    std::vector<gh::AssetRef<gh::AudioClip>> footSteps;
    std::string footstepCaption = "caption.footsteps"; // the captions' words for them (a key of the language tables)
    // His voice, on his own source: a grunt as he sets off to search a noise, as he sees the
    // player, and as he strikes; taken in turn from each list (a list may be empty).
    std::vector<gh::AssetRef<gh::AudioClip>> searchVoice, sightVoice, captureVoice;
    bool randomWaypoint = false;
    std::vector<gh::Ref<gh::GameObject>> waypoints;
    gh::Ref<gh::GameObject> inspectingTransform; // the last reported noise source
    gh::Ref<gh::GameObject> inspectVector;       // "Inspection Vector", the marker run to
    const std::string targetTag = tags::Player;
    std::vector<gh::Ref<gh::Collider>> childColliders;
    gh::Ref<gh::Animator> anim;
    gh::Ref<gh::NavMeshAgent> agent;
    gh::Ref<gh::AudioSource> source;
    float _forget = 0;
    int currentWP = 0;
    int tempWP = 0;
    bool isDead = false;
    std::string enemyState;               // "Chase", "Attacking" or empty
    // A waypoint or a noise the enemy makes no headway to along its path for this long
    // is given up (seconds); so is one whose path ends short of it once that end is reached.
    float giveUpTime = 8;
    // How fast the enemy turns to face its way while walking, inspecting or chasing
    // (fraction per second of the turn still to go): it faces its path within a fraction of a second.
    float turnSpeed = 12;

    void Awake();
    void Start();
    void Update();
    void LateUpdate();
    void OnDestroy();

    void resetEnemy();
    bool EnemyIsBusy() const;
    bool getDead() const { return isDead; }
    // Running to a noise (the inspect routine), for the player's dread; no state of its own.
    bool inspecting() const { return m_inspecting; }
    void setInspectingTransform(gh::GameObject* transform);
    void enemyTrigger(bool canAttack);
    void TakeDamage() override;
    void onHitPan();
    void beInocent();
    // The eye power: true starts the view through enemyCam (5 seconds), false ends it
    // at once; ending it also restores everything when no view is on.
    void EyesSystem(bool enableEyes);
    gh::Routine EnableEyesCor();
    void DisableEyes();
    bool eyesOn() const { return m_eyesOn; }
    float eyeViewTime = 5; // seconds the view through the enemy's eyes lasts
    void playFootSteps(float index);

    // ---- beyond the difficulty rows: the stealth table (game/core/Stealth.h) ----
    StealthLevel stealth;        // the stored difficulty's row, taken before the first frame
    float searchSpeed = 1.6f;    // units per second while searching: a hurried walk
    float searchRadius = 9;      // units from where the player was lost that he searches
    float spotLookTime = 2;      // seconds he looks around at each place he searches
    float doorSightRange = 10;   // units: doors farther than this are not watched
    enum class Noise { Run, Walk, Bang };
    // Something heard at `at`. Queued: it is weighed in his next Update, never inside
    // the caller's own call (often a physics contact's).
    void hearNoise(gh::Vec3 at, Noise kind);
    // The player gets into / out of a hiding place (a HidingPlace component).
    void playerHides(gh::Component* place);
    void playerLeavesHiding();
    bool playerHidden() const { return bool(m_hidden); }
    bool sawPlayerHide() const { return m_sawHide; }
    // A door he opens himself: he knows it stands open.
    void openedDoor(gh::Component* door);
    bool searching() const { return m_searching; }
    gh::Vec3 lastSeenPosition() const { return m_lastSeen; }

    // Home, where every reset puts the enemy, in the parent's space; the house is built around it.
    gh::Vec3 enemyPos{-40, -10.2f, 31};
    gh::Vec3 enemyRot{0, 0, 0}; // Euler degrees

    static void Fields(auto& f)
    {
        f("enemyCam", &Enemy::enemyCam);
        f("eyes", &Enemy::eyes);
        f("walkSpeed", &Enemy::walkSpeed);
        f("runSpeed", &Enemy::runSpeed);
        f("rotSpeed", &Enemy::rotSpeed);
        f("idleTime", &Enemy::idleTime);
        f("forgetTime", &Enemy::forgetTime);
        f("meshRenderer", &Enemy::meshRenderer);
        f("meshForMobile", &Enemy::meshForMobile);
        f("footSteps", &Enemy::footSteps);
        f("searchVoice", &Enemy::searchVoice);
        f("sightVoice", &Enemy::sightVoice);
        f("captureVoice", &Enemy::captureVoice);
        f("randomWaypoint", &Enemy::randomWaypoint);
        f("waypoints", &Enemy::waypoints);
        f("giveUpTime", &Enemy::giveUpTime);
        f("turnSpeed", &Enemy::turnSpeed);
        f("searchSpeed", &Enemy::searchSpeed);
        f("searchRadius", &Enemy::searchRadius);
        f("spotLookTime", &Enemy::spotLookTime);
        f("doorSightRange", &Enemy::doorSightRange);
        f("enemyPos", &Enemy::enemyPos);
        f("enemyRot", &Enemy::enemyRot);
    }
    static void Methods(auto& m)
    {
        m("playFootSteps", &Enemy::playFootSteps);
        m("onHitPan", &Enemy::onHitPan);
        m("beInocent", &Enemy::beInocent);
        m("resetEnemy", &Enemy::resetEnemy);
    }

private:
    void myStartRoutine(gh::Routine routine);
    void Say(const std::vector<gh::AssetRef<gh::AudioClip>>& lines);
    bool m_inspecting = false;
    unsigned m_lineTurn = 0; // which line of a voice list comes next
    gh::GameObject* getWayPoint();
    void Rotating(gh::Vec3 target, float speed);
    // Stops the agent where the enemy stands; with idlePose also the walking and running animations.
    void StandStill(bool idlePose);
    bool enoughWaypoints();
    // Where the enemy's sight starts: its own upright axis at the height of its eyes. The
    // body's centre is always the agent's radius from any wall, where the eyes ahead of it
    // are not, so a line from here never starts inside a wall.
    gh::Vec3 sightOrigin() const;
    // Headway towards a destination along the agent's path, for giving up.
    struct Headway {
        float best = 1e30f;
        float still = 0; // seconds without headway
    };
    // True when the destination `goal` should be given up: the path ends short of it
    // (`reach` away) and that end is reached, or no headway for giveUpTime.
    bool stuck(Headway& h, gh::Vec3 goal, float reach, float dt, std::string& why);
    gh::Routine Walk();
    gh::Routine Idle();
    gh::Routine InspectPlace();
    gh::Routine Chase();
    gh::Routine Attack();
    gh::Routine EnemyDeath();
    // The search where the player was lost (afterChase) or where a noise led to nothing.
    gh::Routine Search(gh::Vec3 from, bool afterChase);
    struct SearchStop {
        gh::Vec3 at;
        gh::Ref<gh::Component> hidingPlace; // looked into when reached
        float lookTime = 0;
    };
    std::vector<SearchStop> PlanSearch(gh::Vec3 from, bool afterChase);
    // Hearing, doors and turning, in Update.
    void Hear();
    void WatchDoors(float dt);
    void TurnBounded(gh::NavMeshAgent& a, gh::Vec3 target, float dt);
    // Turns towards the yaw `yawDeg` at the stealth row's rate (or at once without one).
    void TurnToYaw(float yawDeg, float dt);
    IHidingPlace* hiddenIn() const;
    bool canSeeFrom(gh::Vec3 from, gh::Vec3 to, const gh::GameObject* target) const;

    float m_idleWait = 5;                 // the idle wait, fixed from idleTime before the first frame
    gh::RoutineHandle currentRoutine;
    uint64_t m_switches = 0;
    gh::RoutineHandle eyeRoutine;
    bool m_faceWay = false;               // walking, inspecting or chasing: turn to face the path
    bool m_eyesOn = false;
    bool m_waypointsWarned = false;
    float m_moveSpeed = 0;                // what the running routine asked the agent for
    std::vector<std::pair<gh::Vec3, Noise>> m_heard;
    gh::Ref<gh::GameObject> m_heardMarker; // "Heard Noise": the place a heard noise reports
    gh::Vec3 m_lastSeen;                  // where the line of sight last reached the player
    gh::Vec3 m_lastHeading;               // the way the player was going then (unit, or zero)
    float m_lastSeenTime = -1e9f;
    gh::Ref<gh::Component> m_hidden;      // the hiding place the player is in
    bool m_sawHide = false;               // and he saw the player get in
    struct KnownDoor {
        gh::Ref<gh::Component> door;
        bool open = false;
    };
    std::vector<KnownDoor> m_doors;       // each door as he last saw it
    uint64_t m_doorsVersion = ~uint64_t(0);
    float m_doorClock = 0;
    bool m_searching = false;
};

} // namespace game
