// The escape bot: menu clicks, senses, the walk on its own mesh, and the hands.
#include "game/bot/EscapeBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/input/Screen.h"
#include "engine/nav/NavColliderSource.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Strings.h"
#include "game/bot/BotPlanner.h"
#include "game/core/Names.h"
#include "game/core/SaveManager.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/EnemySenses.h"
#include "game/enemy/EyeFunction.h"
#include "game/player/CrosshairGUI.h"
#include "game/player/FirstPersonController.h"
#include "game/props/HidingPlace.h"
#include "game/player/GrabObject.h"
#include "game/player/Weapon.h"
#include "game/props/Door.h"
#include "game/props/Coin.h"
#include "game/props/ElectricHandle.h"
#include "game/props/Fan.h"
#include "game/props/KeyPad.h"
#include "game/props/PadLock.h"
#include "game/props/PaperPass.h"
#include "game/props/Rod.h"
#include "game/props/Soda.h"
#include "game/props/SodaMachine.h"
#include "game/ui/AudioManager.h"
#include "game/ui/FadingText.h"

namespace game::bot {

namespace {

constexpr int kMenuScene = 0;
constexpr int kHouseScene = 1;
constexpr float kLookoutSpacing = 2.0f;   // metres between places to look at
constexpr float kSightRange = 9.0f;       // how far a place counts as looked at
constexpr float kThingSightRange = 14.0f; // how far a small thing is made out
constexpr float kSenseInterval = 0.1f;    // seconds between looks around the view
constexpr float kReplanInterval = 0.75f;  // seconds between paths along the way
constexpr float kWalkPitch = 12;          // degrees down while walking: tables and floors in view
constexpr float kHearFootsteps = 0.12f;   // gain of footsteps that count as close
constexpr float kLoudAtOneMetre = 1.3f;   // a footstep's gain times its distance: how loud tells how far
constexpr float kHideWhenHeard = 3.0f;    // metres: footsteps this near send the bot into hiding
constexpr float kHideWhenSeen = 8.0f;     // metres: the enemy seen this near, likewise
constexpr float kCrouchNear = 7.0f;       // metres: with him this near and not after it, the bot crouches (unheard)
constexpr float kCrouchMemory = 5.0f;     // seconds a sighting or his steps keep the bot down
constexpr float kHidingPlaceNear = 4.0f;  // metres: a hiding place this near is taken when he comes
constexpr float kWaitOutSearch = 8.0f;    // seconds without seeing or hearing him before it comes out
constexpr float kLongestHide = 25.0f;     // seconds: out again after this whatever it hears
constexpr float kDangerSeen = 6.0f;       // seconds a sighting keeps a place dangerous
constexpr float kDangerHeard = 3.0f;      // likewise footsteps
constexpr float kKeepAway = 4.5f;         // metres ways keep from where the enemy was lately
constexpr float kListenAtDoors = 7.0f;    // metres: footsteps this near keep a door shut
constexpr float kLureFrom = 10.0f;        // metres: a throw to lure him only while he is farther off
constexpr float kHandsReach = 1.72f;      // metres from the eye the crosshair takes things at
constexpr float kCaptionAudible = gh::HeardCaption::kAudibleGain;

float Horizontal(gh::Vec3 a, gh::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
float YawTo(gh::Vec3 from, gh::Vec3 to) { return std::atan2(to.x - from.x, to.z - from.z) * gh::kRad2Deg; }
float PitchTo(gh::Vec3 from, gh::Vec3 to)
{
    // Positive looks down, as the camera's own angle about X.
    return -std::atan2(to.y - from.y, std::max(Horizontal(from, to), 1e-3f)) * gh::kRad2Deg;
}

// Whether a hit object is the thing or one of its parts (a drawer's bottom, a door's leaf).
bool Related(const gh::GameObject* hit, const gh::GameObject* thing)
{
    if (!hit || !thing) return false;
    for (const gh::Transform* t = &hit->transform(); t; t = t->parent())
        if (&t->gameObject() == thing) return true;
    return false;
}

gh::Vec3 CentreOf(const gh::GameObject& go)
{
    if (const gh::Collider* c = go.GetComponent<gh::Collider>()) return c->worldCenter();
    return go.transform().position();
}

// The key the player's bindings put on an action ("Interact", "Grab"), else its default.
gh::KeyCode KeyFor(const char* action, gh::KeyCode fallback)
{
    gh::InputBindings& b = gh::Input::bindings();
    int a = b.Find(action);
    if (a < 0) return fallback;
    for (gh::KeyCode k : b.binding(size_t(a)).keys)
        if (k != gh::KeyCode::None) return k;
    return fallback;
}

// Goals that end with a thing taken in hand.
bool IsTake(GoalKind k)
{
    return k == GoalKind::FetchPadKey || k == GoalKind::FetchDoorKey || k == GoalKind::TakeNote ||
           k == GoalKind::TakeHandle || k == GoalKind::TakeRod || k == GoalKind::TakePistol || k == GoalKind::TakeDrink ||
           k == GoalKind::TakeCoin;
}

// A part of the thing by its name (a keypad's digit button), or null.
gh::GameObject* PartNamed(gh::Transform& t, const std::string& name)
{
    for (int i = 0; i < t.childCount(); ++i) {
        gh::Transform* c = t.GetChild(i);
        if (c->gameObject().name == name && c->gameObject().GetComponent<gh::Collider>()) return &c->gameObject();
        if (gh::GameObject* deeper = PartNamed(*c, name)) return deeper;
    }
    return nullptr;
}

// Four digits, else empty: what a code written or shown looks like.
std::string CodeIn(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits.size() == 4 ? digits : std::string();
}

enum class Step { Walk, Aim, Settle, LookAround, Unstick, OpenDoor, DoorSettle, ShutDoor, BackOff, Wait, Done };

} // namespace

std::string FormatResult(const BotResult& r)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "bot: escaped %s, game time %.1f s, captures %d, items used %d, distance walked %.1f m, difficulty %d",
                  r.escaped ? "yes" : "no", double(r.gameSeconds), r.captures, r.itemsUsed, double(r.distance),
                  r.difficulty);
    return line;
}

struct EscapeBot::Impl {
    gh::Engine& engine;
    BotOptions opt;
    std::vector<BotResult> results;
    bool finished = false;

    // Where it is.
    int sceneHandle = -1;
    int sceneIndex = -1;
    bool inHouse = false;

    // The menu.
    float menuTime = 0;
    int menuStep = 0;
    float menuStepAt = 0;

    // The house.
    std::unique_ptr<gh::NavMeshData> mesh;
    Memory mem;
    BotResult cur;
    float now = 0; // game seconds in the house
    bool gameOver = false;
    bool captured = false;
    bool hadControl = false;
    float controlFor = 0;   // seconds in control since the player was last switched off
    bool debugProbe = false; // steps, door carves and give-ups in the log, for working on the bot
    bool havePos = false;
    gh::Vec3 lastPos;
    float lastSense = -1;
    float lastLure = -1000;
    float lastReload = -1000;
    float turnBackYaw = 0;
    float lastShootTry = -1000;
    float doorWaitLogged = -1000;
    float eyeAt = -1; // game time to use an eye at, or -1

    // The task in hand.
    Goal goal;
    Step step = Step::Done;
    float stepAt = 0;
    int presses = 0;
    gh::NavPath path;
    size_t corner = 1; // the corner of the path walked to (0 is where the path began)
    float pathAt = -1000;
    gh::Vec3 progressPos;
    float progressAt = 0;
    int stucks = 0;
    float lookTurned = 0;
    float unstickSide = 1;
    gh::Ref<game::Door> doorInWay;
    float fleeUntil = -1;
    Goal pendingAfterLure; // what the bot goes on with once the throw is done
    int usedItem = -1;     // the item in hand when a goal of using it began
    int codeTries = 0;     // whole codes typed on the keypad for this goal

    // The hands and eyes: what goes to the input layer this frame.
    float axisH = 0, axisV = 0, lookX = 0, lookY = 0;
    float gainX = 1, gainY = 1;
    float lastYaw = 0, lastPitch = 0, sentX = 0, sentY = 0;
    bool haveLook = false;

    Impl(gh::Engine& e, BotOptions o) : engine(e), opt(std::move(o)) {}

    gh::InputSystem* input() const { return engine.GetSystem<gh::InputSystem>(); }
    void Send(const gh::InputEvent& e)
    {
        if (gh::InputSystem* in = input()) in->Apply(e);
    }
    gh::InputEvent Event(gh::InputEvent::Kind kind) const
    {
        gh::InputEvent e;
        e.frame = engine.time().frameCount;
        e.kind = kind;
        return e;
    }
    void Press(gh::KeyCode k)
    {
        gh::InputEvent e = Event(gh::InputEvent::KeyPress);
        e.key = k;
        e.name = gh::KeyCodeName(k);
        Send(e);
    }
    void SetAxis(const char* name, float v)
    {
        gh::InputEvent e = Event(gh::InputEvent::Axis);
        e.name = name;
        e.value = v;
        Send(e);
    }
    void MouseTo(float x, float y)
    {
        gh::InputEvent e = Event(gh::InputEvent::MouseMove);
        e.x = std::max(0.0f, x);
        e.y = std::max(0.0f, y);
        Send(e);
    }
    void SendAxes()
    {
        SetAxis("Horizontal", axisH);
        SetAxis("Vertical", axisV);
        SetAxis("Mouse X", lookX);
        SetAxis("Mouse Y", lookY);
        sentX = lookX;
        sentY = lookY;
    }
    void Still()
    {
        axisH = axisV = lookX = lookY = 0;
    }
    // Crouching is held like the key: down while `on`, up again once not.
    bool crouchHeld = false;
    void Crouch(bool on)
    {
        if (on == crouchHeld) return;
        crouchHeld = on;
        gh::InputEvent e = Event(on ? gh::InputEvent::KeyDown : gh::InputEvent::KeyUp);
        e.key = KeyFor("Crouch", gh::KeyCode::LeftControl);
        e.name = gh::KeyCodeName(e.key);
        Send(e);
        if (on) Log("crouches: he is near and would hear its steps");
    }
    // Down, unheard, while he is near and not after the bot (a chase is outrun standing).
    void CrouchNearHim(FirstPersonController& p)
    {
        gh::Vec3 enemy;
        bool near = mem.enemyHears && !mem.chased && now >= mem.enemyDownUntil &&
                    EnemyEstimate(enemy, kCrouchMemory) && Horizontal(enemy, p.transform().position()) < kCrouchNear;
        // Only on the way: reaching for things, aiming and drinking are done standing (the reach is a standing one).
        bool standingWork = goal.kind == GoalKind::Drink || goal.kind == GoalKind::Shoot || goal.kind == GoalKind::Flee ||
                            (step != Step::Walk && step != Step::Wait);
        HidingPlace* h = hideAt >= 0 ? hides[size_t(hideAt)].get() : nullptr;
        Crouch((near && !standingWork) || (h && h->needsCrouch));
    }

    // ---- hiding places: in when he comes and one is near, out once he has been gone a while ----
    std::vector<gh::Ref<HidingPlace>> hides;
    int hideAt = -1;        // the hiding place the Hide goal heads for, or -1
    float hiddenAt = -1;    // when it got in

    int NearHidingPlace(gh::Vec3 me, gh::Vec3 enemy) const
    {
        int best = -1;
        float bestD = kHidingPlaceNear;
        for (size_t i = 0; i < hides.size(); ++i) {
            HidingPlace* h = hides[i].get();
            if (!h || !h->hidePoint) continue;
            gh::Vec3 x = h->exitPosition();
            float d = Horizontal(x, me);
            // Nearer than he is to it, and not past him.
            if (d < bestD && Horizontal(x, enemy) > d + 1.0f) {
                best = int(i);
                bestD = d;
            }
        }
        return best;
    }

