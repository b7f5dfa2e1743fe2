/*
 * Plays the part of an advert provider as a small state machine that advances one step per Frame
 * call. Load queues a request that Frame answers when it falls due; Show takes a loaded handle,
 * copies its listener and picks the opening or failing step. Frame then moves the advert through
 * countdown, waiting and close, firing callbacks and updating the presenter on the way. State is
 * changed before the closing and failure callbacks run, so they can call back into the service and
 * show another advert.
 */
#include "platform/services/AdService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/log/Log.h"

namespace eng {

AdService::AdService(Engine& engine) : engine_(engine) {
  engine_.SetFrameHold(this);
}

AdService::~AdService() { engine_.SetFrameHold(nullptr); }

void AdService::Initialize(std::function<void()> done) {
  // The callbacks share this one mark, so a later call also postpones those still waiting.
  initFrame_ = engine_.clock().frameCount;
  if (done) initDone_.push_back(std::move(done));
}

void AdService::Load(AdKind kind, std::string_view unitId, LoadDone done) {
  ++loadsStarted_;
  // Said in place: the game asks for its next interstitial mid-drive, where no frame may touch the heap.
  const char* what = kind == AdKind::Rewarded ? "rewarded" : "interstitial";
  char line[160];
  const int n = std::snprintf(line, sizeof line, "ads: load %s for '%.*s'", what, static_cast<int>(unitId.size()),
                              unitId.data());
  // snprintf returns the full length even when it cuts the text, so n of 160 or more means
  // truncation. The interstitial wording takes 29 characters, so a unit id of up to 130 fits; a
  // longer one takes the string path below.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof line) {
    log::Debug(std::string_view(line, static_cast<std::size_t>(n)));
  } else {
    log::Debug("ads: load " + std::string(what) + " for '" + std::string(unitId) + "'");
  }
  // The delay is fixed here, but whether the load succeeds is read from behaviour_ when it falls
  // due.
  pending_.push_back({kind, engine_.clock().unscaledTime + behaviour_[Index(kind)].loadSeconds, std::move(done)});
}

AdService::Loaded* AdService::Find(AdHandle h) {
  for (Loaded& l : loaded_) {
    if (l.handle == h) return &l;
  }
  return nullptr;
}

const AdService::Loaded* AdService::Find(AdHandle h) const { return const_cast<AdService*>(this)->Find(h); }

void AdService::SetListener(AdHandle h, AdListener listener) {
  if (Loaded* l = Find(h)) l->listener = std::move(listener);
}

AdHandle AdService::Preload(AdKind kind) {
  const AdHandle h{nextId_++};
  loaded_.push_back({h, kind, {}});
  return h;
}

bool AdService::IsLoaded(AdHandle h) const { return h && Find(h) != nullptr; }

bool AdService::Show(AdHandle h, std::function<void()> earned) {
  // Points into loaded_, so everything needed from it is read before the erase below.
  const Loaded* l = Find(h);
  if (!l || step_ != Step::None) return false;
  shown_ = h;
  shownKind_ = l->kind;
  shownListener_ = l->listener;  // a handle released while it is up still gets its closing events
  earned_ = std::move(earned);
  closeRequested_ = false;
  if (behaviour_[Index(l->kind)].showOk) {
    step_ = Step::Opening;
    // The hold begins with Show itself, before the opened event goes out on a later step.
    held_ = true;
  } else {
    step_ = Step::Failing;
  }
  // Shown once: the client's handle is spent whatever happens next.
  loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(), [&](const Loaded& x) { return x.handle == h; }),
                loaded_.end());
  return true;
}

void AdService::Destroy(AdHandle h) {
  loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(), [&](const Loaded& x) { return x.handle == h; }),
                loaded_.end());
}

void AdService::CloseShown() {
  if (step_ == Step::Waiting) closeRequested_ = true;
}

void AdService::ClickShown() {
  if ((step_ == Step::Counting || step_ == Step::Waiting) && shownListener_.clicked) shownListener_.clicked();
}

