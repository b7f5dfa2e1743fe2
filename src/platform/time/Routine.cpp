/*
 * Runs coroutines cooperatively from a list: Start takes over a routine's frame and resumes it at
 * once, and each co_await then records in the promise what to wait for, which Ready compares with
 * the clock in a frame or fixed-step pass. Step does the resuming and, when an awaited routine
 * ends, goes straight on to the one awaiting it. Ending or stopping only marks an entry; Sweep
 * destroys the frame and erases the entry once no resume is on the stack, so list indices hold
 * across nested resumes. Frame memory is recycled through per-thread lists.
 */
#include "platform/time/Routine.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "platform/log/Log.h"

namespace eng {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseFrames = false;  // AddressSanitizer then still sees a frame used after its end
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kReuseFrames = false;
#else
constexpr bool kReuseFrames = true;
#endif
#else
constexpr bool kReuseFrames = true;
#endif

// Free frames by size class of 64 bytes, up to 4 KB, each list threaded through the frames
// themselves, so giving one back never allocates. Per thread; a thread's lists are never
// returned to the system (they hold at most the most frames that were ever alive at once).
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 64;
struct FreeFrame {
  FreeFrame* next;
};
struct FramePool {
  FreeFrame* free[kFrameClasses] = {};
};
FramePool& Frames() {
  thread_local FramePool* pool = new FramePool;
  return *pool;
}
// Rounds up to whole classes: 200 bytes gives 263 / 64 = 4, so the frame takes 256 bytes from list
// 3. Sizes 4033 to 4096 give 64, the last pooled class.
std::size_t FrameClass(std::size_t size) { return (size + kFrameClass - 1) / kFrameClass; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (!kReuseFrames || c == 0 || c > kFrameClasses) return ::operator new(size);
  FreeFrame*& head = Frames().free[c - 1];
  if (FreeFrame* f = head) {
    head = f->next;
    return f;
  }
  return ::operator new(c * kFrameClass);
}

// The size must give the same class as in operator new, or a small block would land in a list of
// larger ones. A frame freed on another thread joins that thread's list.
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  if (!kReuseFrames || c == 0 || c > kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  FreeFrame*& head = Frames().free[c - 1];
  head = new (frame) FreeFrame{head};
}

// Runs inside the coroutine's own catch handler, so the bare throw finds the exception again.
// Returning normally leads to the final suspend, so Step sees the routine as done and its awaiter
// carries on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::Error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    log::Error("routine ended by an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

bool Routine::await_suspend(Handle parent) {
  RoutineScheduler* s = parent.promise().scheduler;
  const RoutineScheduler::Entry* pe = s ? s->find(parent.promise().id) : nullptr;
  if (!pe) return false;  // not run by a scheduler: nothing to wait on
  // Copied now because Adopt appends to entries_, which may move the entries and leave pe
  // dangling.
  const std::uint64_t parentId = pe->id;
  Handle child = release();
  const std::uint64_t childId = s->Adopt(pe->owner, child, parentId);
  parent.promise().wait = WaitKind::Child;
  parent.promise().child = childId;
  auto it = std::find_if(s->entries_.begin(), s->entries_.end(),
                         [&](const RoutineScheduler::Entry& e) { return e.id == childId; });
  // The parent is still marked running here, so if the child ends at once Step does not resume it;
  // the return value below decides instead.
  s->Step(static_cast<std::size_t>(it - s->entries_.begin()));
  const RoutineScheduler::Entry* ce = s->find(childId);
  if (!ce || ce->stopped) {  // finished at once: carry on without suspending
    parent.promise().wait = WaitKind::None;
    return false;
  }
  return true;
}

// At game time 10.0 in frame 100, Wait(0.5f) sets until to 10.5 and afterFrame to 100, so even a
// zero wait resumes in frame 101 at the earliest. Needs the scheduler that Adopt puts in the
// promise.
void Wait::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::GameTime;
  p.until = p.scheduler->clock().gameTime + seconds;
  p.afterFrame = p.scheduler->clock().frame;
}
void WaitRealtime::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::RealTime;
  p.until = p.scheduler->clock().realTime + seconds;
  p.afterFrame = p.scheduler->clock().frame;
}
void NextFrame::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::NextFrame;
  p.afterFrame = p.scheduler->clock().frame;
}
void NextFixedStep::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::FixedStep;
  p.afterTick = p.scheduler->clock().fixedTick;
}
void WaitUntil::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::Until;
  p.predicate = predicate;
  p.afterFrame = p.scheduler->clock().frame;
}

bool RoutineHandle::IsRunning() const {
  auto* s = static_cast<RoutineScheduler*>(Object::Resolve(scheduler_));
  return s && s->IsRunning(id_);
}

void RoutineHandle::Stop() {
  if (auto* s = static_cast<RoutineScheduler*>(Object::Resolve(scheduler_))) s->Stop(id_);
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_) {
    if (e.h) e.h.destroy();
  }
}

