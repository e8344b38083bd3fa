// The worker's loop.
#include "Worker.h"

#include "engine/core/Threads.h"

namespace gh::net {

// Where the page has no threads, every worker is a lockstep one: its owner runs its jobs
// at the same point of each frame.
Worker::Worker(std::string name, bool lockstep) : m_name(std::move(name)), m_lockstep(lockstep || !kThreadsAvailable)
{
    if (!m_lockstep) m_thread = std::thread([this] { run(); });
}

Worker::~Worker()
{
    {
        // The flag is atomic but still raised under the lock: set between the thread's check and
        // its wait, the wake-up would be lost and join() would hang.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    m_jobs.clear(); // a lockstep worker's jobs never started
}

void Worker::Post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool Worker::idle() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.empty() && !m_busy;
}

size_t Worker::RunQueued()
{
    if (!m_lockstep) return 0;
    size_t ran = 0;
    while (true) {
        std::function<void()> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop || m_jobs.empty() || m_busy) return ran; // busy: called from inside a job
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        job();
        // Frees the job's captures outside the lock and before busy drops, so idle() is not true
        // while they live.
        job = nullptr;
        ++ran;
        std::lock_guard lock(m_mutex);
        m_busy = false;
    }
}

void Worker::run()
{
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop) {
                m_jobs.clear();
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        job();
        job = nullptr;
        std::lock_guard lock(m_mutex);
        m_busy = false;
    }
}

} // namespace gh::net