    // Getting in, at the end of a Hide goal's walk: face it (crouched where it needs that), use it.
    bool GetIn(FirstPersonController& p, gh::Camera& cam, float inStep)
    {
        HidingPlace* h = hideAt >= 0 ? hides[size_t(hideAt)].get() : nullptr;
        if (!h || !h->hidePoint || inStep > 3) {
            hideAt = -1;
            return false;
        }
        LookAt(cam, h->hidePoint->transform().position());
        if (h->canEnter() && (!h->needsCrouch || p.crouching())) {
            Press(KeyFor("Interact", gh::KeyCode::F));
            Log("hides in " + h->gameObject().name);
        }
        return true;
    }

    // Hidden: still, until he has been neither seen nor heard for a while (a search waited out).
    void WaitHidden()
    {
        Still();
        if (hiddenAt < 0) hiddenAt = now;
        float last = std::max(mem.enemySeenAt, mem.enemyHeardAt);
        if ((now - last > kWaitOutSearch && now - hiddenAt > 4) || now - hiddenAt > kLongestHide) {
            Press(KeyFor("Interact", gh::KeyCode::F));
            Log("comes out of hiding: he has gone");
            hiddenAt = -1;
            hideAt = -1;
            step = Step::Done;
            goal = {};
        }
    }

    void Log(const std::string& s)
    {
        if (opt.verbose) gh::Log::Info("Bot: " + s);
    }

    // ---- the frame ---------------------------------------------------------------------------

    void Frame()
    {
        if (finished) return;
        gh::SceneInfo* scene = gh::SceneManager::GetActiveScene();
        int index = scene ? scene->buildIndex : -1;
        int handle = scene ? scene->handle : -1;
        if (handle != sceneHandle) {
            if (inHouse) LeaveHouse();
            sceneHandle = handle;
            sceneIndex = index;
            menuTime = 0;
            menuStep = 0;
            if (index == kHouseScene) EnterHouse();
        }
        Still();
        if (index == kMenuScene) Menu();
        else if (index == kHouseScene && inHouse) House();
        SendAxes();
    }

    // ---- the menu: Play, then Start, with the pointer -----------------------------------------

    gh::GameObject* FindButton(const char* name) const
    {
        for (gh::GameObject* go : engine.objects()) {
            if (go->name != name || go->destroyRequested() || !go->activeInHierarchy()) continue;
            if (auto* rt = go->GetComponent<gh::RectTransform>(); rt && rt->screenRect().width > 1) return go;
        }
        return nullptr;
    }

