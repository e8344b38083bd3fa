// The house workload as a scene: the JSON description becomes a scene document
// (so the world goes through the same loader and components as the game's), and a
// driver component plays the player, the agent and the throws every physics step.
#include "HouseWorkload.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneBuilder.h"

namespace grimhold::bench {

namespace fs = std::filesystem;
using gh::json;
using gh::Vec3;
using Clock = std::chrono::steady_clock;

namespace {

// Returns b - a in fractional microseconds, so the earlier time goes first; swapped arguments give
// a negative result.
double Micros(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

// PCG32 (O'Neill's minimal generator): the workload names it so that every engine throws the same way.
struct Pcg32 {
    uint64_t state = 0, inc = 0;
    // Seeding starts from state 0 and draws twice, discarding both results. The increment must be
    // odd, which the low bit ensures: seq 54 gives 109. With seed 1234 the state goes 0, 109,
    // 1343, then through one more step. Changing any of this changes the directions of the throws.
    explicit Pcg32(uint64_t seed, uint64_t seq = 54)
    {
        inc = (seq << 1u) | 1u;
        next();
        state += seed;
        next();
    }
    uint32_t next()
    {
        // The output comes from the state before the step, with its top five bits choosing the
        // rotation.
        uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        uint32_t shifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = uint32_t(old >> 59u);
        // The mask covers rot == 0: a plain 32 - 0 would shift a 32-bit value by 32, which is
        // undefined. With the mask both halves equal shifted, and so does the result.
        return (shifted >> rot) | (shifted << ((32 - rot) & 31));
    }
    // Dividing by 2^32 in double is exact, so even the largest draw, 4294967295, stays below 1.
    double unit() { return next() / 4294967296.0; }   // [0, 1)
};

// The workload's player passes through the items it throws: they are on a layer of their own
// that does not collide with the player's (they still collide with everything else, the
// enemy, each other and the house, and the reach ray still hits them).
constexpr int kPlayerLayer = 9;   // the project's "Player"
constexpr int kItemLayer = 12;    // unnamed in the project

// Reads the first three elements; at() throws a json exception if the array is shorter or an
// element is not a number.
Vec3 V3(const json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }
json J3(Vec3 v) { return json::array({v.x, v.y, v.z}); }

// A capsule walking on its own: toward a point at a speed, under gravity.
struct Walker {
    gh::CharacterController* cc = nullptr;
    float speed = 0;
    // Positive means downward; Step negates it when it fills in step.y.
    float fallSpeed = 0;

    // Turns and moves horizontally when move is set, and applies gravity in either case. Each call
    // makes one Move and adds one sample to times.move, so a standing walker is measured too.
    void Step(Vec3 target, float dt, float gravity, CallTimes& times, bool move)
    {
        gh::Transform& t = cc->transform();
        Vec3 flat{target.x - t.position().x, 0, target.z - t.position().z};
        Vec3 step;
        // The squared limit of 1e-8 is a distance of 0.0001; closer than that there is no usable
        // direction to normalise or face.
        if (move && flat.sqrLength() > 1e-8f) {
            Vec3 dir = flat.normalized();
            t.setRotation(gh::Quat::LookRotation(dir));
            // Capped at the remaining distance so that a fast walker lands on the target instead
            // of stepping past it and turning back.
            step = dir * std::min(speed * dt, flat.length());
        }
        // On the ground the speed is held at 1 rather than 0, so each step still presses the
        // capsule down and keeps contact. Leaving a ledge at 60 Hz with gravity 9.8, the first
        // airborne step falls at 1 + 9.8/60, about 1.16.
        fallSpeed = cc->isGrounded() ? 1.0f : fallSpeed + gravity * dt;
        step.y = -fallSpeed * dt;
        auto a = Clock::now();
        cc->Move(step);
        times.move.push_back(Micros(a, Clock::now()));
    }
};

// Runs the whole workload from FixedUpdate: player, reach ray, agent, then throws.
// BuildHouseWorkload fills it in before the first step; waypoints must not be empty, and both
// walkers, eye and times must be set. Each step records two move samples and one ray sample, plus
// a path sample when it repaths.
class HouseDriver : public gh::Component {
public:
    // Not owned: it points at the CallTimes given to BuildHouseWorkload, which has to outlive this
    // component's last step.
    CallTimes* times = nullptr;
    Walker player, enemy;
    gh::Transform* eye = nullptr;
    std::vector<Vec3> waypoints;
    size_t waypoint = 0;
    // This gravity goes to the two walkers; the thrown items get none of it from here.
    float reachXZ = 0.3f, rayReach = 1.75f, gravity = 9.8f;
    float stopDistance = 1.0f, pointReachedXZ = 0.2f;
    int repathEvery = 12, throwEvery = 180, perThrow = 3;
    std::vector<gh::Rigidbody*> items;
    size_t nextItem = 0;
    // A fixed seed, with one draw per thrown item, keeps the sequence of directions the same from
    // run to run.
    Pcg32 rng{1234};
    uint64_t steps = 0;
    std::vector<Vec3> corners;
    size_t corner = 0;
    WorkloadOutcome outcome;

    void FixedUpdate()
    {
        const float dt = gh::Time::deltaTime();
        // The player: to the next waypoint, looking where it goes, with the reach ray from the eye.
        Vec3 p = player.cc->transform().position();
        Vec3 w = waypoints[waypoint];
        // Height is ignored, so a waypoint above or below the capsule's origin still counts. The
        // index wraps, making the route a loop.
        if (std::hypot(w.x - p.x, w.z - p.z) < reachXZ) {
            waypoint = (waypoint + 1) % waypoints.size();
            ++outcome.waypointsReached;
            w = waypoints[waypoint];
        }
        player.Step(w, dt, gravity, *times, true);
        gh::RaycastHit hit;
        auto a = Clock::now();
        // Cast after the player has moved and turned. The eye is a child of the player, so it
        // follows the body's heading.
        bool hitSomething = gh::Physics::Raycast(eye->position(), eye->forward(), rayReach, hit);
        times->ray.push_back(Micros(a, Clock::now()));
        outcome.rayHits += hitSomething;

        // The agent: a fresh string-pulled path to the player every so often, followed corner by corner.
        Vec3 e = enemy.cc->transform().position();
        // steps is still 0 on the first call, so a path is found at once, then every 12 steps by
        // default, five times a second at 60 Hz.
        if (steps % uint64_t(repathEvery) == 0) {
            if (gh::NavSystem* nav = gh::NavSystem::Current(); nav && nav->meshIfBuilt()) {
                gh::NavPath path;
                auto b = Clock::now();
                nav->meshIfBuilt()->CalculatePath(e, player.cc->transform().position(), path);
                times->path.push_back(Micros(b, Clock::now()));
                corners = path.corners;
                // Corner 0 is skipped and the agent heads for the second. A path with a single
                // corner leaves corner == size, and an empty one gives 0 == 0; both mean there is
                // nothing to follow.
                corner = corners.empty() ? 0 : 1;
                ++outcome.paths;
            }
        }
        while (corner < corners.size() && std::hypot(corners[corner].x - e.x, corners[corner].z - e.z) < pointReachedXZ) ++corner;
        // The stop distance is measured in three dimensions, unlike the corner test. When not
        // chasing, the enemy gets its own position as target and just falls or stands.
        bool chase = corner < corners.size() && gh::Distance(e, player.cc->transform().position()) > stopDistance;
        enemy.Step(chase ? corners[corner] : e, dt, gravity, *times, chase);

        // Throws: a few items at a time, round-robin, in directions from the seeded generator.
        ++steps;
        // Tested after the increment, so the first throw comes on step 180 by default, not on step
        // 0. The empty check also protects the indexing and the modulo below.
        if (steps % uint64_t(throwEvery) == 0 && !items.empty()) {
            for (int k = 0; k < perThrow; ++k) {
                gh::Rigidbody* rb = items[nextItem];
                // The index carries over between throws: with 8 items and 3 per throw the order is
                // 0 1 2, 3 4 5, 6 7 0.
                nextItem = (nextItem + 1) % items.size();
                double phi = rng.unit() * 2 * 3.14159265358979323846;
                // Scaling the impulse by mass gives the same change of velocity whatever the mass:
                // 3 sideways and 4 up, a speed of 5.
                rb->AddForce(Vec3{3 * float(std::cos(phi)), 4, 3 * float(std::sin(phi))} * rb->mass, gh::ForceMode::Impulse);
                ++outcome.throws;
            }
        }
        outcome.player = player.cc->transform().position();
        outcome.enemy = enemy.cc->transform().position();
    }
};

json Renderable(const char* mesh) { return json::array({{{"type", "MeshFilter"}, {"mesh", mesh}}, {{"type", "MeshRenderer"}}}); }

// The scene document of the workload.
json SceneOf(const json& w)
{
    // Required keys are read with at(), which throws when they are missing. BuildHouseWorkload
    // turns that into a failed Status before it has changed anything in the engine.
    json objects = json::array();
    for (const json& b : w.at("static_boxes")) {
        // Boxes get a collider but no Rigidbody, which is what sets them apart from the items
        // below.
        json comps = Renderable("Cube");
        comps.push_back({{"type", "BoxCollider"}});
        objects.push_back({{"name", b.at("name")},
                           {"position", b.at("center")},
                           {"rotation", json::array({b.value("rot_x_deg", 0.0), 0, 0})},
                           {"scale", b.at("size")},
                           {"components", comps}});
    }
    const json& items = w.at("items");
    float size = items.at("size").get<float>();
    int n = 0;
    for (const json& p : items.at("positions")) {
        json comps = Renderable("Cube");
        comps.push_back({{"type", "BoxCollider"}});
        comps.push_back({{"type", "Rigidbody"}, {"mass", items.at("mass")}});
        // BuildHouseWorkload finds the items again by these numbered names, so both places must
        // build them alike.
        objects.push_back({{"name", gh::Str("Item", n++)}, {"layer", kItemLayer}, {"position", p}, {"scale", J3({size, size, size})}, {"components", comps}});
    }
    const json& lights = w.at("lights");
    n = 0;
    for (const json& p : lights.at("positions"))
        objects.push_back({{"name", gh::Str("Light", n++)},
                           {"position", p},
                           {"components", json::array({{{"type", "Light"},
                                                        {"lightType", "Point"},
                                                        {"range", lights.at("range")},
                                                        {"intensity", lights.at("energy")},
                                                        {"color", lights.at("color")}}})}});
    const json& pl = w.at("player");
    const json& cam = w.at("camera");
    const json& wp = pl.at("waypoints");
    // An index outside the list, or an empty list, throws here, so the driver is never built
    // without waypoints.
    Vec3 start = V3(wp.at(pl.value("start_index", 0)));
    float ph = pl.at("height_total").get<float>();
    // The capsule's centre sits at half its height, which puts the object's origin at the feet:
    // height 1.8 gives centre 0.9 and a span from 0 to 1.8. The eye height is measured from the
    // same origin.
    objects.push_back({{"name", "Player"},
                       {"layer", kPlayerLayer},
                       {"position", J3(start)},
                       {"components", json::array({{{"type", "CharacterController"},
                                                    {"radius", pl.at("radius")},
                                                    {"height", ph},
                                                    {"center", J3({0, ph * 0.5f, 0})}}})},
                       {"children", json::array({{{"name", "Eye"},
                                                  {"tag", "MainCamera"},
                                                  {"position", J3({0, cam.at("eye_height").get<float>(), 0})},
                                                  {"components", json::array({{{"type", "Camera"},
                                                                               {"fieldOfView", cam.at("fov_y_deg")},
                                                                               {"nearClipPlane", cam.at("near")},
                                                                               {"farClipPlane", cam.at("far")}}})}}})}});
    const json& en = w.at("enemy");
    float eh = en.at("height_total").get<float>();
    objects.push_back({{"name", "Enemy"},
                       {"position", en.at("start")},
                       {"components", json::array({{{"type", "CharacterController"},
                                                    {"radius", en.at("radius")},
                                                    {"height", eh},
                                                    {"center", J3({0, eh * 0.5f, 0})}}})}});
    const json& fog = w.at("fog");
    const json& nav = w.at("navmesh");
    // The agent's size for the bake comes from the navmesh section, not from the enemy's capsule;
    // changing one does not change the other.
    json settings = {{"render", {{"fog", true}, {"fogColor", fog.at("color")}, {"fogStartDistance", fog.at("begin")}, {"fogEndDistance", fog.at("end")}}},
                     {"navigation", {{"agentRadius", nav.at("agent_radius")},
                                     {"agentHeight", nav.at("agent_height")},
                                     {"maxClimb", nav.at("agent_max_climb")},
                                     {"maxSlope", nav.at("agent_max_slope_deg")},
                                     {"cellSize", nav.at("cell_size")},
                                     {"cellHeight", nav.at("cell_height")}}}};
    return {{"settings", settings}, {"objects", objects}};
}

gh::GameObject* Named(gh::Engine& engine, const std::string& name)
{
    // The first match wins and the search is not limited to one scene, so the workload's names
    // must be unique among the engine's objects. Objects already due for destruction are passed
    // over.
    for (gh::GameObject* go : engine.objects())
        if (go->name == name && !go->destroyRequested()) return go;
    return nullptr;
}

} // namespace

std::string FindWorkload(const std::string& explicitPath)
{
    // A path that is given but does not exist yields an empty string instead of falling back to
    // the other places, so a typo cannot silently select another workload. The environment
    // variable below works the same way, except that an empty value counts as unset.
    if (!explicitPath.empty()) return fs::exists(explicitPath) ? explicitPath : std::string();
    if (const char* env = std::getenv("GRIMHOLD_WORKLOAD"); env && *env) return fs::exists(env) ? env : std::string();
    const fs::path rel = fs::path("shared") / "bench" / "house-workload.json";
    for (fs::path dir = fs::path(GRIMHOLD_SOURCE_DIR); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / rel)) return (dir / rel).string();
        // The root is its own parent, so without this break the search would never end.
        if (dir == dir.parent_path()) break;
    }
    return {};
}

