// Baking, caching and querying the navigation mesh.
#include "NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace gh {

namespace {

constexpr unsigned short kWalkFlag = 1;       // every baked polygon; the query filter includes it
constexpr int kLayersPerTile = 4;             // floors stacked over one tile, as the tile cache expects
// Part of the tile cache parameters that a saved cache is compared against, so changing this
// number makes FromCacheBytes turn down caches written with the old one.
constexpr int kMaxObstacles = 128;
constexpr uint32_t kCacheMagic = 0x564e4847;  // "GHNV"
constexpr uint32_t kCacheVersion = 1;
constexpr int kMaxQueryNodes = 2048;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// The bake's limits. Tile refs have 14 bits for kLayersPerTile layers of every tile, so
// at most 4096 tiles (about 1.7 km square at the default 0.15 x 96 tiles); coordinates
// beyond kMaxCoordinate lose the precision the cells need.
constexpr double kMaxTiles = 4096;
constexpr float kMaxCoordinate = 100000.0f;
// A cache larger than this is not one of ours (the house's is well under a megabyte).
constexpr size_t kMaxCacheBytes = size_t(256) << 20;

// Tile layers are small and read once per tile re-bake: stored as they are.
struct PassThroughCompressor : dtTileCacheCompressor {
    // Nothing shrinks, so the output needs exactly as much room as the input. CheckLayer depends
    // on this: it reads areas and connections straight out of the stored bytes, so a compressor
    // that really packs the data would need that check rewritten.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override
    {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, size_t(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override
    {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, size_t(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Walkable polygons get the flag the filter includes; carved ones are already gone.
struct WalkableFlags : dtTileCacheMeshProcess {
    // Detour calls this while it builds a tile, both on the first build and when an obstacle makes
    // the tile cache rebuild it. A polygon left without the flag would exist in the mesh but be
    // skipped by the queries, because the filter asks for kWalkFlag.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override
    {
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
            polyFlags[i] = kWalkFlag;
        }
    }
};

// FNV-1a: xor the byte in, then multiply. The running hash goes in and comes out, so chained calls
// give the same value as one call over the joined bytes. With n of 0 the pointer is not read and h
// comes back unchanged, which covers empty vectors.
uint64_t Fnv(uint64_t h, const void* data, size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}
constexpr uint64_t kFnvSeed = 14695981039346656037ull;

int NextPow2(int v)
{
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}
// Rounds up when v is not a power of two: 256 gives 8, 5 gives 3. MakeParams passes the result of
// NextPow2, so there it is exact.
int Log2(int v)
{
    int r = 0;
    while ((1 << r) < v) ++r;
    return r;
}

// Starts inside out, with min above max, so the first point added becomes both corners. A box that
// has had no points added must not be used as an area.
struct Bounds {
    Vec3 min{1e30f, 1e30f, 1e30f};
    Vec3 max{-1e30f, -1e30f, -1e30f};
    void Add(Vec3 p)
    {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
};

// Recast's scratch objects, freed on every way out.
struct HeightfieldSet {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcHeightfieldLayerSet* lset = nullptr;
    ~HeightfieldSet()
    {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeHeightfieldLayerSet(lset);
    }
};

} // namespace

void NavSettings::Sanitize(const std::string& where)
{
    // Despite its name this does not move a value to the nearest bound: a value outside the range
    // is replaced by the fallback, so a cellSize of 5 becomes 0.15 and not 2. The test is written
    // as a negated "inside" so that NaN, which fails both comparisons, is caught as well.
    auto clamp = [&](float& v, float lo, float hi, float fallback, const char* name) {
        if (!(v >= lo && v <= hi)) {
            Log::Warning(Str(where, ": navigation ", name, " ", v, " is out of range [", lo, ", ", hi, "]; using ",
                             fallback));
            v = fallback;
        }
    };
    clamp(agentRadius, 0.0f, 10.0f, 0.4f, "agentRadius");
    clamp(agentHeight, 0.05f, 20.0f, 1.8f, "agentHeight");
    clamp(maxClimb, 0.0f, 10.0f, 0.35f, "maxClimb");
    clamp(maxSlope, 0.0f, 89.0f, 45.0f, "maxSlope");
    clamp(cellSize, 0.02f, 2.0f, 0.15f, "cellSize");
    clamp(cellHeight, 0.01f, 2.0f, 0.1f, "cellHeight");
    // The upper limit also keeps the tile's width, height and cell coordinates within the single
    // bytes that the tile layer header has for them.
    if (tileSize < 16 || tileSize > 128) {
        Log::Warning(Str(where, ": navigation tileSize ", tileSize, " is out of range [16, 128]; using 96"));
        tileSize = 96;
    }
}

void NavBuildInput::AddTriangle(Vec3 a, Vec3 b, Vec3 c)
{
    // Indices are relative to what is already stored, so base has to be taken before the three
    // vertices go in. Vertices are not shared between triangles.
    int base = int(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

// The corner number is a bit pattern: bit 0 picks x max, bit 1 y max, bit 2 z max, so corner 5
// (binary 101) is x max, y min, z max. A caller with its own corners must keep this order, or the
// faces below join the wrong points. The centre is the mean of the eight corners, summed as
// eighths from a Vec3 that starts at zero.
void NavBuildInput::AddBoxCorners(const Vec3 (&corners)[8])
{
    int base = int(vertices.size());
    Vec3 centre;
    for (const Vec3& c : corners) {
        vertices.push_back(c);
        centre += c * 0.125f;
    }
    // Each face: the four corners where one axis bit is fixed; wound so its normal points outwards.
    static constexpr int kFaces[6][4] = {
        {0, 2, 6, 4}, {1, 3, 7, 5}, // x min, x max
        {0, 1, 5, 4}, {2, 3, 7, 6}, // y min, y max
        {0, 1, 3, 2}, {4, 5, 7, 6}, // z min, z max
    };
    for (const auto& f : kFaces) {
        Vec3 a = corners[f[0]], b = corners[f[1]], c = corners[f[2]], d = corners[f[3]];
        // Winding matters because Recast marks a triangle walkable by the upward part of its
        // normal; a floor wound the other way would be no floor. For an axis-aligned unit box,
        // face 0, 2, 6, 4 (x min) gives the normal (1, 0, 0), while the face lies at (-0.5, 0, 0)
        // from the centre. The dot product is -0.5, so the order is flipped. Testing the corners
        // themselves also handles boxes mirrored by a negative scale.
        Vec3 n = Cross(b - a, c - a);
        Vec3 faceCentre = (a + b + c + d) * 0.25f;
        bool outward = Dot(n, faceCentre - centre) >= 0;
        int i0 = base + f[0], i1 = base + f[1], i2 = base + f[2], i3 = base + f[3];
        if (outward)
            indices.insert(indices.end(), {i0, i1, i2, i0, i2, i3});
        else
            indices.insert(indices.end(), {i0, i2, i1, i0, i3, i2});
    }
}

void NavBuildInput::AddBox(Vec3 center, Vec3 size, Quat rotation)
{
    Vec3 corners[8];
    Vec3 h = size * 0.5f;
    // Walks the corners in the bit order AddBoxCorners expects. Size is the full edge length, so
    // half of it goes to either side of the centre before the rotation is applied.
    for (int i = 0; i < 8; ++i) {
        Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        corners[i] = center + rotation * local;
    }
    AddBoxCorners(corners);
}

float NavPath::length() const
{
    float l = 0;
    // Starts at the second corner, so a path with one corner or none has length 0.
    for (size_t i = 1; i < corners.size(); ++i) l += Distance(corners[i - 1], corners[i]);
    return l;
}

// The tile cache keeps pointers to the allocator, compressor and mesh process it is given, so they
// live on the heap at a fixed address for as long as the mesh does.
struct NavMeshData::Helpers {
    PassThroughCompressor compressor;
    WalkableFlags meshProcess;
    dtTileCacheAlloc alloc;
    dtQueryFilter filter;
};

NavMeshData::NavMeshData() : m_helpers(std::make_unique<Helpers>())
{
    m_helpers->filter.setIncludeFlags(kWalkFlag);
    m_helpers->filter.setExcludeFlags(0);
}

NavMeshData::~NavMeshData()
{
    // Each pointer may be null here, for an empty bake or a failed initDetour, and Detour's free
    // functions accept that. The helpers are a member, so they are destroyed after this body and
    // are still alive while the tile cache goes away.
    dtFreeNavMeshQuery(m_query);
    dtFreeTileCache(m_tileCache);
    dtFreeNavMesh(m_navMesh);
}

const dtQueryFilter& NavMeshData::filter() const { return m_helpers->filter; }

uint64_t NavMeshData::Hash(const NavBuildInput& input, const NavSettings& s)
{
    // The cache version goes in first, so raising it changes the key even for the same scene and
    // settings.
    uint64_t h = Fnv(kFnvSeed, &kCacheVersion, sizeof kCacheVersion);
    const float f[] = {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight};
    h = Fnv(h, f, sizeof f);
    h = Fnv(h, &s.tileSize, sizeof s.tileSize);
    // Exclusions only shape what the gatherer hands in, which is hashed below.
    size_t nv = input.vertices.size(), ni = input.indices.size();
    // The counts are hashed ahead of the data so that bytes cannot slide from one array to the
    // other and give the same key. The vertices go in as raw bytes, so the smallest change of a
    // coordinate, or another order of the same triangles, makes the cache stale.
    h = Fnv(h, &nv, sizeof nv);
    h = Fnv(h, input.vertices.data(), nv * sizeof(Vec3));
    h = Fnv(h, &ni, sizeof ni);
    h = Fnv(h, input.indices.data(), ni * sizeof(int));
    return h;
}

// Both parameters are untyped, so the compiler does not notice if they are swapped: tile cache
// parameters first, mesh parameters second. On failure the objects already allocated stay in the
// members, and the destructor frees them.
bool NavMeshData::initDetour(const void* tcParams, const void* nmParams)
{
    m_navMesh = dtAllocNavMesh();
    m_tileCache = dtAllocTileCache();
    m_query = dtAllocNavMeshQuery();
    if (!m_navMesh || !m_tileCache || !m_query) return false;
    if (dtStatusFailed(m_navMesh->init(static_cast<const dtNavMeshParams*>(nmParams)))) return false;
    if (dtStatusFailed(m_tileCache->init(static_cast<const dtTileCacheParams*>(tcParams), &m_helpers->alloc,
                                         &m_helpers->compressor, &m_helpers->meshProcess)))
        return false;
    return !dtStatusFailed(m_query->init(m_navMesh, kMaxQueryNodes));
}

bool NavMeshData::addLayers()
{
    // Detour gets a copy and m_layers keeps the bytes as baked. Save writes from m_layers, so
    // carving done later by obstacles does not end up in the cache file.
    for (const auto& layer : m_layers) {
        // The tile cache owns and frees what it is given.
        auto* data = static_cast<unsigned char*>(dtAlloc(int(layer.size()), DT_ALLOC_PERM));
        if (!data) return false;
        std::memcpy(data, layer.data(), layer.size());
        // Ownership passes to the tile cache only when the tile is accepted; on failure the buffer
        // is still ours and has to be freed here. It comes from dtAlloc because Detour will
        // release it with dtFree.
        if (dtStatusFailed(m_tileCache->addTile(data, int(layer.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            return false;
        }
    }
    // Runs after the layers are in the tile cache, since each call builds mesh tiles from the
    // layers stored at that grid position. A position without layers simply yields no polygons.
    for (int z = 0; z < m_tilesZ; ++z)
        for (int x = 0; x < m_tilesX; ++x)
            if (dtStatusFailed(m_tileCache->buildNavMeshTilesAt(x, z, m_navMesh))) return false;
    countPolys();
    return true;
}

void NavMeshData::countPolys()
{
    m_polyCount = 0;
    // The const pointer selects the public getTile; the overload for a non-const dtNavMesh is
    // private. Slots not in use have no header, hence the test in the loop.
    const dtNavMesh* nav = m_navMesh;
    for (int i = 0; i < nav->getMaxTiles(); ++i) {
        const dtMeshTile* t = nav->getTile(i);
        if (t && t->header) m_polyCount += t->header->polyCount;
    }
}

namespace {

struct Params {
    dtTileCacheParams tc{};
    dtNavMeshParams nm{};
    int tilesX = 0, tilesZ = 0;
};

// How many tiles cover the area from bmin to bmax, within the bake's limits.
bool TileGrid(const NavSettings& s, Vec3 bmin, Vec3 bmax, int& tilesX, int& tilesZ, std::string& why)
{
    // The finite test must come before the tile count, because a NaN would slip through the later
    // comparison with kMaxTiles and then be converted to int.
    for (float v : {bmin.x, bmin.y, bmin.z, bmax.x, bmax.y, bmax.z})
        if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
            why = Str("geometry lies beyond ", kMaxCoordinate, " units from the origin");
            return false;
        }
    // In doubles: a far-away collider must give a large count, not an overflow.
    double tileWorld = double(s.tileSize) * double(s.cellSize);
    // At least one tile even when the area has no width, as for a single upright wall along an
    // axis. With the default 0.15 x 96 cells a tile is 14.4 units wide, so 30 units give
    // ceil(2.08) = 3 tiles. FromCacheBytes passes the same point twice and relies on the minimum
    // of one: there just the coordinate check counts.
    double nx = std::max(1.0, std::ceil((double(bmax.x) - double(bmin.x)) / tileWorld));
    double nz = std::max(1.0, std::ceil((double(bmax.z) - double(bmin.z)) / tileWorld));
    if (nx * nz > kMaxTiles) {
        why = Str("the baked area is ", bmax.x - bmin.x, " by ", bmax.z - bmin.z, " units, ", nx * nz, " tiles of ",
                  tileWorld, " units; at most ", kMaxTiles, " tiles are baked (is a collider far from the rest?)");
        return false;
    }
    tilesX = int(nx);
    tilesZ = int(nz);
    return true;
}

// The Detour parameters of a bake of tilesX by tilesZ tiles from orig: the same
// settings and grid always give the same parameters (a cache must match them).
Params MakeParams(const NavSettings& s, Vec3 orig, int tilesX, int tilesZ)
{
    Params p;
    p.tilesX = tilesX;
    p.tilesZ = tilesZ;
    dtVcopy(p.tc.orig, &orig.x);
    p.tc.cs = s.cellSize;
    p.tc.ch = s.cellHeight;
    p.tc.width = s.tileSize;
    p.tc.height = s.tileSize;
    p.tc.walkableHeight = s.agentHeight;
    p.tc.walkableRadius = s.agentRadius;
    p.tc.walkableClimb = s.maxClimb;
    p.tc.maxSimplificationError = 1.3f;
    p.tc.maxTiles = p.tilesX * p.tilesZ * kLayersPerTile; // at most kMaxTiles * 4
    p.tc.maxObstacles = kMaxObstacles;

    // Poly refs are 32 bits: tile and polygon bits share 22 of them.
    int tileBits = std::min(Log2(NextPow2(p.tilesX * p.tilesZ * kLayersPerTile)), 14);
    // For 10 by 6 tiles: 240 layers, rounded up to 256, take 8 bits and leave 14 for polygons,
    // 16384 per tile. At the limit of 4096 tiles it is 14 and 8 bits, so 256 polygons per tile.
    // The 10 bits left of the 32 are the salt that tells a rebuilt tile from the old one, and
    // Detour refuses to start with fewer.
    int polyBits = 22 - tileBits;
    dtVcopy(p.nm.orig, &orig.x);
    p.nm.tileWidth = float(s.tileSize) * s.cellSize;
    p.nm.tileHeight = float(s.tileSize) * s.cellSize;
    p.nm.maxTiles = 1 << tileBits;
    p.nm.maxPolys = 1 << polyBits;
    return p;
}

bool SameParams(const dtTileCacheParams& a, const dtTileCacheParams& b)
{
    // Exact float comparison is right here, as both sides come from MakeParams with the same
    // inputs and so match bit for bit. A parameter that MakeParams starts to set must be compared
    // here too.
    return a.orig[0] == b.orig[0] && a.orig[1] == b.orig[1] && a.orig[2] == b.orig[2] && a.cs == b.cs && a.ch == b.ch &&
           a.width == b.width && a.height == b.height && a.walkableHeight == b.walkableHeight &&
           a.walkableRadius == b.walkableRadius && a.walkableClimb == b.walkableClimb &&
           a.maxSimplificationError == b.maxSimplificationError && a.maxTiles == b.maxTiles &&
           a.maxObstacles == b.maxObstacles;
}

bool SameParams(const dtNavMeshParams& a, const dtNavMeshParams& b)
{
    return a.orig[0] == b.orig[0] && a.orig[1] == b.orig[1] && a.orig[2] == b.orig[2] && a.tileWidth == b.tileWidth &&
           a.tileHeight == b.tileHeight && a.maxTiles == b.maxTiles && a.maxPolys == b.maxPolys;
}

// A cached tile layer as the bake writes it: a header for a tile of the grid, then
// heights, areas and connections of tileSize by tileSize cells. Anything else would
// have Detour read outside the layer.
bool CheckLayer(const std::vector<unsigned char>& data, const Params& p, std::string& why)
{
    // The tile cache builder pads the header to four bytes before the cell data, so the arrays are
    // located from the padded size and not from sizeof.
    const size_t headerSize = size_t(dtAlign4(int(sizeof(dtTileCacheLayerHeader))));
    dtTileCacheLayerHeader h;
    if (data.size() < headerSize) { why = "a tile layer is too short"; return false; }
    std::memcpy(&h, data.data(), sizeof h);
    const int w = h.width, ht = h.height;
    if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION) { why = "a tile layer has an unknown format"; return false; }
    if (h.tx < 0 || h.tx >= p.tilesX || h.ty < 0 || h.ty >= p.tilesZ || h.tlayer < 0 || h.tlayer >= kLayersPerTile) {
        why = "a tile layer lies outside the grid";
        return false;
    }
    if (w != p.tc.width || ht != p.tc.height || h.minx > h.maxx || h.maxx >= w || h.miny > h.maxy || h.maxy >= ht ||
        h.hmin > h.hmax) {
        why = "a tile layer has the wrong size";
        return false;
    }
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(h.bmin[i]) || !std::isfinite(h.bmax[i]) || h.bmin[i] > h.bmax[i]) {
            why = "a tile layer has bad bounds";
            return false;
        }
    const size_t cells = size_t(w) * size_t(ht);
    // One byte per cell for each of the three arrays: a 96 by 96 tile has 9216 cells, so exactly
    // 27648 bytes follow the header. This must hold before the cell loops below index the data.
    if (data.size() != headerSize + cells * 3) { why = "a tile layer has the wrong length"; return false; }
    // Connections (the low four bits: -x, +z, +x, -z) never lead off the layer, only
    // join cells that stand on the mesh, and go both ways, as the bake writes them: the
    // tile cache's rebuild of a carved tile trusts all three.
    const unsigned char* areas = data.data() + headerSize + cells;
    const unsigned char* cons = data.data() + headerSize + cells * 2;
    const int dx[4] = {-1, 0, 1, 0}, dy[4] = {0, 1, 0, -1};
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(x + y * w);
            if (areas[i] != DT_TILECACHE_NULL_AREA && areas[i] != DT_TILECACHE_WALKABLE_AREA) {
                why = "a tile layer has cells of an unknown kind";
                return false;
            }
            // The high four bits are masked off; Recast keeps its marks for crossings into
            // neighbouring tiles there, and those may well point over the edge.
            unsigned c = cons[i] & 0xfu;
            // Has to come before the neighbour index is computed: once no connection leads off the
            // layer, j below stays inside the arrays.
            if (((c & 1u) && x == 0) || ((c & 2u) && y == ht - 1) || ((c & 4u) && x == w - 1) || ((c & 8u) && y == 0)) {
                why = "a tile layer connects to cells outside it";
                return false;
            }
            for (int d = 0; d < 4; ++d) {
                if (!(c & (1u << d))) continue;
                const size_t j = size_t((x + dx[d]) + (y + dy[d]) * w);
                // Opposite directions are two apart, so (d + 2) & 3 turns -x (0) into +x (2) and
                // -z (3) into +z (1). The neighbour must have that bit set for the join to go both
                // ways.
                if (areas[i] == DT_TILECACHE_NULL_AREA || areas[j] == DT_TILECACHE_NULL_AREA ||
                    !(cons[j] & (1u << ((d + 2) & 3)))) {
                    why = "a tile layer connects cells that do not join";
                    return false;
                }
            }
        }
    return true;
}

} // namespace

std::unique_ptr<NavMeshData> NavMeshData::Bake(const NavBuildInput& input, const NavSettings& s)
{
    auto mesh = std::make_unique<NavMeshData>();
    mesh->m_settings = s;
    // An empty mesh is a valid result and not an error: it carries the settings but no Detour
    // objects, and the queries test for that and report nothing found.
    if (input.empty()) return mesh;

    // Only whole triangles with finite corners inside the limits are baked.
    const float* verts = &input.vertices[0].x;
    const int nv = int(input.vertices.size());
    std::vector<int> indices;
    indices.reserve(input.indices.size());
    std::vector<Bounds> triBounds;
    triBounds.reserve(input.indices.size() / 3);
    Bounds b;
    size_t dropped = 0;
    // One or two indices left over at the end do not make a triangle and are passed over without
    // being counted as dropped.
    for (size_t t = 0; t + 2 < input.indices.size(); t += 3) {
        Bounds tb;
        bool ok = true;
        for (size_t k = 0; k < 3 && ok; ++k) {
            int i = input.indices[t + k];
            // The range test guards the vertex lookup that follows, so a bad index drops the
            // triangle and reads nothing.
            ok = i >= 0 && i < nv;
            if (!ok) break;
            const Vec3& v = input.vertices[size_t(i)];
            ok = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= kMaxCoordinate &&
                 std::fabs(v.y) <= kMaxCoordinate && std::fabs(v.z) <= kMaxCoordinate;
            tb.Add(v);
        }
        if (!ok) { ++dropped; continue; }
        // indices and triBounds grow together: entry t of triBounds belongs to indices t * 3 to t
        // * 3 + 2, which the tile loop relies on. The overall bounds grow from kept triangles
        // alone, so one stray corner does not stretch the grid.
        indices.insert(indices.end(), input.indices.begin() + std::ptrdiff_t(t), input.indices.begin() + std::ptrdiff_t(t + 3));
        triBounds.push_back(tb);
        b.Add(tb.min);
        b.Add(tb.max);
    }
    if (dropped)
        Log::Warning(Str("Navigation mesh: ", dropped, " triangles with corners that are not numbers or lie beyond ",
                         kMaxCoordinate, " units are left out of the bake"));
    if (indices.empty()) return mesh;
    std::string why;
    if (!TileGrid(s, b.min, b.max, mesh->m_tilesX, mesh->m_tilesZ, why)) {
        Log::Error("Navigation mesh: not baked: " + why + "; the mesh stays empty");
        mesh->m_tilesX = mesh->m_tilesZ = 0;
        return mesh;
    }
    Params p = MakeParams(s, b.min, mesh->m_tilesX, mesh->m_tilesZ);
    const int nt = int(indices.size() / 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Sizes in cells are rounded against the agent: height and radius up, climb down. With the
    // defaults, 1.8 / 0.1 gives 18 cells of headroom, 0.35 / 0.1 gives a climb of 3, and 0.4 /
    // 0.15 gives a radius of 3.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = int(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    cfg.tileSize = s.tileSize;
    // The tile is built with a margin so that erosion and the ledge filter see the geometry next
    // door; without it each tile edge would look like a drop and seams would open in the mesh.
    // With a radius of 3 the border is 6 cells, and a 96 cell tile is rasterized at 108 by 108.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;

    rcContext ctx(false);
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    for (int tz = 0; tz < p.tilesZ; ++tz) {
        for (int tx = 0; tx < p.tilesX; ++tx) {
            float tileWorld = float(s.tileSize) * s.cellSize;
            float border = float(cfg.borderSize) * s.cellSize;
            // The margin widens x and z only; height covers the whole scene for each tile. With
            // the defaults, tile 1 runs from 13.5 to 29.7 units past the origin, which is 14.4 to
            // 28.8 plus 0.9 on both sides.
            float tbmin[3] = {b.min.x + float(tx) * tileWorld - border, b.min.y, b.min.z + float(tz) * tileWorld - border};
            float tbmax[3] = {b.min.x + float(tx + 1) * tileWorld + border, b.max.y,
                              b.min.z + float(tz + 1) * tileWorld + border};
            tris.clear();
            for (int t = 0; t < nt; ++t) {
                const Bounds& tb = triBounds[size_t(t)];
                // A test of boxes in the ground plane: it may keep a triangle that misses the
                // tile, which rasterizing then clips away, but does not lose one that touches it.
                if (tb.max.x < tbmin[0] || tb.min.x > tbmax[0] || tb.max.z < tbmin[2] || tb.min.z > tbmax[2]) continue;
                tris.insert(tris.end(), indices.begin() + t * 3, indices.begin() + t * 3 + 3);
            }
            if (tris.empty()) continue;
            const int ntt = int(tris.size() / 3);
            // Starts as "not walkable"; rcMarkWalkableTriangles only sets the triangles that are
            // flat enough and leaves the others alone. Steep ones are still rasterized, so they
            // block.
            areas.assign(size_t(ntt), 0);

            HeightfieldSet set;
            set.hf = rcAllocHeightfield();
            set.chf = rcAllocCompactHeightfield();
            set.lset = rcAllocHeightfieldLayerSet();
            if (!set.hf || !set.chf || !set.lset) return mesh;
            if (!rcCreateHeightfield(&ctx, *set.hf, cfg.width, cfg.height, tbmin, tbmax, cfg.cs, cfg.ch)) continue;
            rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), ntt, areas.data());
            if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), ntt, *set.hf, cfg.walkableClimb))
                continue;
            // This filter comes first because it can make spans walkable again, such as a kerb
            // within climbing height. The next two take walkability away, at ledges and under low
            // ceilings, and their verdict has to stand.
            rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *set.hf);
            rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *set.hf);
            rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *set.hf);
            if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *set.hf, *set.chf)) continue;
            // Pulls the walkable area back from walls and drops by the agent's radius. Paths can
            // then be followed by the agent's centre without a further distance check.
            if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *set.chf)) continue;
            if (!rcBuildHeightfieldLayers(&ctx, *set.chf, cfg.borderSize, cfg.walkableHeight, *set.lset)) {
                // Too many separate regions in one tile: smaller tiles would split them.
                Log::Warning(Str("Navigation mesh: tile (", tx, ", ", tz, ") is too cluttered to bake and is left out;"
                                 " a smaller navigation tileSize helps"));
                continue;
            }

            // Layers beyond kLayersPerTile are left out, since the tile count given to Detour
            // reserves just that many for each grid position.
            for (int i = 0; i < std::min(set.lset->nlayers, kLayersPerTile); ++i) {
                const rcHeightfieldLayer& layer = set.lset->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = tz;
                header.tlayer = i;
                dtVcopy(header.bmin, layer.bmin);
                dtVcopy(header.bmax, layer.bmax);
                header.width = (unsigned char)layer.width;
                header.height = (unsigned char)layer.height;
                header.minx = (unsigned char)layer.minx;
                header.maxx = (unsigned char)layer.maxx;
                header.miny = (unsigned char)layer.miny;
                header.maxy = (unsigned char)layer.maxy;
                header.hmin = (unsigned short)layer.hmin;
                header.hmax = (unsigned short)layer.hmax;
                unsigned char* data = nullptr;
                int size = 0;
                if (dtStatusFailed(dtBuildTileCacheLayer(&mesh->m_helpers->compressor, &header, layer.heights,
                                                         layer.areas, layer.cons, &data, &size)))
                    continue;
                // The builder returns a buffer from dtAlloc. Its bytes are copied into m_layers,
                // which both addLayers and Save read, and the buffer is then given back.
                mesh->m_layers.emplace_back(data, data + size);
                dtFree(data);
            }
        }
    }

    if (!mesh->initDetour(&p.tc, &p.nm) || !mesh->addLayers()) {
        Log::Error("Navigation mesh: Detour could not take the baked tiles; the mesh stays empty");
        // Starts over with a new mesh, so the caller does not get one with half its tiles loaded.
        auto empty = std::make_unique<NavMeshData>();
        empty->m_settings = s;
        return empty;
    }
    return mesh;
}

