// The engine: owns every scene object, drives the frame's moments in a fixed
// order, keeps time, routines, loaded scenes, systems and preferences.
//
// One frame (Step):
//   systems' frame begin (input) -> main-thread dispatcher -> Start of new components -> physics steps
//   [FixedUpdate, systems' fixed step (physics, triggers), physics-step waits]
//   -> Start -> Update -> routines' frame waits -> systems' update (tweens,
//   animation, navigation, audio) -> LateUpdate -> systems' late update ->
//   render -> GUI pass (OnGUI) -> end-of-frame waits -> destruction sweep ->
//   end-of-frame actions (scene activation) -> preferences write -> systems' frame end.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "EngineSystem.h"
#include "GameObject.h"
#include "MainThreadDispatcher.h"
#include "Preferences.h"
#include "RoutineScheduler.h"
#include "Time.h"

namespace gh {

// A loaded scene. The persistent scene holds objects that survive scene loads.
struct SceneInfo {
    int handle = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool persistent = false;
};

namespace engine_detail {
// A small number for each type, given on first use: the engine finds a type's state and
// system by it in a plain array instead of hashing the type's name on every call.
int NextTypeSlot();
template <class T> size_t TypeSlot()
{
    static const int slot = NextTypeSlot();
    return size_t(slot);
}
} // namespace engine_detail

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process; exactly one exists at a time.
    static Engine& Get();
    static Engine* Current();

    TimeState& time() { return m_time; }
    Preferences& prefs() { return m_prefs; }
    RoutineScheduler& routines() { return m_routines; }
    // Work posted from other threads runs at the start of the next frame (after the systems'
    // frame begin). Threads keep the shared pointer, never the engine.
    const DispatcherPtr& dispatcher() const { return m_dispatcher; }
    std::string dataDir;   // preferences and caches; empty keeps everything in memory
    bool isEditor = false; // the focus rule does not apply inside the editor
    bool headless = true;
    // A run that must replay frame for frame (fixed steps: headless, scripted, the bot): work
    // the engine's modules hand to worker threads (ad loads, remote values) is done at the
    // start of the next frame, on the main thread, however fast the machine is. Set before
    // the systems are installed; off, such work finishes whenever its thread gets to it.
    bool lockstep = false;

