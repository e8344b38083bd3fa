// When the mesh is baked, how obstacles reach the tile cache, and the agents' frame.
#include "NavSystem.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/nav/NavColliderSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneBuilder.h"

namespace gh {

namespace {

// Keeps one navigation mesh in step with the active scene. Scene settings wait in a process-wide
// slot until ensureBuilt sees a new scene key; Build then loads or bakes a mesh, and adopt
// installs it, carves the obstacles and notifies the agents. After that, OnUpdate repeats a
// smaller round each frame: sync obstacles, re-carve, notify agents, tick them. The static NavMesh
// helpers reach the same mesh through NavSystem::Current, so a query can itself set off a bake.
std::optional<NavSettings>& PendingSettings()
{
    static std::optional<NavSettings> s;
    return s;
}

template <class T>
void Compact(std::vector<Ref<T>>& v)
{
    std::erase_if(v, [](const Ref<T>& r) { return !r; });
}

} // namespace

NavSystem* NavSystem::Current()
{
    Engine* e = Engine::Current();
    return e ? e->GetSystem<NavSystem>() : nullptr;
}

void NavSystem::SetPendingSettings(const NavSettings& s) { PendingSettings() = s; }

int NavSystem::sceneKey() const
{
    // Scenes made on the fly (no file) hold hand-built objects: they never trigger a bake themselves.
    SceneInfo* s = m_engine.activeScene();
    return s && !s->path.empty() ? s->handle : 0;
}

std::string NavSystem::CachePath(uint64_t hash) const
{
    if (m_engine.dataDir.empty()) return {};
    char name[40];
    // Sixteen hex digits, zero-padded, so hash 0x1f gives 000000000000001f.navmesh: 24 characters
    // plus the terminator, well inside the buffer.
    std::snprintf(name, sizeof name, "%016" PRIx64 ".navmesh", hash);
    return (std::filesystem::path(m_engine.dataDir) / "navmesh" / name).string();
}

void NavSystem::Build()
{
    NavBuildInput input = gather ? gather(m_engine, settings) : GatherStaticColliders(m_engine, settings);
    Build(input);
}

void NavSystem::Build(const NavBuildInput& input)
{
    // Recorded before adopt runs, so a mesh() call made while agents are being notified finds the
    // key matching and does not start another bake. It also makes a hand-supplied input count as
    // this scene's mesh until the key changes.
    m_builtFor = sceneKey();
    SceneInfo* scene = m_engine.activeScene();
    std::string where = scene && !scene->name.empty() ? "scene '" + scene->name + "'" : "the loaded objects";
    if (input.empty()) {
        Log::Info("Navigation mesh: no static geometry in " + where + "; the mesh is empty");
        m_lastSource = "baked";
        adopt(NavMeshData::Bake(input, settings));
        return;
    }

    uint64_t hash = NavMeshData::Hash(input, settings);
    std::string path = CachePath(hash);
    if (!path.empty()) {
        std::string why;
        if (auto cached = NavMeshData::Load(path, hash, settings, why)) {
            Log::Info(Str("Navigation mesh of ", where, " loaded from the cache ", path));
            m_lastSource = "cache";
            adopt(std::move(cached));
            return;
        }
        // A missing file is the normal case on a first bake, so only stale or corrupt caches are
        // logged.
        if (why != "missing") Log::Info(Str("Navigation mesh cache ", path, " is ", why, "; rebuilding it"));
    }

    auto t0 = std::chrono::steady_clock::now();
    auto mesh = NavMeshData::Bake(input, settings);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    Log::Info(Str("Navigation mesh of ", where, " baked: ", mesh->polyCount(), " polygons in ", mesh->tileCount(),
                  " tile layers from ", input.triangleCount(), " triangles in ", int(ms + 0.5), " ms"));
    // Failing to write the cache costs only a warning; the baked mesh is adopted either way. Empty
    // meshes are not written.
    if (!path.empty() && !mesh->empty()) {
        Status folder = CreateOwnFolder(std::filesystem::path(path).parent_path().string());
        if (!folder) Log::Warning("Navigation mesh: cannot write the cache: " + folder.error());
        else if (!mesh->Save(path, hash)) Log::Warning("Navigation mesh: cannot write the cache " + path);
    }
    m_lastSource = "baked";
    adopt(std::move(mesh));
}

void NavSystem::ensureBuilt()
{
    // m_builtFor starts at -1, which differs even from key 0, so the first call bakes. Two scenes
    // without a file share key 0, and going from one to the other keeps the mesh.
    if (sceneKey() == m_builtFor) return;
    // A new scene: its own section, or the defaults when it has none.
    if (PendingSettings()) {
        settings = *PendingSettings();
        // Cleared once used, so a later scene without a section gets the defaults and not this
        // scene's values.
        PendingSettings().reset();
    } else {
        settings = NavSettings{};
    }
    Build();
}

NavMeshData* NavSystem::mesh()
{
    ensureBuilt();
    return m_mesh.get();
}

// Destroys the previous mesh, so a pointer obtained from mesh() must not be kept across a build.
void NavSystem::adopt(std::unique_ptr<NavMeshData> mesh)
{
    m_mesh = std::move(mesh);
    ++m_meshVersion;
    // Must come before syncObstacles, which stamps each new ref with this generation.
    ++m_meshGeneration;
    // The obstacles' refs belonged to the old mesh; carve them into the new one before agents plan.
    Compact(m_obstacles);
    for (auto& o : m_obstacles) o->m_ref = 0;
    syncObstacles();
    m_mesh->UpdateObstacles();
    Compact(m_agents);
    // Indexing stays valid if a callback appends an agent through Add and the vector reallocates;
    // a range-for would not.
    for (size_t i = 0; i < m_agents.size(); ++i)
        if (NavMeshAgent* a = m_agents[i].get()) a->OnMeshChanged(true);
}

void NavSystem::syncObstacles()
{
    if (!m_mesh) return;
    const NavSettings& ns = m_mesh->settings();
    const float r = ns.agentRadius;
    // A door hangs a little above the floor; the gap under it lets no agent through.
    const float below = ns.maxClimb + ns.cellHeight;
    for (auto& ref : m_obstacles) {
        NavMeshObstacle* o = ref.get();
        if (!o) continue;
        // Compares the generation, not the version: re-carving bumps the version but leaves refs
        // usable, while a ref from a replaced mesh could name a different obstacle in the new one.
        if (o->m_ref && o->m_meshId != m_meshGeneration) o->m_ref = 0;
        if (!o->carving) {
            if (o->m_ref) m_mesh->RemoveObstacle(o->m_ref);
            o->m_ref = 0;
            continue;
        }
        Vec3 bmin, bmax;
        o->WorldBounds(bmin, bmax);
        // The baked mesh keeps agents a radius from walls; carved boxes keep them as far.
        bmin -= Vec3{r, below, r};
        bmax += Vec3{r, 0, r};
        if (o->m_ref) {
            // The limit is on squared length, so each corner may shift just under 0.01 units
            // without a re-carve. The comparison is with the bounds last carved, so slow drift
            // adds up and is eventually caught.
            if ((bmin - o->m_bmin).sqrLength() < 1e-4f && (bmax - o->m_bmax).sqrLength() < 1e-4f) continue;
            m_mesh->RemoveObstacle(o->m_ref);
            o->m_ref = 0;
        }
        o->m_ref = m_mesh->AddBoxObstacle(bmin, bmax);
        o->m_meshId = m_meshGeneration;
        o->m_bmin = bmin;
        o->m_bmax = bmax;
    }
}

void NavSystem::OnFrameBegin() { ensureBuilt(); }

void NavSystem::OnUpdate(float dt)
{
    if (!m_mesh) return;
    Compact(m_obstacles);
    syncObstacles();
    Compact(m_agents);
    // Carving precedes the ticks, so agents hear of a changed mesh before they move on it in the
    // same frame.
    if (m_mesh->UpdateObstacles()) {
        ++m_meshVersion;
        for (size_t i = 0; i < m_agents.size(); ++i)
            if (NavMeshAgent* a = m_agents[i].get()) a->OnMeshChanged(false);
    }
    for (size_t i = 0; i < m_agents.size(); ++i)
        if (NavMeshAgent* a = m_agents[i].get()) a->Tick(dt);
}

void NavSystem::Add(NavMeshAgent* a)
{
    for (auto& r : m_agents)
        if (r == a) return;
    m_agents.emplace_back(a);
}

void NavSystem::Remove(NavMeshAgent* a)
{
    std::erase_if(m_agents, [a](const Ref<NavMeshAgent>& r) { return r == a || !r; });
}

void NavSystem::Add(NavMeshObstacle* o)
{
    // Returning early for a duplicate matters here: clearing m_ref below would lose track of a box
    // that is already carved.
    for (auto& r : m_obstacles)
        if (r == o) return;
    o->m_ref = 0;
    m_obstacles.emplace_back(o);
}

void NavSystem::Remove(NavMeshObstacle* o)
{
    // The ref is handed back only to the mesh that issued it. The opening appears at the next
    // UpdateObstacles, not at once.
    if (o->m_ref && m_mesh && o->m_meshId == m_meshGeneration) m_mesh->RemoveObstacle(o->m_ref);
    o->m_ref = 0;
    std::erase_if(m_obstacles, [o](const Ref<NavMeshObstacle>& r) { return r == o || !r; });
}

// ---- the game's face ------------------------------------------------------------

void NavMesh::Build()
{
    if (NavSystem* s = NavSystem::Current()) s->Build();
}

void NavMesh::Build(const NavBuildInput& input)
{
    if (NavSystem* s = NavSystem::Current()) s->Build(input);
}

NavMeshData* NavMesh::Current()
{
    NavSystem* s = NavSystem::Current();
    return s ? s->mesh() : nullptr;
}

bool NavMesh::SamplePosition(Vec3 point, float maxDistance, NavHit& hit)
{
    hit = {};
    NavMeshData* m = Current();
    return m && m->SamplePosition(point, maxDistance, hit);
}

bool NavMesh::CalculatePath(Vec3 a, Vec3 b, NavPath& path)
{
    path = {};
    NavMeshData* m = Current();
    // A partial path counts as success, so callers that need to arrive must check path.status for
    // Complete.
    return m && m->CalculatePath(a, b, path) != NavPathStatus::Invalid;
}

// ---- set-up ------------------------------------------------------------------------

void RegisterNavComponents()
{
    RegisterComponent<NavMeshAgent>("NavMeshAgent");
    RegisterComponent<NavMeshObstacle>("NavMeshObstacle");
    SceneBuilder::RegisterSettings("navigation", [](const json& section, ReadContext& ctx, std::function<void()>& apply) {
        NavSettings s;
        if (!ReadFields(s, section, ctx)) return false;
        s.Sanitize(ctx.file);
        // Captures the settings by value because s is gone by the time apply runs; until then the
        // pending slot is untouched.
        apply = [s] { NavSystem::SetPendingSettings(s); };
        return true;
    });
}

NavSystem* InstallNav(Engine& engine)
{
    if (NavSystem* s = engine.GetSystem<NavSystem>()) return s;
    return engine.AddSystem(std::make_unique<NavSystem>(engine), 10);
}

} // namespace gh