// ---- cache ------------------------------------------------------------------

namespace {

// Written and read as raw bytes, so the order and types of the fields are the file format. A
// change here needs a higher kCacheVersion, which is how FromCacheBytes tells an older layout.
struct CacheHeader {
    uint32_t magic = kCacheMagic;
    uint32_t version = kCacheVersion;
    uint64_t hash = 0;
    dtTileCacheParams tc{};
    dtNavMeshParams nm{};
    int32_t tilesX = 0, tilesZ = 0;
    uint32_t layerCount = 0;
    uint32_t reserved = 0;
};

void Put(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }

} // namespace

bool NavMeshData::Save(const std::string& path, uint64_t hash) const
{
    CacheHeader h;
    h.hash = hash;
    // Without Detour objects the parameters stay zero.
    if (m_tileCache) h.tc = *m_tileCache->getParams();
    if (m_navMesh) h.nm = *m_navMesh->getParams();
    h.tilesX = m_tilesX;
    h.tilesZ = m_tilesZ;
    h.layerCount = uint32_t(m_layers.size());
    std::string out;
    Put(out, &h, sizeof h);
    for (const auto& l : m_layers) {
        uint32_t n = uint32_t(l.size());
        Put(out, &n, sizeof n);
        Put(out, l.data(), l.size());
    }
    // Covers the header, the layer lengths and the layers, which is everything written before it.
    // It has to be computed last and stay the last eight bytes, where FromCacheBytes and SealCache
    // look for it.
    uint64_t sum = Fnv(kFnvSeed, out.data(), out.size());
    Put(out, &sum, sizeof sum);

    // Written beside and renamed, so a crash never leaves half a file under the real name.
    return bool(WriteFileReplacing(path, out));
}

