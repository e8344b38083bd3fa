// Identity of everything the scene owns (objects and components), and the
// handles that refer to them. A handle is an index and a generation: once its
// object is gone it reads as empty, like a salted id, never as a dangling pointer.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace gh {

struct ObjectId {
    uint32_t index = 0;      // 0 is "no object"
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return index != 0; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return m_id; }
    // True once destruction was requested; the object lives until the end of the frame.
    bool destroyRequested() const { return m_destroyRequested; }

    // Resolves an id to its object, or nullptr once it is gone.
    static Object* Resolve(ObjectId id);

protected:
    friend class Engine;
    bool m_destroyRequested = false;

private:
    ObjectId m_id;
};

// A weak reference by handle. Reads as empty once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_id(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_id(o.id()) {}

    T* get() const
    {
        if (!m_id) return nullptr;
        // Ids are only issued to objects, and a live id always holds the same object,
        // so the cast is valid for as long as the id resolves.
        return static_cast<T*>(Object::Resolve(m_id));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    ObjectId id() const { return m_id; }
    void reset() { m_id = {}; }

private:
    ObjectId m_id;
};

} // namespace gh