void AdService::SetPresenter(AdPresenter* p) {
  presenter_ = p;
  // A presenter attached while an advert is up gets the current screen at once instead of waiting
  // for a change.
  Present();
}

void AdService::RemovePresenter(AdPresenter* p) {
  // Compares first, so an old presenter that leaves late does not detach its replacement.
  if (presenter_ == p) presenter_ = nullptr;
}

void AdService::Present() {
  if (presenter_) presenter_->Present(screen_);
}

void AdService::Frame() {
  const double now = engine_.clock().unscaledTime;
  if (!initDone_.empty() && engine_.clock().frameCount > initFrame_) {
    auto done = std::move(initDone_);
    initDone_.clear();
    for (auto& d : done) d();
  }
  // Walks by index and moves each entry out before its callback runs, because the callback may
  // call Load and reallocate pending_. A Show made from such a callback is picked up by the switch
  // below in this same call.
  for (std::size_t i = 0; i < pending_.size();) {
    if (pending_[i].due > now + 1e-9) {
      ++i;
      continue;
    }
    Pending p = std::move(pending_[i]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    switch (behaviour_[Index(p.kind)].load) {
      case AdBehaviour::Load::Ok: {
        const AdHandle h{nextId_++};
        loaded_.push_back({h, p.kind, {}});
        if (p.done) p.done(h, nullptr);
        break;
      }
      case AdBehaviour::Load::Error: {
        const AdError e{"No fill."};
        if (p.done) p.done({}, &e);
        break;
      }
      case AdBehaviour::Load::Nothing:
        if (p.done) p.done({}, nullptr);
        break;
    }
  }

  const AdListener& l = shownListener_;
  const AdScreen before = screen_;
  // One step per call: with showSeconds and closeAfter both 0, the first frame opens, the second
  // ends the countdown and earns, and the third closes.
  switch (step_) {
    case Step::None:
      break;
    case Step::Failing: {
      // Cleared before the callback, since Show refuses while a step is active.
      step_ = Step::None;
      shown_ = {};
      const AdListener done = std::move(shownListener_);  // the callback may show the next one
      shownListener_ = {};
      const AdError e{"The advert could not be shown."};
      if (done.failedToShow) done.failedToShow(e);
      break;
    }
    case Step::Opening:
      step_ = Step::Counting;
      countdownEnd_ = now + behaviour_[Index(shownKind_)].showSeconds;
      screen_ = {true, shownKind_, static_cast<int>(std::ceil(countdownEnd_ - now)), false};
      if (l.opened) l.opened();
      if (l.impression) l.impression();
      if (l.paid) l.paid("USD", 0.0);
      break;
    case Step::Counting:
      // Rounds up, so 4.2 seconds left shows 5. The small slack keeps floating-point error from
      // adding a second, and max stops at 0 once the end has passed.
      screen_.secondsLeft = std::max(0, static_cast<int>(std::ceil(countdownEnd_ - now - 1e-9)));
      if (now + 1e-9 >= countdownEnd_) {
        step_ = Step::Waiting;
        closableSince_ = now;
        screen_.canClose = true;
        // Runs once per advert, because step_ has already left Counting.
        if (shownKind_ == AdKind::Rewarded && behaviour_[Index(shownKind_)].earn && earned_) earned_();
      }
      break;
    case Step::Waiting: {
      const double closeAfter = behaviour_[Index(shownKind_)].closeAfter;
      if (closeAfter >= 0.0 && now + 1e-9 >= closableSince_ + closeAfter) closeRequested_ = true;
      if (closeRequested_) {
        step_ = Step::None;
        held_ = false;
        shown_ = {};
        screen_ = {};
        earned_ = nullptr;
        const AdListener done = std::move(shownListener_);
        shownListener_ = {};
        Present();
        if (done.closed) done.closed();
      }
      break;
    }
  }
  // The kind needs no comparison: it changes only together with visible.
  if (before.visible != screen_.visible || before.secondsLeft != screen_.secondsLeft ||
      before.canClose != screen_.canClose) {
    Present();
  }
}

}  // namespace eng
