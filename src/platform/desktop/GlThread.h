#pragma once
// The thread that owns the window's OpenGL context. Showing a frame blocks the thread that swaps:
// with a software OpenGL the picture is copied to the display server, which takes milliseconds in
// which that thread can do nothing else. On a thread of its own, one frame is shown while the game
// works out the next one.
//
// Jobs run one at a time, in order. Run() hands a job over and waits for it: the caller's data (the
// engine included) is the job's until it returns. Post() returns at once; whatever the caller does
// next must not touch what the job uses, and the next Run(), Post() or Wait() waits for it first.
// A job's exception comes out of the next Run(), Post() or Wait().
// Where the context cannot be made current on the thread, jobs run on the caller's thread instead.
//
// The context is moved by `bind` (make it current on the calling thread) and `release` (current on
// none), each false when it fails.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace eng {

class GlThread {
 public:
  using ContextSwitch = std::function<bool()>;
  // Takes the context, which must be current on the calling thread, over.
  // `threaded` false: every job runs on the calling thread (for comparing and measuring).
  GlThread(ContextSwitch bind, ContextSwitch release, bool threaded);
  // Finishes the work handed over and makes the context current on the calling thread again.
  ~GlThread();
  GlThread(const GlThread&) = delete;
  GlThread& operator=(const GlThread&) = delete;

  void Run(const std::function<void()>& job);
  void Post(std::function<void()> job);
  void Wait();
  bool threaded() const { return thread_.joinable(); }

 private:
  void Loop();

  ContextSwitch bind_, release_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::function<void()> job_;
  std::exception_ptr failed_;
  bool busy_ = false;
  bool stop_ = false;
  bool started_ = false, bound_ = false;  // the thread's start: is the context current there
  std::thread thread_;
};

}  // namespace eng