std::unique_ptr<NavMeshData> NavMeshData::Load(const std::string& path, uint64_t hash, const NavSettings& settings,
                                               std::string& why)
{
    std::error_code ec;
    // Looks at the directory entry without following a link, so a link whose target is gone is
    // reported as unreadable and not as missing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        why = "missing";
        return nullptr;
    }
    auto file = ReadTextFile(path, kMaxCacheBytes);
    if (!file) {
        why = "unreadable (" + file.error() + ")";
        return nullptr;
    }
    return FromCacheBytes(file.value(), hash, settings, why);
}

bool NavMeshData::SealCache(std::string& bytes, uint64_t hash)
{
    // Only the length is checked, enough for both writes to land inside the string; whether the
    // bytes are a cache at all is left to FromCacheBytes. On false the string is unchanged.
    if (bytes.size() < sizeof(CacheHeader) + sizeof(uint64_t)) return false;
    std::memcpy(bytes.data() + offsetof(CacheHeader, hash), &hash, sizeof hash);
    // The checksum covers the hash field, so the new hash must already be in place when it is
    // computed.
    uint64_t sum = Fnv(kFnvSeed, bytes.data(), bytes.size() - sizeof sum);
    std::memcpy(bytes.data() + bytes.size() - sizeof sum, &sum, sizeof sum);
    return true;
}

