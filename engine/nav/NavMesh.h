// The navigation mesh: baked with Recast from the scene's static geometry into
// tiles that Detour's tile cache can re-carve when obstacles come and go, cached
// on disk by a hash of what went into it, and queried for nearest points and paths.
// `NavMesh` is the game's face of it: static helpers on the current engine's mesh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class dtTileCache;

namespace gh {

// How the mesh is baked: the scene's settings section "navigation" fills it.
struct NavSettings {
    float agentRadius = 0.4f;   // units; the mesh keeps this far from walls
    float agentHeight = 1.8f;   // units; lower overhangs are not walkable
    float maxClimb = 0.35f;     // units; the highest step an agent walks up
    float maxSlope = 45.0f;     // degrees from level
    float cellSize = 0.15f;     // units; horizontal voxel size of the bake
    float cellHeight = 0.1f;    // units; vertical voxel size
    int tileSize = 96;          // cells per tile side, 16..128; a carved obstacle re-bakes only its tiles
    std::vector<std::string> excludeLayers; // layer names left out of the bake
    std::vector<std::string> excludeTags;   // tags left out of the bake

    static void Fields(auto& f)
    {
        f("agentRadius", &NavSettings::agentRadius);
        f("agentHeight", &NavSettings::agentHeight);
        f("maxClimb", &NavSettings::maxClimb);
        f("maxSlope", &NavSettings::maxSlope);
        f("cellSize", &NavSettings::cellSize);
        f("cellHeight", &NavSettings::cellHeight);
        f("tileSize", &NavSettings::tileSize);
        f("excludeLayers", &NavSettings::excludeLayers);
        f("excludeTags", &NavSettings::excludeTags);
    }

    // Clamps values the bake cannot use, logging each under `where`.
    void Sanitize(const std::string& where);
};

// What the bake rasterizes: world-space triangles. Walkable faces wind so that
// (b - a) x (c - a) points up; boxes are wound correctly by AddBox.
struct NavBuildInput {
    std::vector<Vec3> vertices;
    std::vector<int> indices;   // three per triangle

    void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
    // A box given by its eight world corners, indexed by bits (x: 1, y: 2, z: 4; set = max side).
    void AddBoxCorners(const Vec3 (&corners)[8]);
    void AddBox(Vec3 center, Vec3 size, Quat rotation = Quat::identity());
    int triangleCount() const { return int(indices.size() / 3); }
    bool empty() const { return indices.empty(); }
};

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavHit {
    Vec3 position;          // the nearest point on the mesh
    float distance = 0;     // units from the query point
    bool hit = false;
};

// A straightened path: its corners from start to end.
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;
    float length() const;
};

// One baked mesh with its tile cache and query object. Move-only owner of the Detour objects.
class NavMeshData {
public:
    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Bakes the input; an input with no walkable surface gives an empty mesh, not an error.
    static std::unique_ptr<NavMeshData> Bake(const NavBuildInput& input, const NavSettings& settings);
    // The key of a bake: the same input and settings always hash the same.
    static uint64_t Hash(const NavBuildInput& input, const NavSettings& settings);

    // The cache file: the compressed tiles behind a header carrying the hash and a checksum.
    bool Save(const std::string& path, uint64_t hash) const;
    // Null with `why` set when the file is missing, stale (another hash) or corrupt.
    static std::unique_ptr<NavMeshData> Load(const std::string& path, uint64_t hash, const NavSettings& settings,
                                             std::string& why);
    // The same from the bytes of a cache file. The file lies in the player's data
    // directory, so nothing in it is trusted: every size is checked against the
    // settings and the bake's limits, and anything Detour would refuse is corrupt.
    static std::unique_ptr<NavMeshData> FromCacheBytes(const std::string& bytes, uint64_t hash,
                                                       const NavSettings& settings, std::string& why);
    // Puts a hash and a valid checksum into cache bytes as Save writes them (tests
    // and the fuzzer forge caches with it); false when the bytes are too short.
    static bool SealCache(std::string& bytes, uint64_t hash);

    bool empty() const { return m_polyCount == 0; }
    int polyCount() const { return m_polyCount; }
    int tileCount() const { return int(m_layers.size()); }
    const NavSettings& settings() const { return m_settings; }

    // Nearest mesh point within a box of half extents `extents` around p.
    bool FindNearest(Vec3 p, Vec3 extents, unsigned int& ref, Vec3& nearest) const;
    bool SamplePosition(Vec3 point, float maxDistance, NavHit& hit) const;
    // A path from a to b. An unreachable or off-mesh b gives a partial path to the
    // nearest reachable point; an a far from the mesh gives an invalid one.
    NavPathStatus CalculatePath(Vec3 a, Vec3 b, NavPath& path) const;
    // The end of a path towards b: polygons from startRef and the point reached.
    NavPathStatus FindPolyPath(unsigned int startRef, Vec3 start, Vec3 b, std::vector<unsigned int>& polys,
                               Vec3& end) const;
    // The polygons whose bounds overlap a box of half extents `extents` around `centre`.
    std::vector<unsigned int> PolysIn(Vec3 centre, Vec3 extents) const;
    // The point of a polygon nearest to p; false for a polygon not in the mesh.
    bool ClosestPoint(unsigned int ref, Vec3 p, Vec3& closest) const;
    // What a walker reaches from the polygon nearest `from`: every polygon joined to it by the
    // mesh's links, and on from there every island with an edge within `stepAcross` (horizontally)
    // and `stepUp` (vertically) of what is reached: a step the bake did not join, taken on foot.
    std::vector<unsigned int> ReachablePolys(Vec3 from, float stepAcross, float stepUp) const;

    // Carved boxes (world axis-aligned bounds); the mesh changes at the next UpdateObstacles.
    unsigned int AddBoxObstacle(Vec3 bmin, Vec3 bmax);
    void RemoveObstacle(unsigned int ref);
    // Re-bakes the tiles that obstacles touched; true when the mesh changed.
    bool UpdateObstacles();

    dtNavMeshQuery* query() const { return m_query; }
    const dtQueryFilter& filter() const;
    dtNavMesh* navMesh() const { return m_navMesh; }

private:
    bool initDetour(const void* tileCacheParams, const void* navMeshParams);
    bool addLayers();
    void countPolys();

    NavSettings m_settings;
    dtNavMesh* m_navMesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    dtTileCache* m_tileCache = nullptr;
    struct Helpers;
    std::unique_ptr<Helpers> m_helpers;
    std::vector<std::vector<unsigned char>> m_layers; // the compressed tile layers, as cached
    int m_tilesX = 0, m_tilesZ = 0;
    int m_polyCount = 0;
    int m_pendingObstacleChanges = 0;
};

// The current engine's navigation mesh (see NavSystem), for game code.
class NavMesh {
public:
    // Gathers the scene's static geometry and bakes it now (or loads it from the cache).
    static void Build();
    // Bakes this input now instead of the scene's geometry.
    static void Build(const NavBuildInput& input);
    static bool SamplePosition(Vec3 point, float maxDistance, NavHit& hit);
    static bool CalculatePath(Vec3 a, Vec3 b, NavPath& path);
    // The mesh, baked on first use after a scene change; null without a navigation system.
    static NavMeshData* Current();
};

} // namespace gh
