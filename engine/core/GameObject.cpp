// Scene objects: activation and component attachment.
#include "GameObject.h"

#include "Engine.h"

namespace gh {

// Setters here change the object's own state first and then notify its engine, if it has one.
// Activity and scene are not cached: each query walks up the transform parents, so reparenting
// needs no stored values updated.
GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const
{
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (!t->gameObject().m_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active)
{
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    if (m_engine) m_engine->refreshActive(this);
}

SceneInfo* GameObject::scene() const
{
    const Transform* t = &m_transform;
    while (t->parent()) t = t->parent();
    return t->gameObject().m_scene;
}

void GameObject::attach(std::unique_ptr<Component> c, const ComponentMoments* moments)
{
    // The back pointer, moments and list entry are in place before onComponentAdded, so the engine
    // receives a fully attached component.
    Component* raw = c.get();
    raw->m_gameObject = this;
    raw->m_moments = moments;
    m_components.push_back(std::move(c));
    if (m_engine) m_engine->onComponentAdded(raw);
}

void GameObject::onParentChanged()
{
    if (m_engine) m_engine->refreshActive(this);
}

} // namespace gh