std::unique_ptr<NavMeshData> NavMeshData::FromCacheBytes(const std::string& in, uint64_t hash,
                                                         const NavSettings& settings, std::string& why)
{
    // Also keeps the subtractions of the checksum size below from wrapping around.
    if (in.size() < sizeof(CacheHeader) + sizeof(uint64_t)) {
        why = "corrupt (too short)";
        return nullptr;
    }
    uint64_t sum = 0;
    std::memcpy(&sum, in.data() + in.size() - sizeof sum, sizeof sum);
    if (Fnv(kFnvSeed, in.data(), in.size() - sizeof sum) != sum) {
        why = "corrupt (checksum mismatch)";
        return nullptr;
    }
    CacheHeader h;
    std::memcpy(&h, in.data(), sizeof h);
    if (h.magic != kCacheMagic || h.version != kCacheVersion) {
        why = "corrupt (unknown format)";
        return nullptr;
    }
    // Tested after checksum and version, so an intact cache of a scene that has since changed is
    // called stale, while damage is called corrupt.
    if (h.hash != hash) {
        why = "stale (built from other geometry or settings)";
        return nullptr;
    }
    // Every size in the header is one the scene's own settings give, within the bake's limits.
    Vec3 orig{h.tc.orig[0], h.tc.orig[1], h.tc.orig[2]};
    int tilesX = 0, tilesZ = 0;
    std::string gridWhy;
    // The product is taken in doubles because two large ints could overflow. The grid size comes
    // from the file, as the settings alone do not give the extent of the geometry; TileGrid is
    // called only to check the origin.
    if (h.tilesX < 1 || h.tilesZ < 1 || double(h.tilesX) * double(h.tilesZ) > kMaxTiles ||
        !TileGrid(settings, orig, orig, tilesX, tilesZ, gridWhy)) {
        why = "corrupt (tile grid out of range)";
        return nullptr;
    }
    // The parameters are worked out again from the settings and must equal the stored ones. Detour
    // is then started with p, not with the values read from the file.
    Params p = MakeParams(settings, orig, h.tilesX, h.tilesZ);
    if (!SameParams(h.tc, p.tc) || !SameParams(h.nm, p.nm)) {
        why = "corrupt (its parameters are not those of the scene's settings)";
        return nullptr;
    }
    if (h.layerCount > uint32_t(p.tc.maxTiles)) {
        why = "corrupt (more tile layers than tiles)";
        return nullptr;
    }
    auto mesh = std::make_unique<NavMeshData>();
    mesh->m_settings = settings;
    mesh->m_tilesX = h.tilesX;
    mesh->m_tilesZ = h.tilesZ;
    size_t at = sizeof h, end = in.size() - sizeof sum;
    for (uint32_t i = 0; i < h.layerCount; ++i) {
        uint32_t n = 0;
        // `end` stops short of the checksum, so neither a length nor a layer can reach into it.
        // Both tests come before the matching copy.
        if (at + sizeof n > end) {
            why = "corrupt (truncated)";
            return nullptr;
        }
        std::memcpy(&n, in.data() + at, sizeof n);
        at += sizeof n;
        if (n < sizeof(dtTileCacheLayerHeader) || at + n > end) {
            why = "corrupt (truncated)";
            return nullptr;
        }
        mesh->m_layers.emplace_back(in.data() + at, in.data() + at + n);
        at += n;
        std::string layerWhy;
        if (!CheckLayer(mesh->m_layers.back(), p, layerWhy)) {
            why = "corrupt (" + layerWhy + ")";
            return nullptr;
        }
    }
    if (at != end) {
        why = "corrupt (trailing data)";
        return nullptr;
    }
    // With no layers Detour is not started, and the mesh behaves like the empty one Bake returns.
    if (h.layerCount > 0 && (!mesh->initDetour(&p.tc, &p.nm) || !mesh->addLayers())) {
        why = "corrupt (Detour rejected the tiles)";
        return nullptr;
    }
    return mesh;
}

