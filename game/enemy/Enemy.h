// The house's occupant: patrols its waypoints, runs to noises, chases the
// player on sight, attacks at close range, and can be shot down to wake up at
// home 20 seconds later. Exactly one behaviour routine runs at a time.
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

    float m_idleWait = 5;                 // the idle wait, fixed from idleTime before the first frame
    gh::RoutineHandle currentRoutine;
    uint64_t m_switches = 0;
    gh::RoutineHandle eyeRoutine;
    bool m_faceWay = false;               // walking, inspecting or chasing: turn to face the path
    bool m_eyesOn = false;
    bool m_waypointsWarned = false;
};

} // namespace game