gh::Status BuildHouseWorkload(gh::Engine& engine, const std::string& path, CallTimes& times)
{
    std::ifstream in(path);
    if (!in) return gh::Status::Fail("cannot read the workload " + path);
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // line tests.
    json w = json::parse(in, nullptr, false);
    if (w.is_discarded() || !w.is_object()) return gh::Status::Fail(path + ": not a JSON object");
    json doc;
    try {
        doc = SceneOf(w);
    } catch (const json::exception& e) {
        return gh::Status::Fail(path + ": " + e.what());
    }
    // Physics at the workload's rate: one step per 60 Hz frame.
    engine.time().fixedDeltaTime = 1.0f / w.at("physics").value("hz", 60.0f);
    gh::Physics::IgnoreLayerCollision(kPlayerLayer, kItemLayer);
    gh::SceneInfo* scene = engine.CreateScene("HouseWorkload", path, -1);
    engine.SetActiveScene(scene);
    gh::Status built = gh::SceneBuilder::Build(doc, path, scene);
    if (!built) return built;

    auto a = Clock::now();
    // The clock covers the mesh() call after the scene is built, since the bake needs the boxes in
    // place; dividing by 1000 turns microseconds into milliseconds.
    gh::NavSystem* nav = gh::NavSystem::Current();
    if (!nav || !nav->mesh() || nav->mesh()->empty()) return gh::Status::Fail("the workload's navigation mesh did not bake");
    times.bakeMs = Micros(a, Clock::now()) / 1000.0;

    const json& pl = w.at("player");
    const json& en = w.at("enemy");
    gh::GameObject* player = Named(engine, "Player");
    gh::GameObject* enemy = Named(engine, "Enemy");
    gh::GameObject* eye = Named(engine, "Eye");
    if (!player || !enemy || !eye) return gh::Status::Fail("the workload scene lost its player, eye or enemy");
    auto* driver = engine.CreateGameObject("WorkloadDriver", scene)->AddComponent<HouseDriver>();
    driver->times = &times;
    driver->eye = &eye->transform();
    driver->player = {player->GetComponent<gh::CharacterController>(), pl.at("speed").get<float>()};
    driver->enemy = {enemy->GetComponent<gh::CharacterController>(), en.at("speed").get<float>()};
    driver->gravity = pl.value("gravity", 9.8f);
    driver->reachXZ = pl.value("waypoint_reached_xz", 0.3f);
    driver->rayReach = pl.at("ray").value("reach", 1.75f);
    driver->stopDistance = en.value("stop_distance", 1.0f);
    driver->pointReachedXZ = en.value("point_reached_xz", 0.2f);
    // At least 1, because the driver uses it as a divisor; throwEvery is clamped for the same
    // reason.
    driver->repathEvery = std::max(1, en.value("repath_every_frames", 12));
    for (const json& p : pl.at("waypoints")) driver->waypoints.push_back(V3(p));
    // The player is placed on this same waypoint, so the first step finds it reached, counts it
    // and heads for the next.
    driver->waypoint = size_t(pl.value("start_index", 0)) % driver->waypoints.size();
    const json& th = w.at("items").at("throw");
    driver->throwEvery = std::max(1, th.value("every_frames", 180));
    driver->perThrow = th.value("per_throw", 3);
    // Collected in document order, which fixes the order of the throws.
    for (int i = 0; i < int(w.at("items").at("positions").size()); ++i)
        if (gh::GameObject* go = Named(engine, gh::Str("Item", i))) driver->items.push_back(go->GetComponent<gh::Rigidbody>());
    return gh::Ok{};
}

WorkloadOutcome HouseOutcome(gh::Engine& engine)
{
    // Returns a copy of the first driver's tallies as of its last step, or a default outcome when
    // no workload has been built.
    for (gh::GameObject* go : engine.objects())
        if (auto* d = go->GetComponent<HouseDriver>()) return d->outcome;
    return {};
}

} // namespace grimhold::bench
