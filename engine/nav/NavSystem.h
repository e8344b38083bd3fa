// The navigation system: bakes (or loads from the cache) the mesh of each scene
// once it has loaded, carves the obstacles that are switched on, and moves the
// agents along the mesh every frame with game time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/nav/NavMesh.h"

namespace gh {

class NavMeshAgent;
class NavMeshObstacle;

class NavSystem : public EngineSystem {
public:
    explicit NavSystem(Engine& engine) : m_engine(engine) {}

    // What the next bake uses: the loaded scene's "navigation" section, else the defaults.
    NavSettings settings;

    // Collects the static geometry of the loaded objects (static colliders, when
    // the physics module is built in). Tests and tools may replace it.
    using Gatherer = std::function<NavBuildInput(Engine&, const NavSettings&)>;
    Gatherer gather;

    // Bakes the gathered geometry now, or loads it from the cache.
    void Build();
    void Build(const NavBuildInput& input);
    // The mesh, baked first if the active scene changed since the last bake.
    NavMeshData* mesh();
    NavMeshData* meshIfBuilt() const { return m_mesh.get(); }
    // The mesh only if it was baked for the active scene (not the last scene's, during a load).
    NavMeshData* meshIfCurrent() const { return sceneKey() == m_builtFor ? m_mesh.get() : nullptr; }
    // Where the cache of this input would be kept; empty without a data directory.
    std::string CachePath(uint64_t hash) const;
    // Bumped whenever the mesh is replaced or carved; agents compare it to re-plan.
    uint64_t meshVersion() const { return m_meshVersion; }
    // How the last mesh came to be: "baked", "cache" or "" before any.
    const std::string& lastSource() const { return m_lastSource; }

    void OnFrameBegin() override;
    void OnUpdate(float dt) override;

    // Agents and obstacles register while they are enabled.
    void Add(NavMeshAgent* a);
    void Remove(NavMeshAgent* a);
    void Add(NavMeshObstacle* o);
    void Remove(NavMeshObstacle* o);

    // The system of the current engine, or null when navigation is not installed.
    static NavSystem* Current();

    // The scene loader hands the "navigation" section here before the objects wake.
    static void SetPendingSettings(const NavSettings& s);

private:
    void ensureBuilt();
    void adopt(std::unique_ptr<NavMeshData> mesh);
    void syncObstacles();
    int sceneKey() const;

    Engine& m_engine;
    std::unique_ptr<NavMeshData> m_mesh;
    int m_builtFor = -1;        // scene key of the last bake
    uint64_t m_meshVersion = 0;
    uint64_t m_meshGeneration = 0; // bumped only when the mesh is replaced
    std::string m_lastSource;
    std::vector<Ref<NavMeshAgent>> m_agents;
    std::vector<Ref<NavMeshObstacle>> m_obstacles;
};

// Registers NavMeshAgent, NavMeshObstacle and the "navigation" settings section. Once per process.
void RegisterNavComponents();
// Adds the navigation system (order 10) to the engine. Once per engine; later calls do nothing.
NavSystem* InstallNav(Engine& engine);

} // namespace gh
