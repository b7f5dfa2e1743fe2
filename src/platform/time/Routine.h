#pragma once
// Timed routines as C++20 coroutines:
//
//   eng::Routine Blink(Light& l) {
//     while (true) { l.toggle(); co_await eng::Wait(0.5f); }
//   }
//   handle_ = StartRoutine(Blink(light));   // on a component; runs to its first wait at once
//
// A routine can await Wait (game seconds), WaitRealtime (real seconds), NextFrame, NextFixedStep,
// WaitUntil (a predicate, checked once a frame) or another Routine (runs it and waits for its end).
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/Object.h"

namespace eng {

class RoutineScheduler;

enum class WaitKind : std::uint8_t { None, GameTime, RealTime, NextFrame, FixedStep, Until, Child };

class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    double until = 0.0;            // for time waits
    std::uint64_t afterFrame = 0;  // resume no earlier than the frame after this one
    std::uint64_t afterTick = 0;   // for fixed-step waits
    std::uint64_t child = 0;       // routine id awaited
    std::function<bool()> predicate;

    // Frames are kept for reuse by size once their routine ends, so a routine started in play
    // does not reach the heap when one of its size has run and ended before.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine inside another one runs it on the same owner and resumes when it ends.
  bool await_ready() const noexcept { return !h_; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

// Identifies a started routine. Cheap to copy and to forget; stopping a finished one does nothing.
// It refers to its scheduler weakly, so it stays safe after the engine is gone.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool IsRunning() const;
  void Stop();
  explicit operator bool() const { return IsRunning(); }
  std::uint64_t id() const { return id_; }

 private:
  friend class RoutineScheduler;
  RoutineHandle(ObjectHandle s, std::uint64_t id) : scheduler_(s), id_(id) {}
  ObjectHandle scheduler_;
  std::uint64_t id_ = 0;
};

// The waits take their length through a constructor rather than as aggregates: `Wait(1.f)` with
// parentheses is aggregate initialisation only from C++20 on, which not every compiler has.
struct Wait {
  constexpr explicit Wait(float s) noexcept : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitRealtime {
  constexpr explicit WaitRealtime(float s) noexcept : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct NextFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// The clock the scheduler reads; the engine owns both.
struct RoutineClock {
  double gameTime = 0.0;
  double realTime = 0.0;
  std::uint64_t frame = 0;
  std::uint64_t fixedTick = 0;
};

class RoutineScheduler : public Object {
 public:
  explicit RoutineScheduler(const RoutineClock& clock) : clock_(clock) {}
  ~RoutineScheduler() override;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Starts the routine for `owner` and runs it to its first wait.
  RoutineHandle Start(ObjectHandle owner, Routine routine);
  void Stop(std::uint64_t id);
  void StopAllOf(ObjectHandle owner);
  bool IsRunning(std::uint64_t id) const;

  void ResumeFixedStep();  // routines waiting for a fixed step
  void ResumeFrame();      // next frame, game-time, real-time and predicate waits
  std::size_t count() const;

  const RoutineClock& clock() const { return clock_; }

 private:
  friend class Routine;
  struct Entry {
    std::uint64_t id;
    ObjectHandle owner;
    Routine::Handle h;
    std::uint64_t parent = 0;  // routine waiting for this one
    bool stopped = false;
    bool running = false;
  };
  std::uint64_t Adopt(ObjectHandle owner, Routine::Handle h, std::uint64_t parent);
  Entry* find(std::uint64_t id);
  const Entry* find(std::uint64_t id) const;
  void Step(std::size_t index);  // resumes entries_[index] and handles its completion
  bool Ready(const Entry& e, bool fixedPhase) const;
  void Sweep();

  const RoutineClock& clock_;
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
  int depth_ = 0;  // nested resumes; entries are only erased at depth 0
};

}  // namespace eng
