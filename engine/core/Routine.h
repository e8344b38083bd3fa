// Routines: C++20 coroutines that a component runs across frames.
// A routine waits for the next frame, N seconds of game time, the end of the
// frame, the next physics step, or while/until a condition holds; it can also
// await another routine, which then runs inline until it finishes.
// A suspended routine must not keep raw pointers to other objects across a
// wait: it keeps handles and resolves them again after each resume.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace gh {

enum class WaitKind { None, Frame, Seconds, RealSeconds, EndOfFrame, FixedStep, While, Until };

// The wait of a running routine, shared by the routine and the routines it awaits.
struct RoutineState {
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;       // game or real time, for timed waits
    uint64_t frame = 0;        // frame (or physics step) in which the wait began
    std::function<bool()> condition;
    std::coroutine_handle<> leaf; // innermost suspended coroutine: what to resume
    bool done = false;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    void reset()
    {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    bool valid() const { return bool(m_handle); }
    bool done() const { return !m_handle || m_handle.done(); }
    Handle handle() const { return m_handle; }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept
    {
        RoutineState* s = parent.promise().state;
        m_handle.promise().state = s;
        m_handle.promise().continuation = parent;
        s->leaf = m_handle;
        return m_handle;
    }
    void await_resume() const noexcept {}

private:
    Handle m_handle;
};

inline std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept
{
    promise_type& p = h.promise();
    if (p.continuation) {
        p.state->leaf = p.continuation;
        p.state->wait = WaitKind::None;
        return p.continuation;
    }
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

// The frame counters the awaiters stamp their waits with; kept by the engine.
uint64_t CurrentFrameStamp();
uint64_t CurrentFixedStamp();
double CurrentGameTime();
double CurrentRealTime();

namespace detail {
template <class P>
void BeginWait(std::coroutine_handle<P> h, WaitKind kind)
{
    RoutineState* s = h.promise().state;
    s->wait = kind;
    s->leaf = h;
    s->frame = kind == WaitKind::FixedStep ? CurrentFixedStamp() : CurrentFrameStamp();
}
} // namespace detail

// co_await NextFrame{}: resumes in the next frame, after the per-frame pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) { detail::BeginWait(h, WaitKind::Frame); }
    void await_resume() const noexcept {}
};

// co_await WaitSeconds{t}: resumes in the first later frame at which t seconds of game time passed.
struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h)
    {
        detail::BeginWait(h, WaitKind::Seconds);
        h.promise().state->resumeAt = CurrentGameTime() + double(seconds);
    }
    void await_resume() const noexcept {}
};

// co_await WaitRealSeconds{t}: like WaitSeconds but on real time; runs while paused.
struct WaitRealSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h)
    {
        detail::BeginWait(h, WaitKind::RealSeconds);
        h.promise().state->resumeAt = CurrentRealTime() + double(seconds);
    }
    void await_resume() const noexcept {}
};

// co_await EndOfFrame{}: resumes after this frame's rendering and GUI pass.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) { detail::BeginWait(h, WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};

// co_await NextFixedStep{}: resumes after the next physics step.
struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) { detail::BeginWait(h, WaitKind::FixedStep); }
    void await_resume() const noexcept {}
};

// co_await WaitWhile{cond}: checked once per frame from the next frame on; resumes when cond is false.
struct WaitWhile {
    std::function<bool()> condition;
    bool await_ready() const { return !condition(); }
    template <class P> void await_suspend(std::coroutine_handle<P> h)
    {
        detail::BeginWait(h, WaitKind::While);
        h.promise().state->condition = condition;
    }
    void await_resume() const noexcept {}
};

// co_await WaitUntil{cond}: resumes when cond becomes true.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    template <class P> void await_suspend(std::coroutine_handle<P> h)
    {
        detail::BeginWait(h, WaitKind::Until);
        h.promise().state->condition = condition;
    }
    void await_resume() const noexcept {}
};

// Identifies a started routine; stays valid (and harmless) after it ends.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

} // namespace gh
