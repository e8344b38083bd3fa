// The frame loop, object ownership and the component lifecycle.
#include "Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <unordered_set>

#include "Log.h"

namespace gh {

namespace {
// The one live engine. The constructor sets it and the destructor clears it as its last step, so
// component callbacks and system destructors that run during teardown can still reach the engine
// through Get and Current.
Engine* g_current = nullptr;
}

Engine::Engine()
{
    assert(!g_current && "only one engine may exist at a time");
    g_current = this;
    // The persistent scene is held apart from m_scenes, so UnloadScenes and DropScenesExcept can
    // clear that list without freeing it. It takes handle 1, and the first scene made by
    // CreateScene gets 2.
    m_persistent = std::make_unique<SceneInfo>();
    m_persistent->handle = m_nextSceneHandle++;
    m_persistent->name = "DontDestroyOnLoad";
    m_persistent->persistent = true;
}

Engine::~Engine()
{
    // Objects are destroyed while the systems still exist. If Shutdown was already called by hand,
    // this second call returns at once.
    Shutdown();
    // Systems go last, from the highest order down: components unregister from them while being
    // destroyed. A system that is gone (or going) is no longer found by GetSystem.
    while (!m_systems.empty()) {
        EngineSystem* going = m_systems.back().system.get();
        for (EngineSystem*& found : m_systemsBySlot)
            if (found == going) found = nullptr;
        m_systems.pop_back();
    }
    g_current = nullptr;
}

Engine& Engine::Get()
{
    assert(g_current && "no engine exists");
    return *g_current;
}

Engine* Engine::Current() { return g_current; }

uint64_t CurrentFrameStamp() { return g_current ? g_current->time().frameCount : 0; }
uint64_t CurrentFixedStamp() { return g_current ? g_current->time().fixedStepCount : 0; }
// Inside a physics step this reads the physics clock, otherwise the frame clock. From zero, with a
// step of 0.02 and a frame of 0.05, time is already 0.05 when the steps run, while callers inside
// them see 0.02 and then 0.04.
double CurrentGameTime()
{
    if (!g_current) return 0;
    const TimeState& t = g_current->time();
    return t.inFixedStep ? t.fixedTime : t.time;
}
double CurrentRealTime() { return g_current ? g_current->time().realtime : 0; }

// ---- objects ---------------------------------------------------------------

GameObject* Engine::CreateGameObject(std::string name, SceneInfo* scene)
{
    // An object made without a scene joins the active one. If there is none, an "Untitled" scene
    // with build index -1 is created to hold it.
    if (!scene) {
        if (!m_activeScene) m_activeScene = CreateScene("Untitled", "", -1);
        scene = m_activeScene;
    }
    auto go = std::make_unique<GameObject>(std::move(name));
    go->m_engine = this;
    go->m_scene = scene;
    GameObject* raw = go.get();
    m_owned.push_back(std::move(go));
    m_objects.push_back(raw);
    ++m_structureVersion;
    return raw;
}

// Only marks the object, its components and its whole subtree; the memory stays valid until
// sweep() runs. The walk uses its own stack rather than recursion, so a deep hierarchy cannot
// exhaust the call stack. Null and repeated requests are ignored.
void Engine::Destroy(GameObject* go)
{
    if (!go || go->m_destroyRequested) return;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->m_destroyRequested = true;
        for (auto& c : g->m_components) c->m_destroyRequested = true;
        for (Transform* t : g->transform().children()) stack.push_back(&t->gameObject());
    }
    m_pendingDestroy = true;
}

void Engine::Destroy(Component* c)
{
    if (!c || c->m_destroyRequested) return;
    c->m_destroyRequested = true;
    m_pendingDestroy = true;
}

void Engine::DontDestroyOnLoad(GameObject* go)
{
    if (!go) return;
    // Only the root changes scene. That is enough to keep the whole hierarchy, because
    // UnloadScenes picks what to destroy by looking at roots alone.
    GameObject* root = &go->transform().root()->gameObject();
    root->m_scene = m_persistent.get();
}

