// An agent that walks its object along the navigation mesh: it plans a path when
// given a destination, accelerates towards the next corner, brakes towards the end
// and turns to face where it goes, all on game time. Switched off and on again
// (or warped) it attaches to the mesh wherever its object now stands.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"

class dtPathCorridor;

namespace gh {

class NavMeshAgent : public Component {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    float speed = 3.5f;             // units per second, top speed along the path
    float acceleration = 8.0f;      // units per second squared
    float angularSpeed = 120.0f;    // degrees per second, when it turns its object
    float stoppingDistance = 0.0f;  // units; it stops this short of the destination
    bool autoBraking = true;        // slows down to arrive instead of overshooting
    bool updateRotation = true;     // turns its object to face its way
    float radius = 0.5f;            // units; the mesh's own agent radius is what paths keep from walls
    float height = 2.0f;            // units
    float baseOffset = 0.0f;        // units from the mesh surface up to the object's position

    // A stopped agent keeps its path but brakes to a halt.
    bool isStopped = false;

    static void Fields(auto& f)
    {
        f("speed", &NavMeshAgent::speed);
        f("acceleration", &NavMeshAgent::acceleration);
        f("angularSpeed", &NavMeshAgent::angularSpeed);
        f("stoppingDistance", &NavMeshAgent::stoppingDistance);
        f("autoBraking", &NavMeshAgent::autoBraking);
        f("updateRotation", &NavMeshAgent::updateRotation);
        f("radius", &NavMeshAgent::radius);
        f("height", &NavMeshAgent::height);
        f("baseOffset", &NavMeshAgent::baseOffset);
    }

    void OnEnable();
    void OnDisable();

    // Plans the path at once; a destination off the mesh or out of reach gives a
    // partial path to the nearest reachable point. False when the agent is not on the mesh.
    bool SetDestination(Vec3 target);
    Vec3 destination() const { return m_destination; }
    void ResetPath();
    // Moves the agent (and its object) to the mesh point nearest `position`; drops the path.
    bool Warp(Vec3 position);

    // The next corner of the path, or the agent's own position without one.
    Vec3 steeringTarget() const;
    // Along the path from the agent to its end; 0 without a path.
    float remainingDistance() const;
    Vec3 velocity() const { return m_velocity; }
    NavPathStatus pathStatus() const { return m_status; }
    bool hasPath() const { return m_hasPath; }
    bool pathPending() const { return false; } // paths are planned at once
    bool isOnNavMesh() const { return m_onMesh; }
    // The agent's point on the mesh (its object stands baseOffset above it).
    Vec3 nextPosition() const { return m_position; }
    // The corners from the agent to the end of its path.
    std::vector<Vec3> pathCorners() const;

    // Called by the navigation system.
    void Tick(float dt);
    void OnMeshChanged(bool replaced);

private:
    bool attach(Vec3 where);
    bool replan();
    void writeTransform();

    std::unique_ptr<dtPathCorridor> m_corridor;
    Vec3 m_position;
    Vec3 m_velocity;
    Vec3 m_destination;
    Vec3 m_end;                      // where the path ends (the destination, or nearest reachable point)
    NavPathStatus m_status = NavPathStatus::Invalid;
    bool m_onMesh = false;
    bool m_hasPath = false;
    bool m_wantsPath = false;        // a destination was set before the agent was on a mesh
    bool m_attachWarned = false;
};

} // namespace gh
