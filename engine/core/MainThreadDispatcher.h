// The main-thread dispatcher: work handed over from other threads (network
// workers, ad SDKs, the remote-configuration client) runs on the engine's main
// thread at the start of the next frame, in the order it was posted.
//
// Post may be called from any thread. Actions run during Engine::Step, after
// the systems' frame begin and before any component moment. A dispatcher
// outlives the engine through shared ownership: posts after the engine is gone
// (a worker finishing late) are dropped, never run.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace gh {

class MainThreadDispatcher {
public:
    // Queues an action for the main thread's next frame. False when the dispatcher is closed.
    bool Post(std::function<void()> action);
    // Runs what was queued before this call; actions posted while running wait for the next call.
    // Main thread only. Returns how many ran.
    size_t RunPending();
    // Drops everything queued and refuses further posts (the engine is going away).
    void Close();
    bool closed() const;
    size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_queue;
    bool m_closed = false;
};

using DispatcherPtr = std::shared_ptr<MainThreadDispatcher>;

} // namespace gh