GameObject* Engine::FindWithTag(const std::string& tag) const
{
    // m_objects keeps creation order, so the oldest active match wins. Objects marked for
    // destruction are hidden from lookups at once, though they live until the sweep.
    for (GameObject* go : m_objects)
        if (!go->destroyRequested() && go->tag == tag && go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const
{
    std::vector<GameObject*> out;
    for (GameObject* go : m_objects)
        if (!go->destroyRequested() && go->tag == tag && go->activeInHierarchy()) out.push_back(go);
    return out;
}

GameObject* Engine::Find(const std::string& name) const
{
    for (GameObject* go : m_objects)
        if (!go->destroyRequested() && go->name == name && go->activeInHierarchy()) return go;
    return nullptr;
}

// ---- scenes ----------------------------------------------------------------

SceneInfo* Engine::CreateScene(const std::string& name, const std::string& path, int buildIndex)
{
    auto s = std::make_unique<SceneInfo>();
    s->handle = m_nextSceneHandle++;
    s->name = name;
    s->path = path;
    s->buildIndex = buildIndex;
    SceneInfo* raw = s.get();
    m_scenes.push_back(std::move(s));
    if (!m_activeScene) m_activeScene = raw;
    return raw;
}

void Engine::UnloadScenes()
{
    // Destroy only marks, so m_objects does not change while it is walked here. Children are
    // skipped because they go with their root.
    for (GameObject* go : m_objects) {
        if (go->transform().parent()) continue;
        if (go->m_scene && !go->m_scene->persistent) Destroy(go);
    }
    // Sweeps without looking at m_inPass, unlike FlushDestroyed, so call UnloadScenes outside the
    // frame's moments, for example from an end-of-frame action. The scene records are dropped only
    // afterwards, since objects point to them.
    sweep();
    m_scenes.clear();
    m_activeScene = nullptr;
}

void Engine::DropScenesExcept(SceneInfo* keep)
{
    // Passing null keeps nothing: every record in m_scenes goes and no scene is active.
    m_scenes.erase(std::remove_if(m_scenes.begin(), m_scenes.end(),
                                  [&](const std::unique_ptr<SceneInfo>& s) { return s.get() != keep; }),
                   m_scenes.end());
    m_activeScene = keep;
}

// ---- systems ---------------------------------------------------------------

namespace engine_detail {
int NextTypeSlot()
{
    // Atomic because two types may ask for their first slot on different threads at the same time;
    // each must still get its own number.
    static std::atomic<int> next{0};
    return next++;
}
} // namespace engine_detail

void Engine::addSystem(std::unique_ptr<EngineSystem> s, int order, size_t typeSlot)
{
    // Slot numbers are shared with the types used by state<T>(), so the array can have gaps; those
    // stay null and GetSystem returns null for them.
    if (typeSlot >= m_systemsBySlot.size()) m_systemsBySlot.resize(typeSlot + 1, nullptr);
    m_systemsBySlot[typeSlot] = s.get();
    // upper_bound places a new system after those of equal order, so ties run in the order they
    // were added. Adding order 10 to a list of 10 and 20 gives 10, the new 10, then 20.
    auto at = std::upper_bound(m_systems.begin(), m_systems.end(), order,
                               [](int o, const SystemEntry& e) { return o < e.order; });
    m_systems.insert(at, SystemEntry{order, std::move(s)});
}

// ---- component lifecycle -----------------------------------------------------

void Engine::BeginBatch() { ++m_batchDepth; }

void Engine::EndBatch()
{
    assert(m_batchDepth > 0 && "EndBatch without BeginBatch");
    // Batches nest, and only the outermost close wakes anything: at depth 2 the first EndBatch
    // leaves 1 and returns.
    if (--m_batchDepth > 0) return;
    std::vector<Component*> pending;
    // The list is taken over before any Awake runs. Components added by those Awakes find the
    // depth at 0 and are woken directly by onComponentAdded, so this loop's vector never grows
    // under it.
    pending.swap(m_pendingAwake);
    for (Component* c : pending) {
        // An earlier Awake in this loop may have activated this component's object, in which case
        // refreshActive already woke it.
        if (c->m_destroyRequested || c->m_awoken) continue;
        if (!c->gameObject().activeInHierarchy()) continue; // wakes when first activated
        // Set before the call, so an Awake that switches its object off and on does not run a
        // second time.
        c->m_awoken = true;
        if (c->m_moments->awake) c->m_moments->awake(c);
        refreshComponent(c);
    }
}

void Engine::onComponentAdded(Component* c)
{
    if (m_batchDepth > 0) {
        m_pendingAwake.push_back(c);
        return;
    }
    // On an inactive object the component stays asleep until refreshActive finds the object
    // active.
    if (!c->gameObject().activeInHierarchy()) return;
    c->m_awoken = true;
    if (c->m_moments->awake) c->m_moments->awake(c);
    refreshComponent(c);
}

// Brings one component in line with its current switches. It compares what the component should be
// with m_live and acts only on a difference, so calling it again without a change fires no
// callback.
void Engine::refreshComponent(Component* c)
{
    ++m_structureVersion;
    bool want = !c->m_destroyRequested && c->m_awoken && c->m_enabled && c->gameObject().activeInHierarchy();
    if (want && !c->m_live) {
        // m_live changes before the callback runs. If OnEnable calls setEnabled(false), the nested
        // call sees a live component and takes the disabling branch correctly.
        c->m_live = true;
        // A component switched off and on again before the lists are compacted is still in them.
        // Without this check it would be added twice and get two Updates a frame.
        if (!c->m_listed) {
            const ComponentMoments& m = *c->m_moments;
            if (m.fixedUpdate) m_fixedUpdate.push_back(c);
            if (m.update) m_update.push_back(c);
            if (m.lateUpdate) m_lateUpdate.push_back(c);
            if (m.onGUI) m_onGUI.push_back(c);
            c->m_listed = true;
        }
        // Start runs once in a component's life, and m_startQueued stops repeated toggling from
        // queueing it twice.
        if (!c->m_started && !c->m_startQueued) {
            c->m_startQueued = true;
            m_startQueue.push_back(c);
        }
        if (c->m_moments->onEnable) c->m_moments->onEnable(c);
    } else if (!want && c->m_live) {
        c->m_live = false;
        // The lists may be in the middle of a runMoment walk, so nothing is removed here.
        // runMoment skips the component by its m_live flag until compactLists drops it.
        m_listsDirty = true;
        if (c->m_moments->onDisable) c->m_moments->onDisable(c);
    }
}

// Applies an activity change to an object and everything below it. The object's own components are
// handled before its children, so a parent's Awake and OnEnable come before those of its
// descendants.
void Engine::refreshActive(GameObject* go)
{
    ++m_structureVersion;
    bool active = go->activeInHierarchy();
    // Copy: Awake or OnEnable may add components or children.
    std::vector<Component*> comps;
    for (auto& c : go->m_components) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->m_destroyRequested) continue;
        if (active && !c->m_awoken) {
            if (m_batchDepth > 0) continue; // the batch wakes it
            c->m_awoken = true;
            if (c->m_moments->awake) c->m_moments->awake(c);
        }
        refreshComponent(c);
        // Deactivating the object ends its components' routines; switching off a single component
        // through setEnabled does not pass here and leaves them running.
        if (!active) m_routines.StopAll(c);
    }
    // Copied because callbacks in the subtree may reparent objects and change the original list.
    std::vector<Transform*> children = go->transform().children();
    for (Transform* t : children) refreshActive(&t->gameObject());
}

