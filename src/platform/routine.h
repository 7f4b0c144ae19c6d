// Routines: C++20 coroutines that wait in game time.
//
//   Routine TalkMannager::ScrollingText() {
//       for (...) { ...; co_await wait(TextSpeed); }
//   }
//   startRoutine(ScrollingText());
//
// A routine runs to its first wait when started. The engine resumes it in the frame pipeline
// (after the frame hooks) in the first frame in which its accumulated game time reaches the wait,
// counting from the frame after the one it was started in;
// at time scale 0 no time passes, so it stays suspended. The owning behaviour holds the routine;
// deactivating its object or unloading the scene destroys it. A routine may use the need()
// helpers: a HookAborted ends the routine and is reported like an aborted hook. Nothing else may
// be thrown.
//
// A routine's coroutine frame comes from RoutineFrames rather than the heap, so starting one in
// play allocates nothing.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

namespace trap {

// Where routines' coroutine frames live: blocks in size classes of 64 bytes up to 2 KiB, carved
// from 64 KiB slabs; a finished routine's block waits for the next routine of its class. The
// first slab is made with the first engine, so only a routine frame larger than 2 KiB, or more
// routines alive at once than a slab holds, reaches the heap. Routines run on the game's thread
// only. Under AddressSanitizer the frames come from the heap, so it still sees every misuse.
class RoutineFrames {
public:
    static void* take(std::size_t bytes);
    static void give(void* block, std::size_t bytes) noexcept;
    // Makes the first slab (the engine's constructor calls it).
    static void prepare();
};

class Routine {
public:
    struct promise_type {
        static void* operator new(std::size_t bytes) { return RoutineFrames::take(bytes); }
        static void operator delete(void* block, std::size_t bytes) noexcept {
            RoutineFrames::give(block, bytes);
        }
        float waitLeft = 0.0f;     // game seconds until the next resume
        std::exception_ptr error;  // what ended the body, if it threw
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    struct Wait {
        float seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<promise_type> h) const noexcept {
            h.promise().waitLeft = seconds;
        }
        void await_resume() const noexcept {}
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    [[nodiscard]] bool done() const { return !handle_ || handle_.done(); }
    // Advances game time by dt and resumes the routine when its wait has elapsed. Returns
    // whether the routine is still alive.
    bool advance(float dt) {
        if (done()) return false;
        auto& p = handle_.promise();
        p.waitLeft -= dt;
        if (p.waitLeft <= 0.0f) handle_.resume();
        return !done();
    }
    // Runs the body up to its first wait.
    void start() {
        if (!done()) handle_.resume();
    }
    // Rethrows what the body threw (once), so the engine can report it.
    void rethrowError() {
        if (handle_ && handle_.promise().error)
            std::rethrow_exception(std::exchange(handle_.promise().error, {}));
    }
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    std::coroutine_handle<promise_type> handle_{};
};

// co_await wait(seconds): suspend for that much game time.
inline Routine::Wait wait(float seconds) { return Routine::Wait{seconds}; }

}  // namespace trap
