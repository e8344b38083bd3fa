// Components: the behaviour attached to scene objects. A component type takes
// part in a moment (Update, FixedUpdate, ...) by declaring a public method of
// that name; the engine detects it at compile time and calls only those.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "Object.h"
#include "Routine.h"

namespace gh {

class GameObject;
class Transform;
class Component;
class Collider;     // engine/physics
struct Collision;   // engine/physics

// The moments a component type takes part in; null where it has no such method.
struct ComponentMoments {
    void (*awake)(Component*) = nullptr;
    void (*onEnable)(Component*) = nullptr;
    void (*start)(Component*) = nullptr;
    void (*fixedUpdate)(Component*) = nullptr;
    void (*update)(Component*) = nullptr;
    void (*lateUpdate)(Component*) = nullptr;
    void (*onGUI)(Component*) = nullptr;
    void (*onDisable)(Component*) = nullptr;
    void (*onDestroy)(Component*) = nullptr;
    void (*onApplicationFocus)(Component*, bool) = nullptr;
    void (*onApplicationQuit)(Component*) = nullptr;
    void (*onTriggerEnter)(Component*, Collider*) = nullptr;
    void (*onTriggerStay)(Component*, Collider*) = nullptr;
    void (*onTriggerExit)(Component*, Collider*) = nullptr;
    void (*onCollisionEnter)(Component*, const Collision&) = nullptr;
};

template <class T>
const ComponentMoments* MomentsOf()
{
#define GH_MOMENT(field, call)                                                          \
    if constexpr (requires(T & t) { t.call(); })                                        \
        m.field = +[](Component* c) { static_cast<T*>(c)->call(); };
    static const ComponentMoments moments = [] {
        ComponentMoments m;
        GH_MOMENT(awake, Awake)
        GH_MOMENT(onEnable, OnEnable)
        GH_MOMENT(start, Start)
        GH_MOMENT(fixedUpdate, FixedUpdate)
        GH_MOMENT(update, Update)
        GH_MOMENT(lateUpdate, LateUpdate)
        GH_MOMENT(onGUI, OnGUI)
        GH_MOMENT(onDisable, OnDisable)
        GH_MOMENT(onDestroy, OnDestroy)
        GH_MOMENT(onApplicationQuit, OnApplicationQuit)
        if constexpr (requires(T & t, bool b) { t.OnApplicationFocus(b); })
            m.onApplicationFocus = +[](Component* c, bool f) { static_cast<T*>(c)->OnApplicationFocus(f); };
        if constexpr (requires(T & t, Collider * o) { t.OnTriggerEnter(o); })
            m.onTriggerEnter = +[](Component* c, Collider* o) { static_cast<T*>(c)->OnTriggerEnter(o); };
        if constexpr (requires(T & t, Collider * o) { t.OnTriggerStay(o); })
            m.onTriggerStay = +[](Component* c, Collider* o) { static_cast<T*>(c)->OnTriggerStay(o); };
        if constexpr (requires(T & t, Collider * o) { t.OnTriggerExit(o); })
            m.onTriggerExit = +[](Component* c, Collider* o) { static_cast<T*>(c)->OnTriggerExit(o); };
        if constexpr (requires(T & t, const Collision& o) { t.OnCollisionEnter(o); })
            m.onCollisionEnter = +[](Component* c, const Collision& o) { static_cast<T*>(c)->OnCollisionEnter(o); };
        return m;
    }();
#undef GH_MOMENT
    return &moments;
}

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    const ComponentMoments& moments() const { return *m_moments; }

    // The behaviour's own switch; moments run only while it is on and the object is active.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return m_live; }

    // Lookups on the same object and its relatives (see GameObject).
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const { return tag() == t; }

    // Routines end when stopped, when the object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

private:
    friend class GameObject;
    friend class Engine;

    GameObject* m_gameObject = nullptr;
    const ComponentMoments* m_moments = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_live = false;       // OnEnable ran and OnDisable did not since
    bool m_started = false;
    bool m_listed = false;     // present in the engine's moment lists
    bool m_startQueued = false;
};

} // namespace gh