void Engine::runStarts()
{
    // The size is read again on each turn, so components queued by a Start get their own Start in
    // this same call. Indexing is needed because the vector may reallocate as it grows.
    for (size_t i = 0; i < m_startQueue.size(); ++i) {
        Component* c = m_startQueue[i];
        // Cleared even when the entry is skipped. A component disabled before its Start leaves the
        // queue here, and refreshComponent queues it again once it is enabled.
        c->m_startQueued = false;
        if (c->m_destroyRequested || !c->m_live || c->m_started) continue;
        c->m_started = true;
        if (c->m_moments->start) c->m_moments->start(c);
    }
    m_startQueue.clear();
}

void Engine::runMoment(std::vector<Component*>& list, void (*ComponentMoments::*fn)(Component*))
{
    // Components listed during this pass get their first call next time.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        // Checked at call time, so a component that an earlier one disabled or destroyed in this
        // pass is skipped immediately.
        if (c->m_live && !c->m_destroyRequested) (c->m_moments->*fn)(c);
    }
}

void Engine::compactLists()
{
    auto keep = [](std::vector<Component*>& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](Component* c) { return c->m_destroyRequested || !c->m_live; }),
                   list.end());
    };
    // A component leaves every list at once, so m_listed stays truthful.
    for (auto* list : {&m_fixedUpdate, &m_update, &m_lateUpdate, &m_onGUI}) {
        // The flag must be cleared while the pointer is still in the list. Once it is false,
        // refreshComponent can list the component again.
        for (Component* c : *list)
            if (c->m_destroyRequested || !c->m_live) c->m_listed = false;
        keep(*list);
    }
    m_startQueue.erase(std::remove_if(m_startQueue.begin(), m_startQueue.end(),
                                      [](Component* c) {
                                          // Only doomed components are removed here. Disabled ones
                                          // may stay queued, since runStarts drops them and clears
                                          // their flag itself.
                                          if (!c->m_destroyRequested) return false;
                                          c->m_startQueued = false;
                                          return true;
                                      }),
                       m_startQueue.end());
    m_pendingAwake.erase(std::remove_if(m_pendingAwake.begin(), m_pendingAwake.end(),
                                        [](Component* c) { return c->m_destroyRequested; }),
                         m_pendingAwake.end());
    m_listsDirty = false;
}

