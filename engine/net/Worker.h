// A worker thread with a queue of jobs, for blocking work (HTTP, decoding)
// that must never hold up a frame. Jobs run one at a time in posting order.
// Destroying the worker raises its stop flag (transfers watching it end at
// once), drops the jobs not yet started and joins the thread.
//
// A lockstep worker has no thread: its jobs wait until its owner calls RunQueued
// at a fixed point of the frame, so they finish at the same frame on every run
// (Engine::lockstep).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace gh::net {

class Worker {
public:
    explicit Worker(std::string name, bool lockstep = false);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Post(std::function<void()> job);
    // Set while the worker shuts down; long jobs pass it to HttpGet as their cancel flag.
    const std::atomic<bool>& stopping() const { return m_stop; }
    bool onWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    const std::string& name() const { return m_name; }
    // True when no job is queued or running (tests wait on it).
    bool idle() const;
    bool lockstep() const { return m_lockstep; }
    // Lockstep: runs the queued jobs on the calling thread, and those they post, until none
    // is left. Returns how many ran (0 for a worker with a thread of its own).
    size_t RunQueued();

private:
    void run();

    std::string m_name;
    bool m_lockstep;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread; // none in lockstep
};

} // namespace gh::net
