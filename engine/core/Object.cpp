// The slot table behind object handles: a slot is reused with a new generation.
#include "Object.h"

#include <cassert>

namespace gh {

namespace {
// Each constructed Object claims a slot, the most recently freed one first, and takes its index
// and generation as id. The destructor empties the slot and frees the index. Resolve demands a
// matching generation, so a stale id yields null even after reuse.
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct Registry {
    std::vector<Slot> slots = std::vector<Slot>(1); // slot 0 is never used
    std::vector<uint32_t> free;
};
Registry& Reg()
{
    static Registry r;
    return r;
}
} // namespace

Object::Object()
{
    Registry& r = Reg();
    uint32_t index;
    if (!r.free.empty()) {
        index = r.free.back();
        r.free.pop_back();
    } else {
        index = uint32_t(r.slots.size());
        r.slots.emplace_back();
    }
    r.slots[index].object = this;
    m_id = {index, r.slots[index].generation};
}

Object::~Object()
{
    Registry& r = Reg();
    Slot& s = r.slots[m_id.index];
    assert(s.object == this && "object slot corrupted");
    s.object = nullptr;
    // An id for slot 5, generation 1 stops matching here; the slot's next object gets generation
    // 2.
    ++s.generation;
    r.free.push_back(m_id.index);
}

Object* Object::Resolve(ObjectId id)
{
    Registry& r = Reg();
    if (id.index == 0 || id.index >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

} // namespace gh
