// The queue of actions handed to the main thread.
#include "MainThreadDispatcher.h"

namespace gh {

bool MainThreadDispatcher::Post(std::function<void()> action)
{
    if (!action) return false;
    std::lock_guard lock(m_mutex);
    if (m_closed) return false;
    m_queue.push_back(std::move(action));
    return true;
}

size_t MainThreadDispatcher::RunPending()
{
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard lock(m_mutex);
        actions.swap(m_queue);
    }
    // Run outside the lock: an action may post again (it runs next frame).
    for (auto& a : actions) a();
    return actions.size();
}

void MainThreadDispatcher::Close()
{
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(m_mutex);
    m_closed = true;
    dropped.swap(m_queue);
}

bool MainThreadDispatcher::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

size_t MainThreadDispatcher::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

} // namespace gh