void Engine::sweep()
{
    // Each turn is one full pass over what is doomed so far. An OnDisable or OnDestroy that calls
    // Destroy raises the flag again and causes another pass.
    while (m_pendingDestroy) {
        m_pendingDestroy = false;
        // Disable and notify everything doomed first; destruction callbacks may doom more.
        std::vector<Component*> doomedComps;
        std::unordered_set<GameObject*> doomedObjects;
        // A child parented under a doomed object after Destroy was asked goes with it.
        for (GameObject* go : m_objects)
            if (go->m_destroyRequested)
                for (Transform* t : go->transform().children())
                    if (!t->gameObject().m_destroyRequested) {
                        Destroy(&t->gameObject());
                        // Destroy raised the flag, but the scan below collects these objects in
                        // this very pass, so no extra one is needed for them.
                        m_pendingDestroy = false;
                    }
        for (GameObject* go : m_objects) {
            if (go->m_destroyRequested) doomedObjects.insert(go);
            for (auto& c : go->m_components)
                if (c->m_destroyRequested || go->m_destroyRequested) {
                    // Catches components added to the object after Destroy had marked the ones it
                    // had then.
                    c->m_destroyRequested = true;
                    doomedComps.push_back(c.get());
                }
        }
        if (doomedComps.empty() && doomedObjects.empty()) break;
        ++m_structureVersion;
        // All OnDisable calls come before the first OnDestroy, and nothing is freed until both
        // loops end, so callbacks can still reach other doomed objects.
        for (Component* c : doomedComps) {
            if (c->m_live) {
                c->m_live = false;
                if (c->m_moments->onDisable) c->m_moments->onDisable(c);
            }
        }
        for (Component* c : doomedComps) {
            m_routines.StopAll(c);
            // A component that never had its Awake gets no OnDestroy either.
            if (c->m_awoken && c->m_moments->onDestroy) c->m_moments->onDestroy(c);
        }
        // The moment lists hold raw pointers, so doomed components must leave them before their
        // memory is released below.
        compactLists();
        // Components destroyed on their own (their object lives on). Only those this pass
        // notified: one doomed by another's OnDestroy gets its own callbacks in the next pass.
        std::unordered_set<Component*> notified(doomedComps.begin(), doomedComps.end());
        for (GameObject* go : m_objects) {
            if (doomedObjects.count(go)) continue;
            auto& v = go->m_components;
            v.erase(std::remove_if(v.begin(), v.end(), [&](auto& c) { return notified.count(c.get()) != 0; }), v.end());
        }
        // Objects: detach from surviving parents, then free.
        for (GameObject* go : doomedObjects) {
            Transform* p = go->transform().parent();
            // Only a surviving parent needs its child list repaired; doomed parents have theirs
            // cleared as a whole further down.
            if (p && !doomedObjects.count(&p->gameObject())) {
                auto& sib = p->m_children;
                sib.erase(std::remove(sib.begin(), sib.end(), &go->transform()), sib.end());
            }
        }
        m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(),
                                       [&](GameObject* g) { return doomedObjects.count(g) != 0; }),
                        m_objects.end());
        // Ownership moves to a local list first, so m_owned and m_objects no longer mention these
        // objects when component destructors run.
        std::vector<std::unique_ptr<GameObject>> freed;
        for (auto& o : m_owned)
            if (doomedObjects.count(o.get())) freed.push_back(std::move(o));
        m_owned.erase(std::remove(m_owned.begin(), m_owned.end(), nullptr), m_owned.end());
        for (auto& o : freed) {
            // Children were freed with their parent's pass; unlink so no one walks freed memory.
            o->m_transform.m_children.clear();
            o->m_transform.m_parent = nullptr;
            // Component destructors run here, while every GameObject of this pass is still
            // allocated; freed.clear() releases the objects only after all components are gone.
            o->m_components.clear();
        }
        freed.clear();
    }
    // Covers components that were merely disabled, when nothing was doomed and the loop did not
    // compact.
    if (m_listsDirty) compactLists();
}