    bool PointAt(const char* name)
    {
        gh::GameObject* b = FindButton(name);
        if (!b) return false;
        gh::Rect r = b->GetComponent<gh::RectTransform>()->screenRect();
        MouseTo(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        return true;
    }

    void Menu()
    {
        if (gameOver && !opt.replay) {
            Finish();
            return;
        }
        menuTime += engine.time().unscaledDeltaTime;
        float since = menuTime - menuStepAt;
        auto next = [&](int s) {
            menuStep = s;
            menuStepAt = menuTime;
        };
        switch (menuStep) {
        case 0: // the menu fades in and settles
            if (menuTime > 3 && PointAt("Play Button")) next(1);
            break;
        case 1:
            if (since > 0.2f) {
                Press(gh::KeyCode::Mouse0);
                next(2);
            }
            break;
        case 2: // the camera glides to the table with the settings
            if (since > 2.5f && PointAt("Start Button")) next(3);
            else if (since > 8) next(0);
            break;
        case 3:
            if (since > 0.2f) {
                Press(gh::KeyCode::Mouse0);
                next(4);
            }
            break;
        default: // loading; if nothing happened, from the top
            if (since > 15) next(0);
            break;
        }
    }

    // ---- arriving in and leaving the house ----------------------------------------------------

    void EnterHouse()
    {
        inHouse = true;
        gameOver = false;
        captured = false;
        hadControl = false;
        controlFor = 0;
        havePos = false;
        now = 0;
        lastSense = -1;
        lastLure = -1000;
        cur = {};
        mem = {};
        if (SaveManager* s = SaveManager::Instance(); s && s->playerData) {
            cur.difficulty = s->playerData->difficultyIndex;
            // The difficulty's own words: "He hears everything.", "He runs really fast."
            mem.enemyHears = s->playerData->enemyCanHear;
            mem.enemyVeryFast = s->playerData->enemySpeedModifier >= 1.5f;
        }
        // His home is part of the house (the storage room's corner he is sent back to, every time).
        if (Enemy* e = Enemy::Instance.get()) {
            const gh::Transform* parent = e->transform().parent();
            mem.enemyHome = parent ? parent->TransformPoint(e->enemyPos) : e->enemyPos;
            gh::Vec3 f = gh::Quat::Euler(e->enemyRot) * gh::Vec3{0, 0, 1};
            if (parent) f = parent->TransformDirection(f);
            mem.enemyHomeFacing = gh::Vec3{f.x, 0, f.z}.normalized();
            mem.homeKnown = true;
        }
        step = Step::Done;
        goal = {};
        haveLook = false;
        BuildMesh();
        KeepOffCameras();
        BuildThings();
        BuildLookouts();
        Log(gh::Str("in the house at frame ", engine.time().frameCount, ": ", mem.things.size(), " things, ",
                    mem.lookouts.size(), " places to look at"));
    }

    void LeaveHouse()
    {
        inHouse = false;
        if (!gameOver) EndGame(false);
        mesh.reset();
    }

    void EndGame(bool escaped)
    {
        Crouch(false);
        gameOver = true;
        cur.escaped = escaped;
        cur.gameSeconds = now;
        results.push_back(cur);
        gh::Log::Info(FormatResult(cur));
        if (opt.onGame) opt.onGame(cur);
        if (escaped) return;
        if (!opt.replay) {
            Finish();
            return;
        }
        // Playing on (the soak): the same house, counted as a new game.
        gameOver = false;
        int difficulty = cur.difficulty;
        cur = {};
        cur.difficulty = difficulty;
        now = 0;
    }

    void Finish()
    {
        finished = true;
        Still();
        SendAxes();
        if (opt.quitWhenDone) engine.Quit();
    }

    void BuildMesh()
    {
        gh::NavSettings s;
        if (gh::NavSystem* nav = gh::NavSystem::Current()) s = nav->settings;
        // The player's capsule, not the enemy's: it fits where the player fits.
        if (FirstPersonController* fpc = FirstPersonController::Instance.get())
            if (auto* cc = fpc->GetComponent<gh::CharacterController>()) {
                s.agentRadius = cc->radius;
                s.agentHeight = cc->height;
                s.maxClimb = cc->stepOffset;
                s.maxSlope = cc->slopeLimit;
            }
        gh::NavBuildInput in = gh::GatherStaticColliders(engine, s);
        mesh = gh::NavMeshData::Bake(in, s);
        if (!mesh || mesh->empty()) gh::Log::Warning("Bot: no walkable mesh for the player in this scene");
        else FindStairLink();
        // The places to look at: a grid over what was baked.
        boundsMin = {1e9f, 1e9f, 1e9f};
        boundsMax = {-1e9f, -1e9f, -1e9f};
        for (const gh::Vec3& v : in.vertices) {
            boundsMin = {std::min(boundsMin.x, v.x), std::min(boundsMin.y, v.y), std::min(boundsMin.z, v.z)};
            boundsMax = {std::max(boundsMax.x, v.x), std::max(boundsMax.y, v.y), std::max(boundsMax.z, v.z)};
        }
    }
    gh::Vec3 boundsMin, boundsMax;

    // The stair's lowest step stands a hand's breadth from the storage wall: too close for the
    // capsule to walk onto it from the front, and at the floor the second step's face leaves less
    // than the capsule's width beside the wall, so the bake (which keeps a capsule's radius off
    // every wall and ledge on its grid) leaves the stair and the attic an island of their own. A
    // player steps onto the first step from its side, along the wall, and climbs on from there:
    // the bot knows that way as a link of its own between the floor's mesh and the stair's.
    struct StairLink {
        bool known = false;
        gh::Vec3 floor, stair; // the link's ends on the mesh
        std::vector<gh::Vec3> way; // from the floor's end to the stair's, along the wall
    };
    StairLink stairLink;

    void FindStairLink()
    {
        stairLink = {};
        struct Step {
            const gh::GameObject* go;
            float top;
        };
        std::vector<Step> steps;
        for (gh::GameObject* go : engine.objects()) {
            if (go->destroyRequested() || !go->activeInHierarchy() || go->name.rfind("Stair Step", 0) != 0) continue;
            auto* box = go->GetComponent<gh::BoxCollider>();
            if (!box) continue;
            float top = go->transform().TransformPoint(box->center + gh::Vec3{0, box->size.y * 0.5f, 0}).y;
            steps.push_back({go, top});
        }
        if (steps.size() < 3 || !mesh) return;
        std::sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.top < b.top; });
        auto centre = [](const gh::GameObject* go) {
            return go->transform().TransformPoint(go->GetComponent<gh::BoxCollider>()->center);
        };
        const gh::Transform& t = steps[0].go->transform();
        const auto* box = steps[0].go->GetComponent<gh::BoxCollider>();
        gh::Vec3 scale = t.lossyScale();
        gh::Vec3 size{box->size.x * std::fabs(scale.x), box->size.y * std::fabs(scale.y), box->size.z * std::fabs(scale.z)};
        gh::Vec3 c1 = centre(steps[0].go), c2 = centre(steps[1].go);
        gh::Vec3 up = gh::Vec3{c2.x - c1.x, 0, c2.z - c1.z}.normalized(); // the way the stair climbs
        gh::Vec3 side{up.z, 0, -up.x};                                      // along the steps
        float run = std::fabs(size.x * up.x) + std::fabs(size.z * up.z);
        float width = std::fabs(size.x * side.x) + std::fabs(size.z * side.z);
        float rise = size.y; // the first step's height over the floor
        // Along the wall: near the first step's front edge, a capsule's radius from the wall behind it.
        gh::Vec3 line = c1 - up * (run * 0.5f - 0.1f);
        line.y = steps[0].top - rise;
        for (float s : {-1.0f, 1.0f}) {
            gh::Vec3 end = line + side * (s * width * 0.5f);
            gh::NavHit floorHit, stairHit;
            if (!mesh->SamplePosition(end + side * (s * 0.8f) + up * 0.2f, 0.7f, floorHit)) continue;
            if (std::fabs(floorHit.position.y - line.y) > 0.3f) continue;
            if (!mesh->SamplePosition(centre(steps[1].go) + side * (s * 0.6f * width * 0.5f) +
                                          gh::Vec3{0, steps[1].top - centre(steps[1].go).y, 0},
                                      0.8f, stairHit))
                continue;
            gh::NavPath check;
            if (mesh->CalculatePath(floorHit.position, stairHit.position, check) == gh::NavPathStatus::Complete) return; // joined already
            stairLink.known = true;
            stairLink.floor = floorHit.position;
            stairLink.stair = stairHit.position;
            stairLink.way = {end + side * (s * 0.45f), end - side * (s * 0.5f) + gh::Vec3{0, rise, 0}};
            Log(gh::Str("climbs the stair from its side at ", end.x, " ", end.z));
            return;
        }
    }

    // On the link's way between its two ends: the mesh under the bot is no guide there.
    bool OnStairLink(gh::Vec3 me) const
    {
        if (!stairLink.known) return false;
        gh::Vec3 a = stairLink.way.front(), b = stairLink.way.back();
        gh::Vec3 ab{b.x - a.x, 0, b.z - a.z};
        float len2 = ab.x * ab.x + ab.z * ab.z;
        float k = len2 > 0 ? std::clamp(((me.x - a.x) * ab.x + (me.z - a.z) * ab.z) / len2, 0.0f, 1.0f) : 0;
        gh::Vec3 near{a.x + ab.x * k, 0, a.z + ab.z * k};
        return std::hypot(me.x - near.x, me.z - near.z) < 0.45f && k > 0.02f && k < 0.98f;
    }

    void BuildThings()
    {
        hides.clear();
        for (HidingPlace* h : engine.FindObjectsOfType<HidingPlace>()) hides.push_back(h);
        auto add = [&](gh::GameObject* go, ThingKind kind) {
            if (!go) return;
            for (const Thing& o : mem.things)
                if (o.object.get() == go) return;
            Thing t;
            t.object = go;
            t.name = go->name;
            t.kind = kind;
            t.lastPos = CentreOf(*go);
            mem.things.push_back(std::move(t));
        };
        for (gh::GameObject* go : engine.objects()) {
            if (go->destroyRequested()) continue;
            // The puzzles' fixtures: what a player makes out as a keypad, a wall panel, a ceiling fan.
            if (go->GetComponent<game::KeyPad>()) add(go, ThingKind::Keypad);
            if (auto* h = go->GetComponent<game::ElectricHandle>(); h && h->panelCollider)
                add(&h->panelCollider->gameObject(), ThingKind::Panel);
            if (auto* f = go->GetComponent<game::Fan>()) add(f->fanToRotate.get(), ThingKind::Fan);
            if (go->GetComponent<game::SodaMachine>()) add(go, ThingKind::Dispenser);
            Thing t;
            t.object = go;
            t.name = go->name;
            if (go->GetComponent<game::Door>()) t.kind = ThingKind::Door;
            else if (go->GetComponent<game::Drawer>()) t.kind = ThingKind::Drawer;
            else if (go->GetComponent<game::PadLock>()) t.kind = ThingKind::Padlock;
            else if (go->GetComponent<game::GrabObject>()) {
                t.kind = ThingKind::Item;
                t.doorKey = go->GetComponent<game::DoorsKey>() != nullptr;
                t.padKey = go->GetComponent<game::PadKey>() != nullptr;
                t.note = go->GetComponent<game::PaperPass>() != nullptr;
                t.handle = go->GetComponent<game::ElectricHandle>() != nullptr;
                t.rod = go->GetComponent<game::Rod>() != nullptr;
                t.pistol = go->GetComponent<game::Weapon>() != nullptr;
                t.coin = go->GetComponent<game::Coin>() != nullptr;
                t.drink = go->GetComponent<game::Soda>() != nullptr;
            } else {
                continue;
            }
            t.lastPos = CentreOf(*go);
            mem.things.push_back(std::move(t));
        }
    }

    // Things that appeared since (a can in the dispenser's tray): known once seen, like the rest.
    void AddNewItems()
    {
        for (gh::GameObject* go : engine.objects()) {
            if (go->destroyRequested() || !go->activeInHierarchy() || !go->GetComponent<game::GrabObject>()) continue;
            bool known = false;
            for (const Thing& t : mem.things) known = known || t.object.get() == go;
            if (known) continue;
            Thing t;
            t.object = go;
            t.name = go->name;
            t.kind = ThingKind::Item;
            t.drink = go->GetComponent<game::Soda>() != nullptr;
            t.coin = go->GetComponent<game::Coin>() != nullptr;
            t.lastPos = CentreOf(*go);
            mem.things.push_back(std::move(t));
        }
    }

    void BuildLookouts()
    {
        if (!mesh || mesh->empty()) return;
        for (float y = boundsMin.y; y <= boundsMax.y; y += 1.0f)
            for (float x = boundsMin.x; x <= boundsMax.x; x += kLookoutSpacing)
                for (float z = boundsMin.z; z <= boundsMax.z; z += kLookoutSpacing) {
                    gh::NavHit hit;
                    if (!mesh->SamplePosition({x, y, z}, 0.9f, hit)) continue;
                    bool near = false;
                    for (const Lookout& l : mem.lookouts)
                        if (gh::Distance(l.point, hit.position) < kLookoutSpacing * 0.6f) near = true;
                    if (!near) mem.lookouts.push_back({hit.position});
                }
    }

    // ---- the house, frame by frame ------------------------------------------------------------

    FirstPersonController* Player() const { return FirstPersonController::Instance.get(); }
    gh::Camera* Eye() const
    {
        FirstPersonController* p = Player();
        return p ? p->playerCam.get() : nullptr;
    }

    void House()
    {
        if (gameOver) return;
        now += gh::Time::deltaTime();
        if (now > opt.maxGameSeconds) {
            gh::Log::Warning(gh::Str("Bot: no escape after ", opt.maxGameSeconds, " s of game time"));
            EndGame(false);
            return;
        }
        FirstPersonController* p = Player();
        gh::Camera* cam = Eye();
        if (!p || !cam) return;
        bool active = p->gameObject().activeInHierarchy();
        if (!active) {
            Crouch(false);
            controlFor = 0;
            if (!captured && hadControl) {
                captured = true;
                ++cur.captures;
                Log("caught");
                for (Thing& t : mem.things)
                    if (t.held) {
                        t.held = false; // dropped where the bot was caught
                        t.lastPos = p->transform().position();
                        t.blockedUntil = -1;
                        t.failures = 0;
                    }
                mem.padlockColourKnown = false; // the wake-up gives the padlock a new colour
                step = Step::Done;
            }
            return;
        }
        // The padlock it just used falls off: the main doors open and the game is won.
        if (goal.kind == GoalKind::OpenPadlock && presses > 0 && mem.padlock >= 0) {
            gh::GameObject* lock = mem.things[size_t(mem.padlock)].object.get();
            if (!lock || !lock->CompareTag(tags::Interact)) {
                ++cur.itemsUsed;
                Log("opens the padlock");
                EndGame(true);
                return;
            }
        }
        CrosshairGUI* cross = CrosshairGUI::Instance.get();
        // Hidden, the crosshair is off too, and the bot is still in control (it gets out again).
        bool inControl = p->enabled() && !p->DisableInput && (!(cross && cross->blockRaycast) || p->hidden());
        gh::Vec3 pos = p->transform().position();
        if (havePos && inControl) {
            float d = Horizontal(pos, lastPos);
            if (d < 0.5f) cur.distance += d; // more is the wake-up putting the player back
        }
        lastPos = pos;
        havePos = true;
        if (!inControl) {
            haveLook = false;
            WatchThroughHisEyes();
            return;
        }
        // Control for a moment: the start's wake-up switches the player off once before that.
        controlFor += gh::Time::deltaTime();
        hadControl = hadControl || controlFor > 2;
        if (captured) {
            captured = false;
            Log("awake again");
            mem.enemyBackAt = now; // the wake-up sends him home too
            mem.noiseToFlee = false;
            fleeUntil = -1;
            path = {};
            eyeAt = now + 1; // where is he now? An eye shows it, if there is one left
        }
        if (eyeAt >= 0 && now >= eyeAt && !mem.chased) {
            eyeAt = -1;
            if (EyesInStock() > 0) {
                Press(KeyFor("Eye", gh::KeyCode::E));
                ++cur.itemsUsed;
                Log("uses an eye to see where the enemy is");
            }
        }
        LearnLook(*p, *cam);
        if (now - lastSense >= kSenseInterval) {
            lastSense = now;
            Sense(*p, *cam);
        }
        Hear(*cam);
        if (p->hidden()) {
            WaitHidden();
            return;
        }
        hiddenAt = -1;
        Threats(*p);
        CrouchNearHim(*p);
        if (step == Step::Done) Plan(*p);
        Act(*p, *cam);
    }

    // ---- seeing and hearing -------------------------------------------------------------------

    // The eye power's count on its button.
    int EyesInStock() const
    {
        for (gh::GameObject* go : engine.objects())
            if (auto* f = go->GetComponent<game::EyeFunction>(); f && go->activeInHierarchy())
                if (gh::Text* t = f->textMesh.get()) return std::atoi(t->text.c_str());
        return 0;
    }

    // The screen shows what the enemy sees: the room he is in and the way he faces.
    void WatchThroughHisEyes()
    {
        Enemy* e = Enemy::Instance.get();
        gh::Camera* view = e ? e->enemyCam.get() : nullptr;
        if (!view || !view->gameObject().activeInHierarchy()) return;
        const gh::Transform& t = view->transform();
        gh::Vec3 at = t.position();
        FirstPersonController* p = Player();
        at.y = p ? p->transform().position().y : at.y - 1.6f;
        if (now - mem.enemySeenAt > 2) Log(gh::Str("watches through the enemy's eyes: he is ", p ? Horizontal(at, p->transform().position()) : 0.0f, " m away"));
        mem.enemyPos = at;
        mem.enemyFacing = gh::Vec3{t.forward().x, 0, t.forward().z}.normalized();
        mem.enemySeenAt = now;
    }

    bool InView(const gh::Camera& cam, gh::Vec3 p, float range) const
    {
        const gh::Transform& t = cam.transform();
        gh::Vec3 d = p - t.position();
        if (d.length() > range) return false;
        gh::Vec3 l = t.InverseTransformDirection(d);
        if (l.z < 0.05f) return false;
        float tanV = std::tan(cam.fieldOfView * 0.5f * gh::kDeg2Rad);
        float aspect = gh::Screen::height() > 0 ? float(gh::Screen::width()) / float(gh::Screen::height()) : 16.0f / 9.0f;
        return std::fabs(l.y / l.z) < tanV && std::fabs(l.x / l.z) < tanV * aspect;
    }

    // Nothing in the way from the eye to p but the thing itself.
    bool Clear(gh::Vec3 eye, gh::Vec3 p, const gh::GameObject* thing) const
    {
        gh::RaycastHit hit;
        if (!gh::Physics::Linecast(eye, p, hit, gh::Physics::DefaultRaycastLayers, gh::QueryTriggerInteraction::Ignore))
            return true;
        if (hit.distance >= gh::Distance(eye, p) - 0.12f) return true;
        return hit.collider && Related(&hit.collider->gameObject(), thing);
    }

    void Sense(FirstPersonController& p, gh::Camera& cam)
    {
        gh::Vec3 eye = cam.transform().position();
        for (size_t i = 0; i < mem.things.size(); ++i) {
            Thing& t = mem.things[i];
            gh::GameObject* go = t.object.get();
            if (!go || go->destroyRequested()) {
                t.held = false; // used up (a handle mounted, a rod stuck in the fan)
                t.gone = true;
                continue;
            }
            if (auto* g = go->GetComponent<game::GrabObject>()) {
                bool wasHeld = t.held;
                t.held = g->hasObj;
                if (t.held) {
                    if (t.note) ReadNote(*go);
                    if (t.pistol) ReadAmmo(*go);
                    t.seen = true;
                    t.gone = false;
                    continue;
                }
                if (wasHeld) {
                    t.lastSeenAt = -1; // thrown: where it landed is to be seen again
                    // Let go (thrown, or dropped for another): it lands with a noise he runs to.
                    if (goal.kind != GoalKind::MountHandle && goal.kind != GoalKind::JamFan &&
                        goal.kind != GoalKind::BuyDrink && goal.kind != GoalKind::Drink)
                        MadeNoise(p.transform().position());
                }
            }
            gh::Vec3 c = CentreOf(*go);
            bool visible = go->activeInHierarchy() && InView(cam, c, kThingSightRange) && Clear(eye, c, go);
            if (visible) {
                if (!t.seen) Log("sees " + t.name);
                t.seen = true;
                t.gone = false;
                t.lastPos = c;
                t.lastSeenAt = now;
                See(int(i), t, *go);
            } else if (t.seen && !t.gone && t.kind == ThingKind::Item && gh::Distance(eye, t.lastPos) < 4 &&
                       InView(cam, t.lastPos, 4) && Clear(eye, t.lastPos, nullptr)) {
                t.gone = true; // not where it lay
            }
        }
        for (Lookout& l : mem.lookouts) {
            if (l.seen) continue;
            gh::Vec3 up = l.point + gh::Vec3{0, 0.6f, 0};
            if (Horizontal(l.point, p.transform().position()) < 1.2f && std::fabs(l.point.y - p.transform().position().y) < 2)
                l.seen = true;
            else if (InView(cam, up, kSightRange) && Clear(eye, up, nullptr))
                l.seen = true;
        }
        // The enemy, when he is in view.
        mem.enemySeen = false;
        if (Enemy* e = Enemy::Instance.get(); e && e->gameObject().activeInHierarchy()) {
            // Any of his head, chest or shoulders in view and not hidden: he is seen.
            gh::Vec3 base = e->transform().position();
            gh::Vec3 side = gh::Cross(gh::Vec3{0, 1, 0}, (base - eye).normalized()) * 0.3f;
            const gh::Vec3 parts[] = {base + gh::Vec3{0, 1.4f, 0}, base + gh::Vec3{0, 1.75f, 0},
                                      base + gh::Vec3{0, 1.4f, 0} + side, base + gh::Vec3{0, 1.4f, 0} - side};
            bool visible = false;
            for (const gh::Vec3& part : parts)
                if (InView(cam, part, 30) && Clear(eye, part, &e->gameObject())) visible = true;
            if (visible) {
                if (now - mem.enemySeenAt > 2) Log(gh::Str("sees the enemy ", Horizontal(base, eye), " m away"));
                mem.enemySeen = true;
                mem.enemyPos = e->transform().position();
                mem.enemyFacing = e->transform().forward(); // which way he faces shows on him
                mem.enemySeenAt = now;
            }
        }
    }

    // A noise of the bot's own: where it stood, he comes running (when he hears at all).
    void MadeNoise(gh::Vec3 at)
    {
        if (!mem.enemyHears) return;
        mem.noiseAt = now;
        mem.noisePos = at;
        // Against one who runs really fast there is no getting out of sight before he is there:
        // better to stay out of his way where the bot is (measured: 14 escapes of 24 so at
        // difficulty 4, 8 when running).
        mem.noiseToFlee = !mem.enemyVeryFast;
    }

    // The pistol in hand shows its rounds: "in it/spare".
    void ReadAmmo(gh::GameObject& go)
    {
        auto* w = go.GetComponent<game::Weapon>();
        gh::Text* hud = w ? w->hudText.get() : nullptr;
        if (!hud) return;
        int a = -1, r = -1;
        if (std::sscanf(hud->text.c_str(), "%d/%d", &a, &r) == 2) {
            mem.ammo = a;
            mem.reserve = r;
        }
    }

    // The note in hand: the code written on it (the same the message on screen shows).
    void ReadNote(gh::GameObject& go)
    {
        if (!mem.code.empty()) return;
        auto* p = go.GetComponent<game::PaperPass>();
        gh::TextMesh* writing = p ? p->writing.get() : nullptr;
        mem.code = writing ? CodeIn(writing->text) : std::string();
        if (!mem.code.empty()) Log("reads the code " + mem.code + " on the note");
    }

    void See(int index, Thing& t, gh::GameObject& go)
    {
        if (t.kind == ThingKind::Keypad) {
            mem.keypad = index;
            auto* pad = go.GetComponent<game::KeyPad>();
            gh::TextMesh* display = pad ? pad->displayText.get() : nullptr;
            if (display && !mem.code.empty() && CodeIn(display->text) == mem.code && !mem.keypadOpen) {
                mem.keypadOpen = true;
                Log("sees the keypad take the code");
            }
            return;
        }
        if (t.kind == ThingKind::Panel) {
            mem.panel = index;
            // The handle shows mounted on it once it is in place.
            gh::Transform& tr = go.transform();
            if (tr.childCount() > 0 && tr.GetChild(0)->gameObject().activeSelf() && !mem.panelOn) {
                mem.panelOn = true;
                Log("sees the handle on the panel");
            }
            return;
        }
        if (t.kind == ThingKind::Dispenser) {
            mem.dispenser = index;
            return;
        }
        if (t.kind == ThingKind::Fan) {
            mem.fan = index;
            auto* f = go.GetComponentInParent<game::Fan>();
            gh::GameObject* stuck = f ? f->childRod.get() : nullptr; // the rod shows in the blades once jammed
            if (stuck && stuck->activeSelf() && !mem.fanJammed) {
                mem.fanJammed = true;
                Log("sees the fan stopped");
            }
            return;
        }
        if (t.kind == ThingKind::Door) {
            if (auto* d = go.GetComponent<game::Door>()) t.opened = d->getOpened();
            SyncDoor(t);
        } else if (t.kind == ThingKind::Drawer) {
            if (auto* d = go.GetComponent<game::Drawer>()) t.opened = d->open;
        } else if (t.kind == ThingKind::Padlock) {
            if (!go.CompareTag(tags::Interact)) return; // fallen off
            mem.padlock = index;
            gh::Color c = go.GetComponent<gh::MeshRenderer>() ? go.GetComponent<gh::MeshRenderer>()->drawnMaterial().color
                                                             : gh::Color::white();
            if (!mem.padlockColourKnown || !SameColour(c, mem.padlockColour))
                Log(gh::Str("the padlock shows ", c.r, " ", c.g, " ", c.b));
            mem.padlockColour = c;
            mem.padlockColourKnown = true;
            // The doors it hangs on take no door key.
            for (Thing& d : mem.things)
                if (d.kind == ThingKind::Door && gh::Distance(CentreOf(*d.object.get()), t.lastPos) < 2.0f)
                    d.padlocked = true;
        } else if (t.padKey) {
            if (auto* r = go.GetComponentInChildren<gh::MeshRenderer>(true)) t.colour = r->drawnMaterial().color;
        }
    }

    void Hear(gh::Camera& cam)
    {
        if (gh::AudioSystem* a = gh::AudioSystem::Current())
            for (const gh::HeardCaption& c : a->heardCaptions()) {
                if (debugProbe) Log(gh::Str("hears ", c.text, " gain ", c.gain));
                if (c.text.find("camera") != std::string::npos) {
                    // Seen by a camera: the enemy comes running to this very spot.
                    mem.alarmAt = now;
                    mem.alarmPos = cam.transform().position() - gh::Vec3{0, 1.6f, 0};
                    Log("hears the camera's alarm");
                    continue;
                }
                if (!c.spatial || c.gain < std::max(kHearFootsteps, kCaptionAudible)) continue;
                if (c.text.find("footsteps") == std::string::npos) continue;
                mem.enemyHeardAt = now;
                mem.enemyHeardDir = cam.transform().TransformDirection(c.direction);
                float metres = kLoudAtOneMetre / std::max(c.gain, 0.01f);
                gh::Vec3 flat = gh::Vec3{mem.enemyHeardDir.x, 0, mem.enemyHeardDir.z}.normalized();
                mem.enemyHeardPos = cam.transform().position() + flat * metres;
                mem.enemyHeardPos.y = cam.transform().position().y - 1.6f;
            }
        AudioManager* music = AudioManager::Instance();
        mem.chased = music && music->isPlaying(sounds::ChasePlayer);
    }

    // ---- the enemy: run, hide, lure -----------------------------------------------------------

    // Where the enemy is thought to be: seen a moment ago, else heard; false when neither.
    bool EnemyEstimate(gh::Vec3& at, float within = 1.5f) const { return EnemyEstimate(at, within, within); }
    bool EnemyEstimate(gh::Vec3& at, float seenWithin, float heardWithin) const
    {
        if (now - mem.enemySeenAt < seenWithin) {
            at = mem.enemyPos;
            return true;
        }
        if (now - mem.enemyHeardAt < heardWithin) {
            at = mem.enemyHeardPos;
            return true;
        }
        return false;
    }

    void Threats(FirstPersonController& p)
    {
        gh::Vec3 me = p.transform().position();
        // Right by the last lock with its key in hand: finish rather than run.
        if (goal.kind == GoalKind::OpenPadlock && Horizontal(goal.where, me) < 3) return;
        // Back home any moment (the end of the shot's 20 seconds, a wake-up): not in view of it.
        if (HomeDanger() && !mem.chased && now - mem.enemySeenAt > 1 && goal.kind != GoalKind::Flee &&
            goal.kind != GoalKind::Shoot && InViewFromHome(me)) {
            if (FleeFrom(mem.enemyHome, me, 14, 1.0f, 4, "keeps out of view of his home: he is back there any moment"))
                return;
        }
        // Shot down: he sees and hears nothing until he wakes up.
        if (now < mem.enemyDownUntil) return;
        gh::Vec3 enemy;
        bool known = EnemyEstimate(enemy);
        float dist = known ? Horizontal(enemy, me) : 1e9f;
        bool seen = now - mem.enemySeenAt < 1.5f;
        int inHand = mem.held();
        if (inHand >= 0 && mem.things[size_t(inHand)].drink && goal.kind != GoalKind::Drink &&
            (mem.chased || (seen && dist < kHideWhenSeen))) {
            Start({GoalKind::Drink, inHand, -1, me, 0});
            return;
        }
        bool pistolInHand = inHand >= 0 && mem.things[size_t(inHand)].pistol;
        bool armed = pistolInHand && mem.ammo != 0;
        if (pistolInHand && mem.ammo == 0 && mem.reserve > 0 && now - lastReload > 3) {
            Press(KeyFor("Reload", gh::KeyCode::R));
            lastReload = now;
        }
        if (armed && goal.kind != GoalKind::Shoot) {
            // Coming for the bot, or about to see it: turn on him and shoot.
            gh::Vec3 toMe = gh::Vec3{me.x - enemy.x, 0, me.z - enemy.z}.normalized();
            float facing = toMe.x * mem.enemyFacing.x + toMe.z * mem.enemyFacing.z;
            bool fresh = EnemyEstimate(enemy, 4);
            bool coming = mem.chased ? (fresh ? Horizontal(enemy, me) < 12 : now - lastShootTry > 4)
                                     : seen && dist < 9 && facing > 0.3f;
            if (coming) {
                lastShootTry = now;
                Start({GoalKind::Shoot, -1, -1, enemy, 0});
                return;
            }
        }
        // Seen: a threat when he faces this way (he sees ahead of him only) or is very near;
        // heard: when his steps are close.
        bool near = false;
        if (seen) {
            gh::Vec3 toMe = gh::Vec3{me.x - mem.enemyPos.x, 0, me.z - mem.enemyPos.z}.normalized();
            float facing = toMe.x * mem.enemyFacing.x + toMe.z * mem.enemyFacing.z;
            near = dist < kHideWhenSeen * 0.5f || (dist < kHideWhenSeen && facing > -0.3f) || (dist < 14 && facing > 0.6f);
        } else if (known) {
            near = dist < kHideWhenHeard;
        }
        int held = mem.held();
        // He hears: a throw with him near would only call him here.
        bool lureFar = !mem.enemyHears || dist > kLureFrom;
        if (held >= 0 && IsSpare(mem, held) && now - lastLure > 15 && !mem.chased && known && lureFar &&
            goal.kind != GoalKind::Lure) {
            Start({GoalKind::Lure, held, -1, me, 0});
            return;
        }
        bool busy = goal.kind == GoalKind::Flee || goal.kind == GoalKind::Lure || goal.kind == GoalKind::Shoot ||
                    goal.kind == GoalKind::Drink;
        if (mem.chased && !busy) {
            // Behind the bot as it runs he is rarely in view: where he was last seen or heard.
            gh::Vec3 from = me;
            if (!EnemyEstimate(from, 6)) from = me;
            FleeFrom(from, me, 18, 0.25f, 5);
            return;
        }
        if (now - mem.alarmAt < 0.5f && !busy) {
            // He runs to where the camera saw the bot: out of sight of that spot, the sooner the better.
            FleeFrom(mem.alarmPos, me, 14, 1.0f, 6);
            return;
        }
        if (mem.noiseToFlee && !busy && !mem.chased) {
            // He runs to the noise the bot just made: out of sight of that spot before he is there,
            // once what is to be done right there is done (the can from the tray, the key off the blade).
            if (now - mem.noiseAt > 8) mem.noiseToFlee = false;
            else if (!FinishingAt(mem.noisePos)) {
                mem.noiseToFlee = false;
                FleeFrom(mem.noisePos, me, 14, 1.0f, 5, "leaves the place of its noise");
                return;
            }
        }
        if (near && !busy && goal.kind != GoalKind::Hide) {
            // Not chased (so not watched getting in) and a hiding place at hand: in there.
            if (int h = mem.chased ? -1 : NearHidingPlace(me, enemy); h >= 0) {
                gh::Vec3 x = hides[size_t(h)]->exitPosition();
                Start({GoalKind::Hide, -1, -1, x, Horizontal(x, me)});
                hideAt = h;
                return;
            }
            Goal g = AwayFrom(enemy, me, GoalKind::Hide, 12);
            if (g.kind != GoalKind::None) Start(g);
        }
    }

    // A flight from a spot (AwayFrom) for at least `seconds`; false when there is nowhere to go.
    bool FleeFrom(gh::Vec3 spot, gh::Vec3 me, float within, float perMetre, float seconds, const char* why = nullptr)
    {
        Goal g = AwayFrom(spot, me, GoalKind::Flee, within, perMetre);
        if (g.kind == GoalKind::None) return false;
        if (why) Log(why);
        fleeUntil = now + seconds;
        Start(g);
        return true;
    }

    // Something to take right by the spot: it goes first (started here when nothing else is).
    bool FinishingAt(gh::Vec3 spot)
    {
        auto takesHere = [&](const Goal& g) { return IsTake(g.kind) && Horizontal(g.where, spot) < 2.5f; };
        if (goal.kind != GoalKind::None) return takesHere(goal);
        if (step != Step::Done) return false;
        Goal g = PlanNext(mem, now, [this](gh::Vec3 pt, float r, float& m) { return Reach(pt, r, m); });
        if (!takesHere(g)) return false;
        Start(g);
        return true;
    }

    // How near a way comes to a point, in metres across the floor.
    static float Clearance(const gh::NavPath& route, gh::Vec3 p)
    {
        float clear = 1e9f;
        for (size_t k = 1; k < route.corners.size(); ++k) {
            gh::Vec3 a = route.corners[k - 1], b = route.corners[k];
            gh::Vec3 ab{b.x - a.x, 0, b.z - a.z};
            float len2 = ab.x * ab.x + ab.z * ab.z;
            float t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2, 0.0f, 1.0f) : 0;
            clear = std::min(clear, std::hypot(p.x - (a.x + ab.x * t), p.z - (a.z + ab.z * t)));
        }
        return clear;
    }

    // Doors the way passes through that are shut (or never seen open).
    int ShutDoorsOn(const gh::NavPath& route) const
    {
        int n = 0;
        for (const Thing& t : mem.things)
            if (t.kind == ThingKind::Door && !t.opened && !t.locked && t.object && Clearance(route, CentreOf(*t.object.get())) < 0.7f)
                ++n;
        return n;
    }

    // Whether a way crosses the field of view of the enemy seen lately, as he faced then: ahead of
    // him, within his sight's reach and breadth, and in a clear line from his eyes.
    bool CrossesHisView(const gh::NavPath& route) const
    {
        if (now - mem.enemySeenAt > kDangerSeen || now < mem.enemyDownUntil) return false;
        gh::Vec3 eyes = mem.enemyPos + gh::Vec3{0, 1.7f, 0};
        gh::Vec3 f = mem.enemyFacing;
        const gh::GameObject* him = Enemy::Instance ? &Enemy::Instance->gameObject() : nullptr;
        float walked = 0;
        for (size_t k = 1; k < route.corners.size(); ++k) {
            gh::Vec3 a = route.corners[k - 1], b = route.corners[k];
            float len = Horizontal(a, b);
            for (float u = 0; u < len; u += 1.0f) {
                walked += std::min(1.0f, len - u);
                if (walked < 1.5f) continue; // where the bot stands already
                gh::Vec3 p = a + (b - a) * (u / std::max(len, 1e-3f));
                gh::Vec3 d = p - mem.enemyPos;
                float ahead = d.x * f.x + d.z * f.z, aside = std::fabs(d.x * f.z - d.z * f.x);
                if (ahead < 0.2f || ahead > 12.0f || aside > 4.5f) continue;
                if (Clear(eyes, p + gh::Vec3{0, 1.0f, 0}, him)) return true;
            }
        }
        return false;
    }

    // Where the enemy was seen or heard lately, while he is on his feet, else his home while he
    // is due back there: a place to keep away from.
    bool Danger(gh::Vec3& at) const
    {
        if (now >= mem.enemyDownUntil && EnemyEstimate(at, kDangerSeen, kDangerHeard)) return true;
        if (!HomeDanger()) return false;
        at = mem.enemyHome;
        return true;
    }

    // Shot down and about to wake up at home, or sent home by a wake-up a moment ago.
    bool HomeDanger() const
    {
        if (!mem.homeKnown) return false;
        bool wakingUp = now >= mem.enemyDownUntil - 3 && now < mem.enemyDownUntil + 6;
        bool sentBack = now - mem.enemyBackAt < 6 && now >= mem.enemyDownUntil;
        return wakingUp || sentBack;
    }

    // In the field of view he has standing at home, facing the way he faces there, and in a clear line.
    bool InViewFromHome(gh::Vec3 me) const
    {
        gh::Vec3 d = me - mem.enemyHome;
        float ahead = d.x * mem.enemyHomeFacing.x + d.z * mem.enemyHomeFacing.z;
        float aside = std::fabs(d.x * mem.enemyHomeFacing.z - d.z * mem.enemyHomeFacing.x);
        if (ahead < -0.5f || ahead > 12.5f || aside > 4.3f) return false;
        FirstPersonController* p = Player();
        return Clear(mem.enemyHome + gh::Vec3{0, 1.7f, 0}, me, p ? &p->gameObject() : nullptr);
    }

    // A way that runs by where the enemy was lately, while the bot is not that near him already.
    bool RunsByHim(const gh::NavPath& route, gh::Vec3 me) const
    {
        gh::Vec3 at;
        if (!Danger(at) || Horizontal(me, at) <= kKeepAway) return false;
        return Clearance(route, at) < kKeepAway || CrossesHisView(route);
    }

    // A place out of the enemy's line of sight, as far from him as it can be had: the way there
    // gains on him from the first step and never passes by him.
    Goal AwayFrom(gh::Vec3 enemy, gh::Vec3 me, GoalKind kind, float within, float perMetre = 0.25f)
    {
        gh::Vec3 eyes = enemy + gh::Vec3{0, 1.6f, 0};
        const float fromMe = Horizontal(me, enemy);
        const bool unknown = fromMe < 0.01f; // running from nothing in particular: any cover will do
        gh::NavHit start;
        if (!mesh || !mesh->SamplePosition(me, 2.0f, start)) return {};
        Goal best;
        float bestScore = -1e9f;
        for (size_t i = 0; i < mem.lookouts.size(); ++i) {
            const Lookout& l = mem.lookouts[i];
            float straight = Horizontal(l.point, me);
            if (straight < 2.0f || straight > within) continue;
            float fromHim = Horizontal(l.point, enemy);
            if (!unknown && fromHim < fromMe + 1.0f) continue; // not away from him
            gh::NavPath route;
            if (WayTo(start.position, l.point, route, false) != gh::NavPathStatus::Complete || route.corners.empty()) continue;
            float metres = route.length();
            if (metres > within * 1.6f) continue;
            float clear = Clearance(route, enemy);
            if (!unknown && clear < std::min(fromMe, 3.0f) * 0.9f) continue;
            bool hidden = gh::Physics::Linecast(eyes, l.point + gh::Vec3{0, 1.2f, 0}, gh::Physics::DefaultRaycastLayers,
                                                gh::QueryTriggerInteraction::Ignore);
            // A shut door on the way costs the moments of opening it with him behind: a flight
            // keeps to open ways, a hiding place is worth the door less often.
            float doors = float(ShutDoorsOn(route)) * (kind == GoalKind::Flee ? 12.0f : 4.0f);
            float score = (hidden ? 10.0f : 0.0f) + (unknown ? 0.0f : fromHim + 0.5f * std::min(clear, 6.0f)) -
                          perMetre * metres - doors;
            if (score > bestScore) {
                bestScore = score;
                best = {kind, -1, int(i), l.point, metres};
            }
        }
        return best;
    }

    // ---- planning -----------------------------------------------------------------------------

    // The way from a point of the mesh to a point by `point`: near it, else (for a thing to reach
    // up to) from the floor under it when the mesh near it is an island of its own (the top of a
    // ceiling fan's blades).
    gh::NavPathStatus WayTo(gh::Vec3 from, gh::Vec3 point, gh::NavPath& route, bool reachUp) const
    {
        gh::NavHit to;
        gh::NavPathStatus s = gh::NavPathStatus::Invalid;
        route = {};
        if (mesh->SamplePosition(point, 2.5f, to)) {
            s = mesh->CalculatePath(from, to.position, route);
            if (s != gh::NavPathStatus::Complete && ViaStairLink(from, to.position, route)) s = gh::NavPathStatus::Complete;
        }
        if ((s == gh::NavPathStatus::Complete && !route.corners.empty()) || !reachUp) return s;
        gh::NavPath below;
        if (!mesh->SamplePosition(point - gh::Vec3{0, 2, 0}, 1.5f, to)) return s;
        gh::NavPathStatus b = mesh->CalculatePath(from, to.position, below);
        if (b == gh::NavPathStatus::Complete && !below.corners.empty()) {
            route = below;
            return b;
        }
        return s;
    }

    // A way between the floor and the stair through the link: up or down, whichever joins them.
    bool ViaStairLink(gh::Vec3 from, gh::Vec3 to, gh::NavPath& route) const
    {
        if (!stairLink.known) return false;
        for (bool upward : {true, false}) {
            gh::Vec3 a = upward ? stairLink.floor : stairLink.stair, b = upward ? stairLink.stair : stairLink.floor;
            gh::NavPath first, second;
            if (mesh->CalculatePath(from, a, first) != gh::NavPathStatus::Complete || first.corners.empty()) continue;
            if (mesh->CalculatePath(b, to, second) != gh::NavPathStatus::Complete || second.corners.empty()) continue;
            route = first;
            if (upward) route.corners.insert(route.corners.end(), stairLink.way.begin(), stairLink.way.end());
            else route.corners.insert(route.corners.end(), stairLink.way.rbegin(), stairLink.way.rend());
            route.corners.insert(route.corners.end(), second.corners.begin(), second.corners.end());
            route.status = gh::NavPathStatus::Complete;
            return true;
        }
        return false;
    }

    bool Reach(gh::Vec3 point, float reach, float& metres)
    {
        FirstPersonController* p = Player();
        if (!mesh || !p) return false;
        gh::NavHit from;
        if (!mesh->SamplePosition(p->transform().position(), 2.0f, from)) return false;
        gh::NavPath route;
        gh::NavPathStatus s = WayTo(from.position, point, route, reach >= 1.0f); // things within hands' reach
        if (s == gh::NavPathStatus::Invalid || route.corners.empty()) return false;
        if (s == gh::NavPathStatus::Partial && gh::Distance(route.corners.back(), point) > reach + 0.6f) return false;
        if (RunsByHim(route, p->transform().position())) return false; // not now
        metres = route.length();
        return true;
    }

    void Plan(FirstPersonController&)
    {
        Goal g = PlanNext(mem, now, [this](gh::Vec3 pt, float r, float& m) { return Reach(pt, r, m); });
        gh::Vec3 danger;
        if (g.kind == GoalKind::None && Danger(danger)) {
            // Everything left lies past him: wait and watch.
            step = Step::Wait;
            goal = {};
            stepAt = now;
            return;
        }
        if (g.kind == GoalKind::None) {
            // Everything seen and nothing found to do: things move, so look again.
            bool any = false;
            for (Lookout& l : mem.lookouts) {
                any = any || l.seen;
                l.seen = false;
                l.blockedUntil = -1;
            }
            for (Thing& t : mem.things) {
                t.gone = false;
                t.blockedUntil = -1;
                if (t.kind == ThingKind::Drawer) t.searched = false;
                // A door that stayed shut once without a key tried on it may only have been stuck.
                if (t.kind == ThingKind::Door && t.locked && t.keysTried.empty() && !t.padlocked) {
                    t.locked = false;
                    SyncDoor(t);
                }
            }
            if (any) Log("nothing left to do: looks round the house again");
            step = Step::LookAround;
            goal = {};
            stepAt = now;
            lookTurned = 0;
            return;
        }
        Start(g);
    }

    void Start(const Goal& g)
    {
        hideAt = -1;
        // Taking a thing with another in hand throws that one where the bot stands, and its
        // noise brings the enemy to the very place: throw it away first, here, well before.
        int held = mem.held();
        if (IsTake(g.kind) && held >= 0 && mem.things[size_t(held)].drink) {
            // A can in hand and something else to take: drink it now rather than drop it.
            pendingAfterLure = g;
            Start({GoalKind::Drink, held, -1, g.where, 0});
            return;
        }
        if (IsTake(g.kind) && held >= 0 && IsSpare(mem, held) &&
            g.cost > 4) {
            pendingAfterLure = g;
            Start({GoalKind::Lure, held, -1, g.where, 0});
            return;
        }
        goal = g;
        usedItem = held;
        codeTries = 0;
        step = g.kind == GoalKind::Lure || g.kind == GoalKind::Shoot || g.kind == GoalKind::Drink ? Step::Aim : Step::Walk;
        stepAt = now;
        presses = 0;
        stucks = 0;
        path = {};
        pathAt = -1000;
        progressAt = now;
        if (FirstPersonController* p = Player()) progressPos = p->transform().position();
        std::string about = g.thing >= 0 ? " (" + mem.things[size_t(g.thing)].name + ")" : "";
        Log(gh::Str(GoalName(g.kind), about, ", ", g.cost, " m away, at ", now, " s"));
    }

    void Fail(float blockFor)
    {
        if (goal.thing >= 0 && goal.kind != GoalKind::Lure) {
            Thing& t = mem.things[size_t(goal.thing)];
            if (++t.failures >= 2) {
                t.blockedUntil = now + blockFor;
                t.failures = 0;
            }
        }
        if (goal.lookout >= 0) {
            if (goal.kind == GoalKind::Explore) mem.lookouts[size_t(goal.lookout)].blockedUntil = now + blockFor;
        }
        Log(gh::Str("gives up: ", GoalName(goal.kind)));
        if (debugProbe) {
            FirstPersonController* p = Player();
            gh::Vec3 me = p ? p->transform().position() : gh::Vec3{};
            std::string c;
            for (const gh::Vec3& v : path.corners) c += gh::Str(" (", v.x, ",", v.y, ",", v.z, ")");
            Log(gh::Str("  at ", me.x, ",", me.y, ",", me.z, " to ", goal.where.x, ",", goal.where.y, ",", goal.where.z, " path", c, " corner ", corner));
        }
        step = Step::Done;
        goal = {};
    }

    // ---- acting -------------------------------------------------------------------------------

    void LearnLook(FirstPersonController& p, gh::Camera& cam)
    {
        float yaw = p.transform().eulerAngles().y;
        float pitch = gh::WrapAngle(cam.transform().localEulerAngles().x);
        if (haveLook) {
            // How far the view turned for what was sent: the player's sensitivity (and inversion).
            float dy = gh::DeltaAngle(lastYaw, yaw), dp = -gh::DeltaAngle(lastPitch, pitch);
            if (std::fabs(sentX) > 0.05f) {
                float g = dy / sentX;
                if (std::fabs(g) > 0.05f && std::fabs(g) < 60) gainX = 0.6f * gainX + 0.4f * g;
            }
            if (std::fabs(sentY) > 0.05f && std::fabs(pitch) < 75) {
                float g = dp / sentY;
                if (std::fabs(g) > 0.05f && std::fabs(g) < 60) gainY = 0.6f * gainY + 0.4f * g;
            }
        }
        lastYaw = yaw;
        lastPitch = pitch;
        haveLook = true;
    }

    // Turns the view towards a yaw and a pitch; the error left, in degrees.
    float LookToward(float yaw, float pitch)
    {
        float ey = gh::DeltaAngle(lastYaw, yaw);
        float ep = pitch - lastPitch;
        auto axis = [](float err, float gain) {
            float g = std::fabs(gain) < 0.05f ? 0.05f : gain;
            float turn = std::clamp(err * 0.45f, -10.0f, 10.0f); // at most 600 degrees a second
            return std::clamp(turn / g, -20.0f, 20.0f);
        };
        lookX = axis(ey, gainX);
        lookY = -axis(ep, gainY);
        return std::max(std::fabs(ey), std::fabs(ep));
    }

    float LookAt(gh::Camera& cam, gh::Vec3 target)
    {
        gh::Vec3 eye = cam.transform().position();
        return LookToward(YawTo(eye, target), std::clamp(PitchTo(eye, target), -85.0f, 85.0f));
    }

    bool CrosshairOn(const gh::GameObject* thing) const
    {
        CrosshairGUI* c = CrosshairGUI::Instance.get();
        return c && c->hitCollider && Related(&c->hitCollider->gameObject(), thing);
    }

    void Next(Step s)
    {
        if (debugProbe) Log(gh::Str("step ", int(s)));
        step = s;
        stepAt = now;
    }

    // On along the way from here, with a fresh path.
    void WalkAfresh(gh::Vec3 me)
    {
        path = {};
        pathAt = -1000;
        progressAt = now;
        progressPos = me;
        Next(Step::Walk);
    }

    void Act(FirstPersonController& p, gh::Camera& cam)
    {
        gh::Vec3 me = p.transform().position();
        gh::GameObject* target = goal.thing >= 0 ? mem.things[size_t(goal.thing)].object.get() : nullptr;
        float inStep = now - stepAt;
        switch (step) {
        case Step::Done: return;
        case Step::Walk: Walk(p, cam, target); return;
        case Step::Unstick:
            axisV = -1;
            axisH = unstickSide;
            if (inStep > 0.6f) WalkAfresh(me);
            return;
        case Step::OpenDoor: {
            game::Door* d = doorInWay.get();
            if (!d) {
                Next(Step::Walk);
                return;
            }
            float err = LookAt(cam, CentreOf(d->gameObject()));
            // Out of the leaf's swing first: it may open this way.
            gh::Vec3 hinge = d->transform().position();
            float leaf = 1.0f;
            if (auto* box = d->GetComponent<gh::BoxCollider>())
                leaf = std::max({box->size.x, box->size.z, 0.5f}) * std::max(d->transform().lossyScale().x, 0.1f);
            if (Horizontal(me, hinge) < leaf + p.GetComponent<gh::CharacterController>()->radius + 0.1f && inStep < 1.5f) {
                gh::Vec3 away = p.transform().InverseTransformDirection(gh::Vec3{me.x - hinge.x, 0, me.z - hinge.z}.normalized());
                axisH = std::clamp(away.x * 2, -1.0f, 1.0f);
                axisV = std::clamp(away.z * 2, -1.0f, 1.0f);
                return;
            }
            // Footsteps close behind the door: wait for them to pass before opening it.
            if (!mem.chased && now - mem.enemyHeardAt < 1.5f && now >= mem.enemyDownUntil &&
                                Horizontal(mem.enemyHeardPos, me) < kListenAtDoors && inStep < 20) {
                if (now - doorWaitLogged > 5) Log("listens at " + d->gameObject().name + ": footsteps behind it");
                doorWaitLogged = now;
                return;
            }
            if (CrosshairOn(&d->gameObject())) {
                Press(KeyFor("Interact", gh::KeyCode::F));
                Next(Step::DoorSettle);
            } else if (err < 3 && inStep > 2.0f) {
                axisV = 0.5f; // a step nearer
            }
            if (inStep > 4 && now - doorWaitLogged > 4) Next(Step::Walk);
            return;
        }
        case Step::DoorSettle: {
            if (inStep < 0.9f) return;
            game::Door* d = doorInWay.get();
            if (d && !d->getOpened()) {
                LearnLocked(*d);
                path = {};
                if (goal.kind == GoalKind::Explore || goal.kind == GoalKind::Flee || goal.kind == GoalKind::Hide) {
                    Fail(60);
                    return;
                }
                step = Step::Done; // the plan changes with what it found
                return;
            }
            for (Thing& t : mem.things)
                if (d && t.object.get() == &d->gameObject()) {
                    t.opened = true;
                    SyncDoor(t);
                }
            Next(Step::BackOff);
            return;
        }
        case Step::ShutDoor: {
            game::Door* d = doorInWay.get();
            if (!d || !d->getOpened() || inStep > 3) {
                for (Thing& t : mem.things)
                    if (d && t.object.get() == &d->gameObject()) {
                        t.opened = d->getOpened();
                        SyncDoor(t);
                    }
                if (inStep > 0.8f || !d) WalkAfresh(me);
                return;
            }
            LookAt(cam, CentreOf(d->gameObject()));
            if (CrosshairOn(&d->gameObject()) && inStep < 2) {
                Press(KeyFor("Interact", gh::KeyCode::F));
                stepAt = now - 2.2f; // then a moment for it to swing
            }
            return;
        }
        case Step::BackOff:
            if (inStep > 0.2f) {
                path = {};
                pathAt = -1000;
                Next(Step::Walk);
            }
            return;
        case Step::LookAround:
            lookX = 0;
            LookToward(lastYaw + 20, kWalkPitch);
            lookTurned += std::fabs(std::clamp(gainX * lookX, -20.0f, 20.0f));
            if (lookTurned >= 360 || inStep > 3) {
                if (goal.kind == GoalKind::Explore && goal.lookout >= 0) mem.lookouts[size_t(goal.lookout)].seen = true;
                step = Step::Done;
                goal = {};
            }
            return;
        case Step::Wait: {
            if (hideAt >= 0 && GetIn(p, cam, inStep)) return;
            // Hidden: watch the way he was, until he has been neither heard near nor seen for a while.
            gh::Vec3 enemy;
            if (EnemyEstimate(enemy, 1e9f)) LookAt(cam, enemy + gh::Vec3{0, 1.5f, 0});
            float last = std::max(mem.enemySeenAt, mem.enemyHeardAt);
            if ((now - last > 3 && inStep > 2) || inStep > 15) {
                step = Step::Done;
                goal = {};
            }
            return;
        }
        case Step::Aim: Aim(p, cam, target, inStep); return;
        case Step::Settle: Settle(p, cam, target, inStep); return;
        }
    }

    void LearnLocked(game::Door& d)
    {
        for (Thing& t : mem.things) {
            if (t.object.get() != &d.gameObject()) continue;
            if (!t.locked) Log("finds " + t.name + " locked");
            t.locked = true;
            SyncDoor(t);
        }
    }

    void Unlocked(Thing& door)
    {
        door.locked = false;
        SyncDoor(door);
    }

    // The corners of a box collider, as a box along the world's axes.
    static void WorldBox(const gh::BoxCollider& box, gh::Vec3& lo, gh::Vec3& hi)
    {
        const gh::Transform& tr = box.transform();
        lo = {1e9f, 1e9f, 1e9f};
        hi = {-1e9f, -1e9f, -1e9f};
        for (int i = 0; i < 8; ++i) {
            gh::Vec3 h = box.size * 0.5f;
            gh::Vec3 c = tr.TransformPoint(box.center + gh::Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
            lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
            hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
        }
    }

    // Where the cameras work (the difficulty says so), the stretch of floor each camera on its wall
    // looks down at is kept off: the way round does not call him.
    void KeepOffCameras()
    {
        SaveManager* s = SaveManager::Instance();
        if (!mesh || mesh->empty() || !s || !s->playerData || !s->playerData->cameraWillWork) return;
        int n = 0;
        for (gh::GameObject* go : engine.objects())
            if (go->GetComponent<game::CCTV_Trigger>() && !go->destroyRequested())
                if (auto* box = go->GetComponent<gh::BoxCollider>()) {
                    gh::Vec3 lo, hi;
                    WorldBox(*box, lo, hi);
                    mesh->AddBoxObstacle(lo, hi);
                    ++n;
                }
        if (n == 0) return;
        mesh->UpdateObstacles();
        Log(gh::Str("keeps its ways out of the view of ", n, " security camera", n == 1 ? "" : "s"));
    }

    // The bot's mesh keeps off a door that is locked (shut in its frame) or open (its leaf
    // swung into the room); a door shut but not locked is walked through by opening it.
    void SyncDoor(Thing& t)
    {
        gh::GameObject* go = t.object.get();
        auto* box = go ? go->GetComponent<gh::BoxCollider>() : nullptr;
        if (!mesh || !box || gh::Tween::IsTweening(go)) return;
        bool block = t.locked || t.opened;
        gh::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        if (block) WorldBox(*box, lo, hi);
        // The carve marks only the box itself: widen it by the capsule's radius.
        gh::Vec3 pad{mesh->settings().agentRadius + 0.05f, 0, mesh->settings().agentRadius + 0.05f};
        if (block) {
            lo = lo - pad;
            hi = hi + pad;
        }
        bool same = t.obstacle && block && gh::Distance(lo, t.obstacleMin) < 0.05f && gh::Distance(hi, t.obstacleMax) < 0.05f;
        if (same || (!t.obstacle && !block)) return;
        if (t.obstacle) mesh->RemoveObstacle(t.obstacle);
        t.obstacle = block ? mesh->AddBoxObstacle(lo, hi) : 0;
        t.obstacleMin = lo;
        t.obstacleMax = hi;
        if (debugProbe) Log(gh::Str("door ", t.name, block ? " blocks " : " clear ", lo.x, " ", lo.y, " ", lo.z, " .. ", hi.x, " ", hi.y, " ", hi.z, " ref ", t.obstacle));
        mesh->UpdateObstacles();
        path = {};
    }

    void Walk(FirstPersonController& p, gh::Camera& cam, gh::GameObject* target)
    {
        gh::Vec3 me = p.transform().position();
        gh::Vec3 eye = cam.transform().position();
        gh::Vec3 dest = goal.where;
        if (target && goal.kind != GoalKind::Flee) dest = mem.things[size_t(goal.thing)].lastPos;
        // There?
        bool thingGoal = target != nullptr;
        if (thingGoal) {
            if (goal.kind == GoalKind::CheckPadlock && mem.padlockColourKnown) {
                step = Step::Done; // seen on the way
                goal = {};
                return;
            }
            float reachOk = goal.kind == GoalKind::UnlockDoor || goal.kind == GoalKind::OpenPadlock ? 1.3f : 1.0f;
            if (Horizontal(me, dest) < reachOk && gh::Distance(eye, dest) < 1.65f) {
                Next(Step::Aim);
                return;
            }
        } else if (Horizontal(me, dest) < 0.6f && std::fabs(me.y - dest.y) < 2.2f) {
            if (goal.kind == GoalKind::Explore) {
                lookTurned = 0;
                Next(Step::LookAround);
            } else if (goal.kind == GoalKind::Hide) {
                Next(Step::Wait);
            } else {
                step = Step::Done;
                goal = {};
            }
            return;
        }
        if ((goal.kind == GoalKind::Flee && now > fleeUntil && !mem.chased) ||
            (goal.kind == GoalKind::Hide && now - std::max(mem.enemySeenAt, mem.enemyHeardAt) > 4)) {
            step = Step::Done;
            goal = {};
            return;
        }
        // The way there, fresh every so often (doors open, the mesh changes).
        if ((now - pathAt > kReplanInterval && !OnStairLink(me)) || path.corners.empty()) {
            pathAt = now;
            gh::NavHit from;
            path = {};
            if (mesh && mesh->SamplePosition(me, 2.0f, from)) WayTo(from.position, dest, path, thingGoal);
            if (path.corners.empty()) {
                Fail(30);
                return;
            }
            if (goal.kind != GoalKind::Flee && goal.kind != GoalKind::Hide && RunsByHim(path, me)) {
                Log(gh::Str(GoalName(goal.kind), " waits: the way runs by the enemy"));
                step = Step::Done;
                goal = {};
                return;
            }
            corner = 0; // where the mesh starts: right here, or the way back onto it
        }
        // The next corner not yet reached.
        while (corner + 1 < path.corners.size() && Horizontal(path.corners[corner], me) <= 0.35f) ++corner;
        gh::Vec3 cornerAt = path.corners[std::min(corner, path.corners.size() - 1)];
        if (Horizontal(cornerAt, me) <= 0.35f) {
            // The end of a partial way: as near as it gets.
            if (thingGoal) Next(Step::Aim);
            else Fail(30);
            return;
        }
        float yaw = YawTo(me, cornerAt);
        float err = std::fabs(gh::DeltaAngle(lastYaw, yaw));
        LookToward(yaw, kWalkPitch);
        axisV = err < 30 ? 1.0f : err < 70 ? 0.35f : 0.0f;
        // A closed door ahead: open it.
        gh::Vec3 ahead = gh::Vec3{cornerAt.x - me.x, 0, cornerAt.z - me.z}.normalized();
        gh::RaycastHit hit;
        if (gh::Physics::Linecast(eye, eye + ahead * 1.3f + gh::Vec3{0, -0.4f, 0}, hit, gh::Physics::DefaultRaycastLayers,
                                  gh::QueryTriggerInteraction::Ignore) &&
            hit.collider) {
            game::Door* d = hit.collider->gameObject().GetComponentInParent<game::Door>();
            if (d && d->getOpened()) {
                // A leaf swung open across the way (someone else opened it): the mesh keeps off it.
                for (Thing& t : mem.things)
                    if (t.object.get() == &d->gameObject() && !t.opened) {
                        t.opened = true;
                        SyncDoor(t);
                    }
            }
            if (d && !d->getOpened() && !(target && &d->gameObject() == target)) {
                Log("opens " + d->gameObject().name + " in the way");
                doorInWay = d;
                Next(Step::OpenDoor);
                return;
            }
        }
        // Stuck on something: step back and aside, then on.
        if (now - progressAt > 1.5f) {
            if (Horizontal(me, progressPos) < 0.25f && axisV > 0) {
                // Held off by a ledge or a low ceiling with the thing within the hands' reach
                // (a key rolled under the attic's edge): reach for it from here.
                if (thingGoal && gh::Distance(eye, dest) < kHandsReach) {
                    Next(Step::Aim);
                    return;
                }
                // Wedged by a door's leaf that swung open into the bot (someone else opened it):
                // swing it shut again to get free.
                if (stucks >= 1)
                    for (Thing& t : mem.things) {
                        auto* d = t.kind == ThingKind::Door && t.object ? t.object->GetComponent<game::Door>() : nullptr;
                        if (d && d->getOpened() && !gh::Tween::IsTweening(t.object.get()) &&
                            Horizontal(CentreOf(*t.object.get()), me) < 1.6f) {
                            Log("is wedged by " + t.name + ": swings it shut");
                            doorInWay = d;
                            ++stucks;
                            Next(Step::ShutDoor);
                            return;
                        }
                    }
                if (++stucks >= 5) {
                    Fail(30);
                    return;
                }
                unstickSide = -unstickSide;
                if (debugProbe) Log(gh::Str("  stuck at ", me.x, ",", me.y, ",", me.z, " on the way to ", dest.x, ",", dest.y, ",", dest.z));
                Next(Step::Unstick);
            }
            progressAt = now;
            progressPos = me;
        }
    }

    void Aim(FirstPersonController& p, gh::Camera& cam, gh::GameObject* target, float inStep)
    {
        if (goal.kind == GoalKind::Lure) {
            // Throw it the other way from where the bot is headed, high and far.
            gh::Vec3 me = p.transform().position();
            // Away from where it is going; with the enemy near, away from him too.
            float away = Horizontal(goal.where, me) > 1 ? YawTo(goal.where, me) : lastYaw + 180;
            if (gh::Vec3 enemy; EnemyEstimate(enemy) && Horizontal(goal.where, me) <= 1) {
                // Off to one side of him, the side with more room: he turns aside to it.
                float base = YawTo(me, enemy), best = 0;
                for (float side : {-90.0f, 90.0f}) {
                    float yaw = (base + side) * gh::kDeg2Rad;
                    gh::Vec3 dir{std::sin(yaw), 0, std::cos(yaw)};
                    gh::RaycastHit hit;
                    float room = gh::Physics::Raycast(cam.transform().position(), dir, 20, hit) ? hit.distance : 20;
                    if (room > best) {
                        best = room;
                        away = base + side;
                    }
                }
            }
            float err = LookToward(away, -20);
            if (err < 4 || inStep > 1.5f) {
                Press(KeyFor("Grab", gh::KeyCode::G));
                ++cur.itemsUsed;
                lastLure = now;
                Log("throws " + mem.things[size_t(goal.thing)].name + " to lure the enemy");
                mem.things[size_t(goal.thing)].held = false;
                Next(Step::Settle);
            }
            return;
        }
        if (goal.kind == GoalKind::Shoot) {
            AimShot(cam, inStep);
            return;
        }
        if (goal.kind == GoalKind::Drink) {
            // Pointing at nothing usable (up at the ceiling), the use key drinks.
            float err = LookToward(lastYaw, -70);
            CrosshairGUI* c = CrosshairGUI::Instance.get();
            if (err < 6 && c && !c->hitCollider) {
                Press(KeyFor("Interact", gh::KeyCode::F));
                Next(Step::Settle);
            } else if (inStep > 2) {
                step = Step::Done;
                goal = {};
            }
            return;
        }
        if (!target) {
            step = Step::Done;
            return;
        }
        if (goal.kind == GoalKind::TypeCode) {
            AimDigit(cam, *target, inStep);
            return;
        }
        LookAt(cam, CentreOf(*target));
        if (goal.kind == GoalKind::CheckPadlock) {
            // Only a look: what colour does it show now?
            if (mem.padlockColourKnown || inStep > 2) {
                step = Step::Done;
                goal = {};
            }
            return;
        }
        if (CrosshairOn(target)) {
            Press(KeyFor("Interact", gh::KeyCode::F));
            ++presses;
            Log("presses on " + target->name);
            Next(Step::Settle);
            return;
        }
        if (inStep > 0.8f) axisV = 0.4f; // edge nearer
        if (debugProbe && inStep > 2.4f) {
            CrosshairGUI* c = CrosshairGUI::Instance.get();
            gh::RaycastHit hit;
            const gh::Transform& e = cam.transform();
            bool any = gh::Physics::Raycast(e.position(), e.forward(), 5, hit);
            Log(gh::Str("  aims at ", target->name, " from ", gh::Distance(e.position(), CentreOf(*target)), " m: crosshair on ",
                        c && c->hitCollider ? c->hitCollider->gameObject().name : "nothing", ", ray hits ",
                        any && hit.collider ? hit.collider->gameObject().name : "nothing", " at ", any ? hit.distance : 0.0f));
        }
        if (inStep > 2.5f) Fail(30);
    }

    // The pistol on the enemy: towards where he was heard or seen, and once he is in view, on
    // his chest, and fire.
    void AimShot(gh::Camera& cam, float inStep)
    {
        gh::Vec3 at;
        if (inStep > 3 || now < mem.enemyDownUntil) {
            step = Step::Done;
            goal = {};
            return;
        }
        if (!EnemyEstimate(at, 4)) {
            // Chased by someone not in view: he is behind.
            if (inStep < 0.05f) turnBackYaw = lastYaw + 180;
            LookToward(turnBackYaw, 0);
            return;
        }
        float err = LookAt(cam, at + gh::Vec3{0, 1.3f, 0});
        // The crosshair on him: the shot goes where the view points.
        gh::RaycastHit hit;
        const gh::Transform& eye = cam.transform();
        bool onHim = gh::Physics::Raycast(eye.position(), eye.forward(), 30, hit) && hit.collider && Enemy::Instance &&
                     hit.collider->transform().IsChildOf(&Enemy::Instance->transform());
        if (mem.enemySeen && err < 4 && onHim) {
            Press(KeyFor("Fire", gh::KeyCode::Mouse0));
            ++cur.itemsUsed;
            Log(gh::Str("shoots at the enemy ", Horizontal(at, cam.transform().position()), " m away"));
            Next(Step::Settle);
        }
    }

    // The next digit of the code: the crosshair on its button, then a press.
    void AimDigit(gh::Camera& cam, gh::GameObject& pad, float inStep)
    {
        if (presses >= int(mem.code.size())) {
            Next(Step::Settle);
            return;
        }
        gh::GameObject* button = PartNamed(pad.transform(), std::string(1, mem.code[size_t(presses)]));
        if (!button) {
            Fail(60);
            return;
        }
        float err = LookAt(cam, CentreOf(*button));
        if (err < 1.5f && CrosshairOn(button)) {
            Press(KeyFor("Interact", gh::KeyCode::F));
            ++presses;
            Next(Step::Settle);
            return;
        }
        if (inStep > 1.5f) axisV = 0.3f; // edge nearer
        if (inStep > 4) Fail(30);
    }

    // An item used up where it was meant for (mounted, jammed in, paid in, drunk): out of the
    // hand and out of the house for good.
    void UsedUp(int thing, const char* line)
    {
        if (thing >= 0) {
            mem.things[size_t(thing)].held = false;
            mem.things[size_t(thing)].gone = true;
        }
        ++cur.itemsUsed;
        Log(line);
    }

    // A press that did not take: aim and press again, three times at most, then leave the goal
    // blocked for a while.
    void PressAgainOrGiveUp(float blockFor = 20)
    {
        if (presses < 3) Next(Step::Aim);
        else Fail(blockFor);
    }

    // A throw or a drink done: on with what it was for.
    void GoOnAfterward()
    {
        step = Step::Done;
        goal = {};
        if (pendingAfterLure.kind == GoalKind::None) return;
        Goal next = pendingAfterLure;
        pendingAfterLure = {};
        Start(next);
    }

    void Settle(FirstPersonController&, gh::Camera& cam, gh::GameObject* target, float inStep)
    {
        if (target && goal.kind != GoalKind::TypeCode) LookAt(cam, CentreOf(*target));
        Thing* t = goal.thing >= 0 ? &mem.things[size_t(goal.thing)] : nullptr;
        switch (goal.kind) {
        case GoalKind::TypeCode: {
            if (presses < int(mem.code.size())) {
                if (inStep > 0.25f) Next(Step::Aim);
                return;
            }
            if (inStep < 0.5f) return;
            auto* pad = target ? target->GetComponent<game::KeyPad>() : nullptr;
            gh::TextMesh* display = pad ? pad->displayText.get() : nullptr;
            if (display && CodeIn(display->text) == mem.code) {
                if (!mem.keypadOpen) Log("the keypad takes the code: the cage rises");
                mem.keypadOpen = true;
                // The cage rises out of the way: a look into where it stood, at what it held.
                if (gh::GameObject* cage = pad->jail.get(); cage && inStep > 1.5f) {
                    gh::Vec3 in = CentreOf(*cage);
                    in.y = CentreOf(*target).y - 0.3f;
                    LookAt(cam, in);
                }
                if (inStep < 3.5f) return;
                ++cur.itemsUsed;
                step = Step::Done;
                goal = {};
            } else if (++codeTries < 3) {
                presses = 0; // a digit missed: the display cleared, from the first one again
                Next(Step::Aim);
            } else {
                Fail(20);
            }
            return;
        }
        case GoalKind::MountHandle:
        case GoalKind::JamFan: {
            if (inStep < 0.6f) return;
            gh::GameObject* item = usedItem >= 0 ? mem.things[size_t(usedItem)].object.get() : nullptr;
            if (!item || item->destroyRequested()) {
                // It left the hand for its place: the handle on the panel, the rod in the blades.
                if (goal.kind == GoalKind::MountHandle) mem.panelOn = true;
                else {
                    mem.fanJammed = true;
                    MadeNoise(target ? CentreOf(*target) : gh::Vec3{}); // the bang brings him
                }
                UsedUp(usedItem, goal.kind == GoalKind::MountHandle ? "mounts the handle: the shocks are off" : "jams the fan");
                step = Step::Done;
                goal = {};
            } else {
                PressAgainOrGiveUp();
            }
            return;
        }
        case GoalKind::CheckPadlock:
            step = Step::Done;
            goal = {};
            return;
        case GoalKind::Drink: {
            if (inStep < 0.4f) return;
            gh::GameObject* can = t ? t->object.get() : nullptr;
            if (!can || can->destroyRequested()) UsedUp(goal.thing, "drinks the can: a run for a while");
            GoOnAfterward();
            return;
        }
        case GoalKind::BuyDrink: {
            if (inStep < 1.0f) return;
            gh::GameObject* coin = usedItem >= 0 ? mem.things[size_t(usedItem)].object.get() : nullptr;
            if (!coin || coin->destroyRequested()) {
                UsedUp(usedItem, "buys a drink: a can drops into the tray");
                if (target) MadeNoise(CentreOf(*target)); // and its clatter brings him
                AddNewItems();
                step = Step::Done;
                goal = {};
            } else {
                PressAgainOrGiveUp();
            }
            return;
        }
        case GoalKind::Shoot: {
            if (inStep < 0.6f) return;
            // Down: the screen says for how long.
            FadingText* f = FadingText::Instance.get();
            gh::Text* message = f ? f->GetComponentInChildren<gh::Text>(true) : nullptr;
            gh::CanvasGroup* shown = f ? f->GetComponentInChildren<gh::CanvasGroup>(true) : nullptr;
            // It reads the words in the language the game is shown in.
            if (message && message->text == gh::Strings::Get("msg.enemy_wakes") && (!shown || shown->alpha > 0.05f)) {
                mem.enemyDownUntil = now + 19;
                fleeUntil = -1;
                Log("puts the enemy down");
            }
            step = Step::Done;
            goal = {};
            return;
        }
        case GoalKind::Lure:
            if (inStep > 0.3f) GoOnAfterward();
            return;
        case GoalKind::SearchDrawer:
            if (inStep < 1.0f) return; // slid out; what lies inside comes into view
            if (auto* d = target ? target->GetComponent<game::Drawer>() : nullptr; d && !d->open) {
                PressAgainOrGiveUp(60); // closed it instead: once more
                return;
            }
            t->searched = true;
            step = Step::Done;
            goal = {};
            return;
        case GoalKind::FetchPadKey:
        case GoalKind::FetchDoorKey:
        case GoalKind::TakeNote:
        case GoalKind::TakeHandle:
        case GoalKind::TakeRod:
        case GoalKind::TakePistol:
        case GoalKind::TakeDrink:
        case GoalKind::TakeCoin:
            if (inStep < 0.3f) return;
            if (auto* g = target ? target->GetComponent<game::GrabObject>() : nullptr; g && g->hasObj) {
                for (Thing& o : mem.things) o.held = false;
                t->held = true;
                Log("takes " + t->name);
                if (t->note) ReadNote(*target);
                step = Step::Done;
                goal = {};
            } else {
                Fail(20);
            }
            return;
        case GoalKind::UnlockDoor: {
            if (inStep < 0.9f) return;
            auto* d = target ? target->GetComponent<game::Door>() : nullptr;
            int held = mem.held();
            if (d && d->getOpened()) {
                Log("unlocks " + t->name);
                Unlocked(*t);
                if (held >= 0) mem.things[size_t(held)].worked = true;
                ++cur.itemsUsed;
                step = Step::Done;
                goal = {};
            } else if (presses < 2) {
                Next(Step::Aim); // unlocked but still shut: once more opens it
            } else {
                if (held >= 0) t->keysTried.push_back(held);
                step = Step::Done;
                goal = {};
            }
            return;
        }
        case GoalKind::OpenPadlock:
            if (inStep < 0.5f) return;
            PressAgainOrGiveUp(10);
            return;
        default: step = Step::Done; goal = {}; return;
        }
    }
};

EscapeBot::EscapeBot(gh::Engine& engine, BotOptions options) : m(std::make_unique<Impl>(engine, std::move(options))) {}
EscapeBot::~EscapeBot() = default;
void EscapeBot::OnFrameBegin() { m->Frame(); }
const std::vector<BotResult>& EscapeBot::results() const { return m->results; }
bool EscapeBot::finished() const { return m->finished; }

EscapeBot* InstallEscapeBot(gh::Engine& engine, BotOptions options)
{
    if (auto* existing = engine.GetSystem<EscapeBot>()) return existing;
    return engine.AddSystem(std::make_unique<EscapeBot>(engine, std::move(options)), EscapeBot::kOrder);
}

} // namespace game::bot
