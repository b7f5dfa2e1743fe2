/*
 * Runs jobs one at a time on a thread that holds the OpenGL context, or directly on the caller's
 * thread when there is no such thread. Post fills a single slot once the previous job is done, and
 * Wait blocks until the slot's job has finished. The mutex guards the slot and its flags, and one
 * condition variable signals every change.
 */
#include "platform/desktop/GlThread.h"

#include <pthread.h>

#include <utility>

#include "platform/log/Log.h"

namespace eng {

GlThread::GlThread(ContextSwitch bind, ContextSwitch release, bool threaded)
    : bind_(std::move(bind)), release_(std::move(release)) {
  if (!threaded) return;
  // A context can be current on only one thread at a time, so it is let go here before Loop binds
  // it.
  if (!release_()) {
    log::Error("Window: the OpenGL context cannot be handed to a drawing thread; drawing on the game's thread");
    return;
  }
  thread_ = std::thread([this] { Loop(); });
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return started_; });
  if (bound_) return;
  lock.unlock();
  // Once joined, the thread is no longer joinable, which makes Post run jobs inline.
  thread_.join();
  log::Error("Window: the OpenGL context cannot be made current on a drawing thread; drawing on the game's thread");
  if (!bind_()) log::Error("Window: the OpenGL context cannot be made current again");
}

GlThread::~GlThread() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return !busy_; });
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
  if (!bind_()) log::Error("Window: the OpenGL context cannot be made current again");
}

void GlThread::Loop() {
  pthread_setname_np(pthread_self(), "gl");
  const bool bound = bind_();
  {
    std::lock_guard lock(mutex_);
    started_ = true;
    bound_ = bound;
  }
  cv_.notify_all();
  if (!bound) return;
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return busy_ || stop_; });
      if (!busy_) break;
      job = std::move(job_);
    }
    // An exception leaving the thread would end the process, so it is kept for the next Post or
    // Wait to rethrow.
    std::exception_ptr failed;
    try {
      job();
    } catch (...) {
      failed = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
      if (failed && !failed_) failed_ = failed;
    }
    cv_.notify_all();
  }
  // Lets the destructor bind the context on its own thread after the join.
  release_();
}

void GlThread::Post(std::function<void()> job) {
  if (!thread_.joinable()) {
    job();
    return;
  }
  {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return !busy_; });
    // When this throws, the new job is not queued.
    if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
    job_ = std::move(job);
    busy_ = true;
  }
  cv_.notify_all();
}

void GlThread::Run(const std::function<void()>& job) {
  Post(job);
  Wait();
}

void GlThread::Wait() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return !busy_; });
  if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
}

}  // namespace eng