// ---- the frame -----------------------------------------------------------------

void Engine::Step(float unscaledDt)
{
    TimeState& t = m_time;
    unscaledDt = std::max(unscaledDt, 0.0f);
    t.unscaledDeltaTime = unscaledDt;
    t.unscaledTime += unscaledDt;
    t.realtime += unscaledDt;
    // The cap applies before the time scale. With a maximum of 0.1 and a scale of 0.5, a frame of
    // 0.5 seconds advances game time by 0.05, while the unscaled clocks move by the full 0.5.
    float dt = std::min(unscaledDt, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = dt;
    t.time += dt;
    ++t.frameCount;

    // From here until the flag drops, FlushDestroyed does nothing, because the moment lists are
    // being walked.
    m_inPass = true;
    for (auto& s : m_systems) s.system->OnFrameBegin();
    m_dispatcher->RunPending();
    runStarts();

    t.fixedAccumulator += dt;
    int steps = 0;
    const double eps = 1e-7;
    // The tolerance absorbs rounding: an accumulator of 0.01999995 still counts as a 0.02 step,
    // and the tiny negative rest is set to zero after the loop. A step length of zero or less
    // turns physics steps off.
    while (t.fixedDeltaTime > 0 && t.fixedAccumulator + eps >= t.fixedDeltaTime) {
        // Reached only when one more step is due beyond the limit. With a limit of 5 and a step of
        // 0.02, a backlog of 0.13 runs five steps and drops the remaining 0.03; a backlog of 0.11
        // runs five and keeps 0.01.
        if (steps == t.maxFixedStepsPerFrame) {
            // The machine cannot keep up: drop the backlog rather than spiral.
            t.fixedAccumulator = 0;
            break;
        }
        t.inFixedStep = true;
        // Code running in a physics step reads the fixed length as deltaTime; the frame's own
        // value is put back after each step.
        t.deltaTime = t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        ++t.fixedStepCount;
        runMoment(m_fixedUpdate, &ComponentMoments::fixedUpdate);
        for (auto& s : m_systems) s.system->OnFixedStep(t.fixedDeltaTime);
        m_routines.ResumeFixedStep();
        t.inFixedStep = false;
        t.deltaTime = dt;
        t.fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
    }
    if (t.fixedAccumulator < 0) t.fixedAccumulator = 0;

    // A second round, so components that went live during the physics steps get their Start before
    // their first Update.
    runStarts();
    runMoment(m_update, &ComponentMoments::update);
    m_routines.ResumeFrameWaits();
    for (auto& s : m_systems) s.system->OnUpdate(dt);
    runMoment(m_lateUpdate, &ComponentMoments::lateUpdate);
    for (auto& s : m_systems) s.system->OnLateUpdate(dt);
    for (auto& s : m_systems) s.system->OnRender();
    for (auto& s : m_systems) s.system->OnGUIBegin();
    runMoment(m_onGUI, &ComponentMoments::onGUI);
    for (auto& s : m_systems) s.system->OnGUIEnd();
    m_routines.ResumeEndOfFrame();
    m_inPass = false;

    sweep();
    // Taking the list first lets an action queue further ones, which run in the next round of this
    // same frame. An action must not queue itself without end, or the frame never finishes.
    while (!m_endOfFrame.empty()) {
        std::vector<std::function<void()>> actions;
        actions.swap(m_endOfFrame);
        for (auto& a : actions) a();
        sweep();
    }
    // Written after the sweep and the end-of-frame actions, so preferences changed by an OnDestroy
    // are saved in the same frame.
    if (m_prefs.dirty()) m_prefs.Flush();
    for (auto& s : m_systems) s.system->OnFrameEnd();
}

void Engine::SetFocus(bool focused)
{
    // Receivers are gathered before any is called, because a handler may create objects or
    // components and so change the containers being walked. m_live is checked again for those an
    // earlier handler disabled.
    std::vector<Component*> comps;
    for (GameObject* go : m_objects)
        for (auto& c : go->m_components)
            if (c->m_live && c->m_moments->onApplicationFocus) comps.push_back(c.get());
    for (Component* c : comps)
        if (c->m_live) c->m_moments->onApplicationFocus(c, focused);
    for (auto& s : m_systems) s.system->OnFocus(focused);
}

void Engine::Shutdown()
{
    if (m_shutDown) return;
    // Set first, so a handler that calls Shutdown again returns at once instead of starting a
    // second teardown.
    m_shutDown = true;
    m_dispatcher->Close();
    std::vector<Component*> comps;
    for (GameObject* go : m_objects)
        for (auto& c : go->m_components)
            if (c->m_live && c->m_moments->onApplicationQuit) comps.push_back(c.get());
    for (Component* c : comps)
        if (c->m_live) c->m_moments->onApplicationQuit(c);
    // Comes after the quit handlers, so values they store are written out.
    m_prefs.Flush();
    // Takes every root, including those in the persistent scene, which UnloadScenes spares.
    for (GameObject* go : m_objects)
        if (!go->transform().parent()) Destroy(go);
    sweep();
    m_routines.StopAll();
    m_scenes.clear();
    m_activeScene = nullptr;
}

static void SendToObject(GameObject& go, auto&& call)
{
    if (!go.activeInHierarchy()) return;
    std::vector<Component*> comps;
    for (auto& c : go.components()) comps.push_back(c.get());
    // Like the engines this mirrors, contact messages reach disabled behaviours too,
    // so a component can switch itself on in response.
    for (Component* c : comps) {
        if (!go.activeInHierarchy()) break; // a component switched its object off
        if (!c->destroyRequested()) call(c);
    }
}

void Engine::SendTriggerEnter(GameObject& go, Collider* other)
{
    SendToObject(go, [&](Component* c) { if (c->moments().onTriggerEnter) c->moments().onTriggerEnter(c, other); });
}
void Engine::SendTriggerStay(GameObject& go, Collider* other)
{
    SendToObject(go, [&](Component* c) { if (c->moments().onTriggerStay) c->moments().onTriggerStay(c, other); });
}
void Engine::SendTriggerExit(GameObject& go, Collider* other)
{
    SendToObject(go, [&](Component* c) { if (c->moments().onTriggerExit) c->moments().onTriggerExit(c, other); });
}
// Delivery goes other by other: with others A and B and two handling components, both get A before
// either gets B. Components added by a handler during this call receive nothing from it, as the
// handler list is fixed at the start.
void Engine::SendTriggerMoments(GameObject& go, TriggerMoment moment, size_t count, const std::function<Collider*(size_t)>& other)
{
    if (!go.activeInHierarchy()) return;
    using Handler = void (*)(Component*, Collider*);
    std::vector<std::pair<Component*, Handler>> handlers;
    for (auto& c : go.components()) {
        const auto& m = c->moments();
        Handler h = moment == TriggerMoment::Enter ? m.onTriggerEnter : moment == TriggerMoment::Stay ? m.onTriggerStay : m.onTriggerExit;
        if (h) handlers.push_back({c.get(), h});
    }
    if (handlers.empty()) return;
    for (size_t i = 0; i < count; ++i) {
        // Asked for only when its turn comes, so the caller can return null for a pair that an
        // earlier handler ended.
        Collider* o = other(i);
        if (!o) continue;
        for (auto [c, h] : handlers) {
            // Returns rather than breaks: once the object is inactive, the remaining others are
            // dropped too.
            if (!go.activeInHierarchy()) return; // a component switched its object off
            if (!c->destroyRequested()) h(c, o);
        }
    }
}

void Engine::SendCollisionEnter(GameObject& go, const Collision& col)
{
    SendToObject(go, [&](Component* c) { if (c->moments().onCollisionEnter) c->moments().onCollisionEnter(c, col); });
}

} // namespace gh