std::uint64_t RoutineScheduler::Adopt(ObjectHandle owner, Routine::Handle h, std::uint64_t parent) {
  // Ids start at 1 and are not reused, so 0 can stand for no parent.
  const std::uint64_t id = nextId_++;
  h.promise().scheduler = this;
  h.promise().id = id;
  entries_.push_back(Entry{id, owner, h, parent});
  return id;
}

RoutineHandle RoutineScheduler::Start(ObjectHandle owner, Routine routine) {
  if (!routine.valid()) return {};
  const std::uint64_t id = Adopt(owner, routine.release(), 0);
  Step(entries_.size() - 1);
  if (depth_ == 0) Sweep();
  return RoutineHandle(handle(), id);
}

RoutineScheduler::Entry* RoutineScheduler::find(std::uint64_t id) {
  for (auto& e : entries_) {
    if (e.id == id) return &e;
  }
  return nullptr;
}
const RoutineScheduler::Entry* RoutineScheduler::find(std::uint64_t id) const {
  for (const auto& e : entries_) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

void RoutineScheduler::Stop(std::uint64_t id) {
  Entry* e = find(id);
  if (!e || e->stopped) return;
  // A routine stopping itself runs on to its next suspension, and Ready then refuses it; its frame
  // cannot be destroyed while it executes.
  e->stopped = true;
  // A routine being awaited belongs to its awaiter: stop the chain below it as well.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].parent == id && !entries_[i].stopped) Stop(entries_[i].id);
  }
  if (depth_ == 0) Sweep();
}

// Awaited routines are adopted with their awaiter's owner, so matching the owner also catches the
// chains below.
void RoutineScheduler::StopAllOf(ObjectHandle owner) {
  for (auto& e : entries_) {
    if (e.owner == owner) e.stopped = true;
  }
  if (depth_ == 0) Sweep();
}

bool RoutineScheduler::IsRunning(std::uint64_t id) const {
  const Entry* e = find(id);
  return e && !e->stopped;
}

std::size_t RoutineScheduler::count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

void RoutineScheduler::Step(std::size_t index) {
  Routine::Handle h = entries_[index].h;
  if (entries_[index].stopped || entries_[index].running || h.done()) return;
  // Guards against a nested call resuming a coroutine that is already executing, which is
  // undefined behaviour.
  entries_[index].running = true;
  h.promise().wait = WaitKind::None;
  ++depth_;
  h.resume();
  --depth_;
  // entries_ may have grown during the resume; indices stay valid because nothing is erased while
  // a routine runs.
  Entry& e = entries_[index];
  e.running = false;
  if (!h.done()) return;
  e.stopped = true;
  if (e.parent == 0) return;
  const std::uint64_t parentId = e.parent;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& p = entries_[i];
    // Resumes only a parent still waiting for this very child. One marked running is inside
    // Routine::await_suspend further up the stack and continues from there.
    if (p.id == parentId && !p.stopped && !p.running && p.h.promise().wait == WaitKind::Child &&
        p.h.promise().child == e.id) {
      Step(i);
      break;
    }
  }
}

bool RoutineScheduler::Ready(const Entry& e, bool fixedPhase) const {
  if (e.stopped || e.running) return false;
  const auto& p = e.h.promise();
  switch (p.wait) {
    case WaitKind::FixedStep:
      return fixedPhase && clock_.fixedTick > p.afterTick;
    case WaitKind::NextFrame:
      return !fixedPhase && clock_.frame > p.afterFrame;
    case WaitKind::GameTime:
      // The margin absorbs rounding in summed frame times: ten steps of 0.1 add up to just under
      // 1.0, yet a one-second wait from 0 ends there.
      return !fixedPhase && clock_.frame > p.afterFrame && clock_.gameTime + 1e-9 >= p.until;
    case WaitKind::RealTime:
      return !fixedPhase && clock_.frame > p.afterFrame && clock_.realTime + 1e-9 >= p.until;
    case WaitKind::Until:
      return !fixedPhase && clock_.frame > p.afterFrame && p.predicate && p.predicate();
    case WaitKind::Child:
    case WaitKind::None:
      return false;
  }
  return false;
}

void RoutineScheduler::ResumeFixedStep() {
  const std::size_t n = entries_.size();  // routines started during this pass wait for the next
  for (std::size_t i = 0; i < n; ++i) {
    if (Ready(entries_[i], true)) Step(i);
  }
  if (depth_ == 0) Sweep();
}

void RoutineScheduler::ResumeFrame() {
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (Ready(entries_[i], false)) Step(i);
  }
  if (depth_ == 0) Sweep();
}

// Destroys inside the predicate, while the handle is still intact; remove_if may then overwrite
// the slot. Survivors keep their order, which is the order the passes resume them in.
void RoutineScheduler::Sweep() {
  auto keep = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
    if (!e.stopped || e.running) return false;
    e.h.destroy();
    return true;
  });
  entries_.erase(keep, entries_.end());
}

}  // namespace eng
