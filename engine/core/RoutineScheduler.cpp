// Routine bookkeeping: resume passes and deferred destruction.
#include "RoutineScheduler.h"

#include <algorithm>

#include "Component.h"

namespace gh {

// Owns started routines as entries and resumes each when its wait is met. Start runs a routine up
// to its first wait; later the three Resume passes pick ready entries through resumeWhere.
// Stopping just marks an entry, and sweep destroys marked or finished ones once no routine is
// executing.
RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine)
{
    if (!routine.valid()) return {};
    auto e = std::make_unique<Entry>();
    e->id = m_nextId++;
    e->owner = owner ? owner->id() : ObjectId{};
    e->ownerPtr = owner;
    e->routine = std::move(routine);
    // Must be set before the first resume, because awaiters write their wait through this pointer.
    // The entry is on the heap, so the address survives growth of m_entries.
    e->routine.handle().promise().state = &e->state;
    e->state.leaf = e->routine.handle();
    Entry& ref = *e;
    m_entries.push_back(std::move(e));
    // Like any engine, a started routine runs at once up to its first wait.
    resume(ref);
    return {ref.id};
}

void RoutineScheduler::resume(Entry& e)
{
    if (e.stopped || e.state.done) return;
    // Cleared before resuming, as the routine records its next wait during resume and clearing
    // afterwards would erase it.
    e.state.wait = WaitKind::None;
    e.state.condition = nullptr;
    e.running = true;
    ++m_depth;
    e.state.leaf.resume();
    --m_depth;
    e.running = false;
}

void RoutineScheduler::Stop(RoutineHandle h)
{
    for (auto& e : m_entries)
        if (e->id == h.id) e->stopped = true;
}

void RoutineScheduler::StopAll(const Component* owner)
{
    // A null owner matches the routines started without one.
    for (auto& e : m_entries)
        if (e->ownerPtr == owner) e->stopped = true;
}

void RoutineScheduler::StopAll()
{
    for (auto& e : m_entries) e->stopped = true;
    sweep();
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const
{
    for (auto& e : m_entries)
        if (e->id == h.id) return !e->stopped && !e->state.done;
    return false;
}

size_t RoutineScheduler::count() const
{
    size_t n = 0;
    for (auto& e : m_entries) n += !e->stopped && !e->state.done;
    return n;
}

template <class Pred>
void RoutineScheduler::resumeWhere(Pred ready)
{
    // Routines started during this pass wait for the next one: iterate what exists now.
    for (size_t i = 0, n = m_entries.size(); i < n; ++i) {
        // Refers to the entry and not to the vector element, since a resumed routine may start
        // others and reallocate m_entries.
        Entry& e = *m_entries[i];
        if (e.stopped || e.state.done) continue;
        if (e.owner && !Object::Resolve(e.owner)) { e.stopped = true; continue; }
        if (ready(e.state)) resume(e);
    }
    sweep();
}

void RoutineScheduler::ResumeFrameWaits()
{
    uint64_t frame = CurrentFrameStamp();
    double now = CurrentGameTime();
    double real = CurrentRealTime();
    resumeWhere([&](RoutineState& s) {
        // A wait begun in frame 7 is first considered in frame 8, so even WaitSeconds{0} skips to
        // a later frame.
        if (s.frame >= frame) return false;
        switch (s.wait) {
        case WaitKind::Frame: return true;
        case WaitKind::Seconds: return now >= s.resumeAt;
        case WaitKind::RealSeconds: return real >= s.resumeAt;
        case WaitKind::While: return !s.condition();
        case WaitKind::Until: return s.condition();
        default: return false;
        }
    });
}

void RoutineScheduler::ResumeEndOfFrame()
{
    // Needs no frame check: each entry is visited once per pass, so a routine that waits for the
    // end of frame again resumes in the next pass.
    resumeWhere([](RoutineState& s) { return s.wait == WaitKind::EndOfFrame; });
}

void RoutineScheduler::ResumeFixedStep()
{
    uint64_t step = CurrentFixedStamp();
    resumeWhere([&](RoutineState& s) { return s.wait == WaitKind::FixedStep && s.frame < step; });
}

void RoutineScheduler::sweep()
{
    // A routine may have called in here through StopAll; destroying entries must wait until its
    // resume returns.
    if (m_depth > 0) return;
    auto dead = [](const std::unique_ptr<Entry>& e) { return !e->running && (e->stopped || e->state.done); };
    // Destroying a routine may run destructors that stop other routines: collect first.
    std::vector<std::unique_ptr<Entry>> doomed;
    for (auto& e : m_entries)
        if (dead(e)) doomed.push_back(std::move(e));
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), nullptr), m_entries.end());
    // Runs after the nulls are removed, because destructors called here may walk m_entries through
    // Stop or StopAll.
    doomed.clear();
}

} // namespace gh