    // Objects.
    GameObject* CreateGameObject(std::string name = "GameObject", SceneInfo* scene = nullptr);
    void Destroy(GameObject* go);          // at the end of the frame, with its children
    void Destroy(Component* c);            // at the end of the frame
    void DontDestroyOnLoad(GameObject* go);
    GameObject* FindWithTag(const std::string& tag) const;                   // active objects only
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    GameObject* Find(const std::string& name) const;                         // active objects only
    template <class T> T* FindObjectOfType(bool includeInactive = false) const
    {
        for (GameObject* go : m_objects) {
            if (go->destroyRequested() || (!includeInactive && !go->activeInHierarchy())) continue;
            if (T* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const
    {
        std::vector<T*> out;
        for (GameObject* go : m_objects) {
            if (go->destroyRequested() || (!includeInactive && !go->activeInHierarchy())) continue;
            for (T* t : go->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    const std::vector<GameObject*>& objects() const { return m_objects; }
    // Changes whenever objects or components appear, go, or switch on or off:
    // a system that scans the scene can keep what it found until this moves.
    uint64_t structureVersion() const { return m_structureVersion; }

    // Scenes.
    SceneInfo* CreateScene(const std::string& name, const std::string& path, int buildIndex);
    SceneInfo* activeScene() const { return m_activeScene; }
    void SetActiveScene(SceneInfo* s) { m_activeScene = s; }
    SceneInfo* persistentScene() { return m_persistent.get(); }
    // Destroys, at once, every object of every scene but the persistent one.
    void UnloadScenes();
    // Runs the destruction sweep now. Inside a frame's moments (a scene loaded from
    // Update) it waits for the frame's own sweep, so no list being walked shrinks.
    void FlushDestroyed()
    {
        if (!m_inPass) sweep();
    }
    bool insideMoments() const { return m_inPass; }
    // Forgets the records of scenes other than `keep` (and the persistent one); their objects must be gone.
    void DropScenesExcept(SceneInfo* keep);
    const std::vector<std::unique_ptr<SceneInfo>>& scenes() const { return m_scenes; }

    // While a batch is open, new components wait for Awake until it closes,
    // so a scene's fields and references are all set before any Awake runs.
    void BeginBatch();
    void EndBatch();

    // State a module keeps for this engine (its lists, settings, caches): made on
    // first use and gone with the engine, so the next engine starts from nothing.
    template <class T> T& state()
    {
        const size_t i = engine_detail::TypeSlot<T>();
        if (i < m_stateBySlot.size() && m_stateBySlot[i]) return *static_cast<T*>(m_stateBySlot[i]);
        std::shared_ptr<void>& slot = m_state[typeid(T)];
        if (!slot) slot = std::make_shared<T>();
        if (i >= m_stateBySlot.size()) m_stateBySlot.resize(i + 1, nullptr);
        m_stateBySlot[i] = slot.get();
        return *static_cast<T*>(slot.get());
    }

    // Systems.
    template <class T> T* AddSystem(std::unique_ptr<T> s, int order)
    {
        T* raw = s.get();
        addSystem(std::move(s), order, engine_detail::TypeSlot<T>());
        return raw;
    }
    template <class T> T* GetSystem() const
    {
        const size_t i = engine_detail::TypeSlot<T>();
        return i < m_systemsBySlot.size() ? static_cast<T*>(m_systemsBySlot[i]) : nullptr;
    }

    // The frame.
    void Step(float unscaledDeltaTime);
    void AtEndOfFrame(std::function<void()> action) { m_endOfFrame.push_back(std::move(action)); }
    void SetFocus(bool focused);
    void Quit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }
    // Runs OnApplicationQuit, writes preferences and destroys everything.
    void Shutdown();

    // Moments for the physics system's events.
    static void SendTriggerEnter(GameObject& go, Collider* other);
    static void SendTriggerStay(GameObject& go, Collider* other);
    static void SendTriggerExit(GameObject& go, Collider* other);
    static void SendCollisionEnter(GameObject& go, const Collision& c);
    // One trigger moment for many others at once: go's components are looked up once for
    // them all (an object with thousands of trigger boxes can get thousands a step), then
    // each other is delivered to each of them in turn. other(i) gives the i-th, or null when
    // it is no longer due by its turn (its pair ended in an earlier handler).
    enum class TriggerMoment { Enter, Stay, Exit };
    static void SendTriggerMoments(GameObject& go, TriggerMoment moment, size_t count, const std::function<Collider*(size_t)>& other);

    // Component lifecycle, used by GameObject.
    void onComponentAdded(Component* c);
    void refreshActive(GameObject* go);   // after SetActive or a parent change
    void refreshComponent(Component* c);

private:
    void addSystem(std::unique_ptr<EngineSystem> s, int order, size_t typeSlot);
    void runStarts();
    void runMoment(std::vector<Component*>& list, void (*ComponentMoments::*fn)(Component*));
    void sweep();
    void destroyNow(GameObject* go);
    void destroyComponentNow(Component* c);
    void compactLists();

    std::unordered_map<std::type_index, std::shared_ptr<void>> m_state; // first: outlives everything below
    std::vector<void*> m_stateBySlot;   // m_state's entries by type slot, filled as they are asked for
    TimeState m_time;
    Preferences m_prefs;
    RoutineScheduler m_routines;
    DispatcherPtr m_dispatcher = std::make_shared<MainThreadDispatcher>();
    std::vector<std::unique_ptr<GameObject>> m_owned;
    std::vector<GameObject*> m_objects; // creation order
    std::vector<std::unique_ptr<SceneInfo>> m_scenes;
    std::unique_ptr<SceneInfo> m_persistent;
    SceneInfo* m_activeScene = nullptr;
    int m_nextSceneHandle = 1;

    std::vector<Component*> m_fixedUpdate, m_update, m_lateUpdate, m_onGUI, m_startQueue;
    std::vector<Component*> m_pendingAwake;
    int m_batchDepth = 0;
    bool m_pendingDestroy = false;
    bool m_inPass = false; // between the frame's start and its destruction sweep
    uint64_t m_structureVersion = 1;
    bool m_listsDirty = false;

    struct SystemEntry {
        int order;
        std::unique_ptr<EngineSystem> system;
    };
    std::vector<SystemEntry> m_systems;
    std::vector<EngineSystem*> m_systemsBySlot;   // by the type slot each was added as
    std::vector<std::function<void()>> m_endOfFrame;
    bool m_quitRequested = false;
    bool m_shutDown = false;
};

// A module's state in the current engine; outside any engine (a test of a
// module on its own) one detached instance serves.
template <class T> T& EngineState()
{
    if (Engine* e = Engine::Current()) return e->state<T>();
    static T detached;
    return detached;
}

// Shorthands for game code.
inline void Destroy(GameObject* go) { Engine::Get().Destroy(go); }
inline void Destroy(Component* c) { Engine::Get().Destroy(c); }

} // namespace gh