// ---- queries ------------------------------------------------------------------

bool NavMeshData::FindNearest(Vec3 p, Vec3 extents, unsigned int& ref, Vec3& nearest) const
{
    ref = 0;
    if (!m_query || empty()) return false;
    float pt[3];
    // Detour reports success even when the box holds no polygon and then leaves the ref at 0, so
    // both have to be tested. The extents are half sizes, measured from p to each side, and
    // nearest is not touched on failure.
    if (dtStatusFailed(m_query->findNearestPoly(&p.x, &extents.x, &m_helpers->filter, &ref, pt)) || !ref) return false;
    nearest = {pt[0], pt[1], pt[2]};
    return true;
}

bool NavMeshData::SamplePosition(Vec3 point, float maxDistance, NavHit& hit) const
{
    hit = {};
    unsigned int ref = 0;
    Vec3 nearest;
    if (!FindNearest(point, {maxDistance, maxDistance, maxDistance}, ref, nearest)) return false;
    float d = Distance(point, nearest);
    // The search area is a box, so its corners reach further than maxDistance. With a distance of
    // 1, a mesh point 0.8 away along both x and z is found but lies 1.13 away, and is refused.
    if (d > maxDistance) return false;
    hit = {nearest, d, true};
    return true;
}

std::vector<unsigned int> NavMeshData::PolysIn(Vec3 centre, Vec3 extents) const
{
    std::vector<unsigned int> out;
    if (!m_query || empty()) return out;
    dtPolyRef polys[512];
    int count = 0;
    // Returns polygons whose bounding boxes overlap the area, so a caller that needs a true
    // distance must still measure it, as ReachablePolys does with ClosestPoint. No more than 512
    // are returned; if the query fails, count stays 0.
    m_query->queryPolygons(&centre.x, &extents.x, &m_helpers->filter, polys, &count, 512);
    out.assign(polys, polys + count);
    return out;
}

