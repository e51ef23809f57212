#pragma once
// Timed routines: C++20 coroutines owned by a behaviour.
//
//   Routine blink() {
//       label->show();
//       co_await wait(0.7f);   // seconds of game time: held while the time scale is 0
//       label->hide();
//   }
//   start_routine(blink());
//
// A routine runs up to its first wait when started and is resumed by the frame loop after the
// per-frame work. It ends when it returns, when it is stopped, or when its owner's scene object
// is destroyed. Take a routine's parameters by value: it outlives the call that made it.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace cs {

class World;

enum class WaitKind { none, game_seconds, real_seconds, frame };

class Routine {
public:
    struct promise_type {
        World* world = nullptr;
        WaitKind wait = WaitKind::none;
        double wake_at = 0;       // game or real time at which the wait is over
        uint64_t set_frame = 0;   // frame in which the wait began: a wait lasts one frame at least
        bool done = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// Awaitables for use inside a routine.
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time (scaled; nothing passes while the time scale is 0).
inline WaitAwaiter wait(double seconds) { return {WaitKind::game_seconds, seconds}; }
// Waits `seconds` of real time, whatever the time scale.
inline WaitAwaiter wait_real(double seconds) { return {WaitKind::real_seconds, seconds}; }
// Waits until the next frame.
inline WaitAwaiter next_frame() { return {WaitKind::frame, 0}; }

}  // namespace cs
