// Move-only owners of Bullet objects. A BulletObject leaves its world before
// it is freed, so a record can be dropped at any time without dangling pairs.
#pragma once

#include <memory>
#include <utility>

#include <btBulletDynamicsCommon.h>

namespace gh {

class BulletObject {
public:
    BulletObject() = default;
    explicit BulletObject(std::unique_ptr<btCollisionObject> object) : m_object(std::move(object)) {}
    ~BulletObject() { reset(); }
    BulletObject(const BulletObject&) = delete;
    BulletObject& operator=(const BulletObject&) = delete;
    BulletObject(BulletObject&& o) noexcept
        : m_object(std::move(o.m_object)), m_world(std::exchange(o.m_world, nullptr)) {}
    BulletObject& operator=(BulletObject&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_object = std::move(o.m_object);
            m_world = std::exchange(o.m_world, nullptr);
        }
        return *this;
    }

    btCollisionObject* get() const { return m_object.get(); }
    btRigidBody* rigid() const { return btRigidBody::upcast(m_object.get()); }
    bool inWorld() const { return m_world != nullptr; }

    void AddTo(btDiscreteDynamicsWorld* world)
    {
        if (m_world || !m_object) return;
        if (btRigidBody* b = rigid())
            world->addRigidBody(b, 1, -1);
        else
            world->addCollisionObject(m_object.get(), 1, -1);
        // Bullet's first bounds leave out the contact margin its steps add; static objects
        // get theirs only here and when they are moved (the world skips them each step).
        if (m_object->isStaticObject()) world->updateSingleAabb(m_object.get());
        m_world = world;
    }
    void Remove()
    {
        if (!m_world) return;
        m_world->removeCollisionObject(m_object.get());
        m_world = nullptr;
    }
    void reset()
    {
        Remove();
        m_object.reset();
    }

private:
    std::unique_ptr<btCollisionObject> m_object;
    btDiscreteDynamicsWorld* m_world = nullptr;
};

} // namespace gh
