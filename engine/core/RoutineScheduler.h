// Keeps the started routines and resumes each at the moment its wait ends.
// Stopping marks a routine; it is destroyed once it is not running, so a
// routine may stop itself or its owner's other routines safely.
#pragma once

#include <memory>
#include <vector>

#include "Object.h"
#include "Routine.h"

namespace gh {

class Component;

class RoutineScheduler {
public:
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    void StopAll();
    bool IsRunning(RoutineHandle handle) const;
    size_t count() const;

    // The engine calls these at its moments.
    void ResumeFrameWaits();   // next frame, seconds, while, until
    void ResumeEndOfFrame();
    void ResumeFixedStep();

private:
    struct Entry {
        uint64_t id = 0;
        ObjectId owner;
        const Component* ownerPtr = nullptr;
        Routine routine;
        RoutineState state;
        bool stopped = false;
        bool running = false;
    };
    void resume(Entry& e);
    void sweep();
    template <class Pred> void resumeWhere(Pred ready);

    std::vector<std::unique_ptr<Entry>> m_entries;
    uint64_t m_nextId = 1;
    int m_depth = 0; // nested resumes (a routine starting another)
};

} // namespace gh