bool NavMeshData::ClosestPoint(unsigned int ref, Vec3 p, Vec3& closest) const
{
    if (!m_query || !ref) return false;
    float pt[3];
    if (dtStatusFailed(m_query->closestPointOnPoly(ref, &p.x, pt, nullptr))) return false;
    closest = {pt[0], pt[1], pt[2]};
    return true;
}

std::vector<unsigned int> NavMeshData::ReachablePolys(Vec3 from, float stepAcross, float stepUp) const
{
    std::vector<unsigned int> out;
    if (!m_navMesh || !m_query || empty()) return out;
    // Every ground polygon, and its island: a union of the polygons the links join.
    std::vector<dtPolyRef> refs;
    std::unordered_map<dtPolyRef, int> index;
    const dtNavMesh& nm = *m_navMesh;
    for (int t = 0; t < nm.getMaxTiles(); ++t) {
        const dtMeshTile* tile = nm.getTile(t);
        if (!tile || !tile->header) continue;
        dtPolyRef base = nm.getPolyRefBase(tile);
        for (int j = 0; j < tile->header->polyCount; ++j) {
            if (tile->polys[j].getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            index[base | dtPolyRef(j)] = int(refs.size());
            refs.push_back(base | dtPolyRef(j));
        }
    }
    // Union-find over the polygon numbers: each starts as its own root, and two polygons are on
    // the same island when find gives the same root for both. The find below shortens the chains
    // as it walks them, without changing any root.
    std::vector<int> root(refs.size());
    for (size_t i = 0; i < root.size(); ++i) root[i] = int(i);
    auto find = [&](int i) {
        while (root[size_t(i)] != i) i = root[size_t(i)] = root[size_t(root[size_t(i)])];
        return i;
    };
    std::vector<std::vector<Vec3>> corners(refs.size());
    for (size_t i = 0; i < refs.size(); ++i) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(nm.getTileAndPolyByRef(refs[i], &tile, &poly))) continue;
        // Links run across tile borders too, so an island can span many tiles. Links to refs that
        // are not in the index, such as off-mesh connections, are skipped.
        for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
            if (auto it = index.find(tile->links[k].ref); it != index.end()) root[size_t(find(int(i)))] = find(it->second);
        for (int v = 0; v < poly->vertCount; ++v) {
            const float* c = &tile->verts[poly->verts[v] * 3];
            corners[i].push_back({c[0], c[1], c[2]});
        }
    }
    unsigned int startRef = 0;
    Vec3 nearest;
    if (!FindNearest(from, {2, 3, 2}, startRef, nearest)) return out;
    // Holds island roots, not polygons. This works because no unions are made from here on, so a
    // root stays the name of its island.
    std::unordered_set<int> reached{find(index[startRef])};
    // Islands a step away join one by one until none is left that a step reaches.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < refs.size(); ++i) {
            if (reached.count(find(int(i)))) continue;
            bool near = false;
            for (const Vec3& c : corners[i]) {
                // Measured from the corners of a polygon not yet reached to the polygons around
                // them. The box query narrows the choice, and the exact test below uses the
                // closest point on each reached polygon.
                for (unsigned int other : PolysIn(c, {stepAcross, stepUp, stepAcross})) {
                    auto it = index.find(other);
                    Vec3 q;
                    if (it == index.end() || !reached.count(find(it->second)) || !ClosestPoint(other, c, q)) continue;
                    // Sideways and vertical distance have separate limits. With stepAcross 0.5 and
                    // stepUp 0.4, a gap of 0.3 across and 0.3 up passes, while 0.3 across and 0.5
                    // up does not. Up and down count alike, so a low drop joins islands as a step
                    // does.
                    if (std::hypot(q.x - c.x, q.z - c.z) <= stepAcross && std::fabs(q.y - c.y) <= stepUp) {
                        near = true;
                        break;
                    }
                }
                if (near) break;
            }
            if (near) {
                // Adds the whole island at once, so its other polygons are skipped from now on. It
                // may in turn be a step away from islands already passed over, which is why
                // another round follows.
                reached.insert(find(int(i)));
                grew = true;
            }
        }
    }
    for (size_t i = 0; i < refs.size(); ++i)
        if (reached.count(find(int(i)))) out.push_back(refs[i]);
    return out;
}

NavPathStatus NavMeshData::FindPolyPath(unsigned int startRef, Vec3 start, Vec3 b, std::vector<unsigned int>& polys,
                                        Vec3& end) const
{
    polys.clear();
    if (!m_query || !startRef) return NavPathStatus::Invalid;
    // Off the mesh, the goal becomes the nearest mesh point, searched ever wider.
    unsigned int endRef = 0;
    Vec3 goal;
    bool found = false;
    // The first box that holds a polygon wins, so a goal near the mesh is not pulled to something
    // far off. The height is at least 2, making the first box 1 by 2 by 1 in half sizes, for goals
    // given somewhat above the floor.
    for (float r : {1.0f, 4.0f, 16.0f, 64.0f}) {
        if (FindNearest(b, {r, std::max(r, 2.0f), r}, endRef, goal)) {
            found = true;
            break;
        }
    }
    if (!found) {
        // With no mesh near the goal the path leads to its own start, and `found` makes the result
        // Partial.
        endRef = startRef;
        goal = start;
    }
    polys.resize(kMaxPathPolys);
    int n = 0;
    dtStatus st = m_query->findPath(startRef, endRef, &start.x, &goal.x, &m_helpers->filter, polys.data(), &n,
                                    kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) {
        polys.clear();
        return NavPathStatus::Invalid;
    }
    polys.resize(size_t(n));
    end = goal;
    // Detour also calls it a success when the goal lies on another island or the path does not fit
    // into kMaxPathPolys. It then returns the way to the closest polygon it found, which shows as
    // a last polygon other than endRef.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys.back() != endRef || !found;
    if (polys.back() != endRef) {
        // Stop at the point of the last reached polygon nearest to the goal.
        float c[3];
        if (dtStatusSucceed(m_query->closestPointOnPoly(polys.back(), &goal.x, c, nullptr))) end = {c[0], c[1], c[2]};
    }
    // Snapped more than a little sideways from the asked point: not where it was asked to go.
    Vec3 off = b - goal;
    // Compares the asked point with the snapped goal. A goal 0.3 to the side gives 0.09 against a
    // limit of 0.0625 and is Partial; one 1.0 above the floor is within the default agent height
    // of 1.8 and can still be Complete.
    if (off.x * off.x + off.z * off.z > 0.25f * 0.25f || std::fabs(off.y) > m_settings.agentHeight) partial = true;
    return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

NavPathStatus NavMeshData::CalculatePath(Vec3 a, Vec3 b, NavPath& path) const
{
    // Cleared first and filled at the very end, so a caller that gets Invalid holds no corners of
    // an earlier path.
    path = {};
    unsigned int startRef = 0;
    Vec3 start;
    if (!FindNearest(a, {2.0f, 4.0f, 2.0f}, startRef, start)) return NavPathStatus::Invalid;
    std::vector<unsigned int> polys;
    Vec3 end;
    NavPathStatus status = FindPolyPath(startRef, start, b, polys, end);
    if (status == NavPathStatus::Invalid) return status;
    float corners[kMaxCorners * 3];
    int n = 0;
    // Pulls the corridor of polygons tight into corner points. It needs start and end to lie on
    // the first and last polygon, which is why FindPolyPath moves the end when the goal was not
    // reached. At most kMaxCorners corners come back.
    if (dtStatusFailed(m_query->findStraightPath(&start.x, &end.x, polys.data(), int(polys.size()), corners, nullptr,
                                                 nullptr, &n, kMaxCorners)))
        return NavPathStatus::Invalid;
    path.corners.reserve(size_t(n));
    for (int i = 0; i < n; ++i) path.corners.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
    path.status = status;
    return status;
}

// ---- obstacles ------------------------------------------------------------------

unsigned int NavMeshData::AddBoxObstacle(Vec3 bmin, Vec3 bmax)
{
    // 0 means no obstacle was added, and RemoveObstacle ignores it, so a caller can keep the
    // result without testing it.
    if (!m_tileCache) return 0;
    dtObstacleRef ref = 0;
    dtStatus st = m_tileCache->addBoxObstacle(&bmin.x, &bmax.x, &ref);
    if (dtStatusFailed(st) && dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
        // The tile cache takes a limited batch of requests at a time: carve those first.
        UpdateObstacles();
        st = m_tileCache->addBoxObstacle(&bmin.x, &bmax.x, &ref);
    }
    if (dtStatusFailed(st)) {
        Log::Warning("Navigation mesh: too many obstacles at once; one is ignored");
        return 0;
    }
    // The obstacle is only queued here; paths go through it until UpdateObstacles runs. That
    // method returns at once when this counter is 0, so an accepted request has to be counted.
    ++m_pendingObstacleChanges;
    return ref;
}

void NavMeshData::RemoveObstacle(unsigned int ref)
{
    if (!m_tileCache || !ref) return;
    if (dtStatusSucceed(m_tileCache->removeObstacle(ref))) ++m_pendingObstacleChanges;
}

bool NavMeshData::UpdateObstacles()
{
    if (!m_tileCache || m_pendingObstacleChanges == 0) return false;
    // The tile cache re-bakes one tile per call; all of them now, so the change is whole within the frame.
    bool upToDate = false;
    // Each update call handles queued requests or rebuilds one tile, and sets upToDate when no
    // work is left. The guard bounds the loop should that never happen.
    for (int guard = 0; guard < 4096 && !upToDate; ++guard)
        if (dtStatusFailed(m_tileCache->update(0, m_navMesh, &upToDate))) break;
    m_pendingObstacleChanges = 0;
    // Carving and restoring change how many polygons the tiles have. The rebuilt tiles also get
    // new refs, so polygon refs a caller kept from before a true result may no longer be valid.
    countPolys();
    return true;
}

} // namespace gh
