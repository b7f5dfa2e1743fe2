/*
 * Turns a controller description into an index-based form and plays it. SetController drops bad
 * entries, resolves names to indices, orders transitions and events, then enters the default
 * state; a copied Animator shares that read-only result but has its own values and time. Update
 * hands the frame's delta to Advance, which moves the time, fires the events between the old and
 * new position, then looks for one transition. Setters write into values_, which runs parallel to
 * the compiled parameters, and the transition conditions read it later.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace eng {

// Shared between copies of an Animator, so it must not change once built; a new controller means a
// new Compiled.
struct Animator::Compiled {
  struct Condition {
    int param;
    AnimatorConditionMode mode;
    float threshold;
  };
  struct Transition {
    int from;  // -1: any state
    int to;
    std::vector<Condition> conditions;
    bool hasExitTime;
    float exitTime;
  };
  struct Event {
    int state;
    float time;
    std::string name;
  };
  std::vector<AnimatorParameter> params;
  std::vector<AnimatorState> states;
  std::vector<Transition> transitions;  // any-state ones first, then in the given order
  std::vector<Event> events;            // by state, then time
  int defaultState = 0;
};

namespace {

const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

// Sorts both sides into truth-like or numeric and wants them to agree: Bool with Greater gives
// truth false and boolean true, so it is refused. TakeTransition relies on this when it picks
// which field of a value to read.
bool ModeFits(AnimatorParameterType t, AnimatorConditionMode m) {
  const bool truth = m == AnimatorConditionMode::If || m == AnimatorConditionMode::IfNot;
  const bool boolean = t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
  return truth == boolean;
}

}  // namespace

std::string Animator::Who() const { return "Animator on '" + name() + "': "; }

// A copy carries on mid-state: time and event cursor come along together, so events already passed
// do not fire again in it. entries_ may start afresh, as it is compared only within one update of
// the same animator.
Animator::Animator(const Animator& other)
    : Component(other),
      updateMode(other.updateMode),
      speed(other.speed),
      compiled_(other.compiled_),
      values_(other.values_),
      state_(other.state_),
      time_(other.time_),
      eventCursor_(other.eventCursor_) {}

// Builds the result in a local and swaps it in at the end. The order matters: transitions and
// events refer to states and parameters by index, so those two lists must be final first. Without
// a usable state the previous controller is dropped as well; listeners stay registered either way.
bool Animator::SetController(const AnimatorController& src) {
  const std::string who = Who();
  auto c = std::make_shared<Compiled>();
  auto stateIndex = [&](std::string_view n) -> int {
    for (std::size_t i = 0; i < c->states.size(); ++i) {
      if (c->states[i].name == n) return static_cast<int>(i);
    }
    return -1;
  };
  auto paramIndex = [&](std::string_view n) -> int {
    for (std::size_t i = 0; i < c->params.size(); ++i) {
      if (c->params[i].name == n) return static_cast<int>(i);
    }
    return -1;
  };

  for (const auto& p : src.parameters) {
    if (p.name.empty() || paramIndex(p.name) >= 0) {
      log::Error(who + "parameter '" + p.name + "' is unnamed or named twice; left out");
      continue;
    }
    c->params.push_back(p);
  }
  for (const auto& s : src.states) {
    if (s.name.empty() || stateIndex(s.name) >= 0) {
      log::Error(who + "state '" + s.name + "' is unnamed or named twice; left out");
      continue;
    }
    AnimatorState st = s;
    // The negated comparison makes NaN fail too. The duration is later a divisor, so it must be
    // above 0.
    if (!(st.duration > 0.f) || !std::isfinite(st.duration)) {
      log::Error(who + "state '" + s.name + "' has duration " + std::to_string(s.duration) + "; using 1 s");
      st.duration = 1.f;
    }
    if (!(st.speed >= 0.f) || !std::isfinite(st.speed)) {
      log::Error(who + "state '" + s.name + "' has speed " + std::to_string(s.speed) + "; using 1");
      st.speed = 1.f;
    }
    c->states.push_back(std::move(st));
  }
  if (c->states.empty()) {
    log::Error(who + "the controller has no usable state");
    compiled_.reset();
    values_.clear();
    state_ = -1;
    return false;
  }
  if (!src.defaultState.empty()) {
    c->defaultState = stateIndex(src.defaultState);
    if (c->defaultState < 0) {
      log::Error(who + "default state '" + src.defaultState + "' does not exist; starting in '" +
                 c->states[0].name + "'");
      c->defaultState = 0;
    }
  }

  std::vector<Compiled::Transition> anyState, own;
  for (const auto& t : src.transitions) {
    const std::string what = "transition '" + t.from + "' -> '" + t.to + "'";
    // -1 means both "any state" and "not found", so the check below needs the "*" itself to tell
    // them apart.
    const int from = t.from == "*" ? -1 : stateIndex(t.from);
    const int to = stateIndex(t.to);
    if ((from < 0 && t.from != "*") || to < 0) {
      log::Error(who + what + " names an unknown state; left out");
      continue;
    }
    Compiled::Transition ct{from, to, {}, t.hasExitTime, t.exitTime};
    bool ok = true;
    for (const auto& cond : t.conditions) {
      const int p = paramIndex(cond.parameter);
      if (p < 0) {
        log::Error(who + what + " tests unknown parameter '" + cond.parameter + "'; left out");
        ok = false;
        break;
      }
      if (!ModeFits(c->params[p].type, cond.mode)) {
        log::Error(who + what + " tests " + TypeName(c->params[p].type) + " '" + cond.parameter +
                   "' with a condition for another type; left out");
        ok = false;
        break;
      }
      ct.conditions.push_back({p, cond.mode, cond.threshold});
    }
    // One bad condition drops the whole transition; dropping just the condition would let it be
    // taken more easily than described.
    if (!ok) continue;
    if (!t.hasExitTime && ct.conditions.empty()) {
      log::Error(who + what + " has neither conditions nor exit time; left out");
      continue;
    }
    if (t.hasExitTime && !(t.exitTime >= 0.f)) {
      log::Error(who + what + " has exit time " + std::to_string(t.exitTime) + "; left out");
      continue;
    }
    (from < 0 ? anyState : own).push_back(std::move(ct));
  }
  c->transitions = std::move(anyState);
  for (auto& t : own) c->transitions.push_back(std::move(t));

  for (const auto& e : src.events) {
    const int s = stateIndex(e.state);
    if (s < 0 || e.name.empty() || !(e.normalizedTime >= 0.f && e.normalizedTime <= 1.f)) {
      log::Error(who + "event '" + e.name + "' of state '" + e.state + "' at " + std::to_string(e.normalizedTime) +
                 " needs a known state, a name and a time in 0..1; left out");
      continue;
    }
    c->events.push_back({s, e.normalizedTime, e.name});
  }
  // Grouping by state lets FireEvents find its range by binary search; the stable sort keeps
  // events with equal state and time in the order given.
  std::stable_sort(c->events.begin(), c->events.end(), [](const Compiled::Event& a, const Compiled::Event& b) {
    return a.state != b.state ? a.state < b.state : a.time < b.time;
  });

  values_.assign(c->params.size(), Param{});
  for (std::size_t i = 0; i < c->params.size(); ++i) {
    const float d = c->params[i].defaultValue;
    // All three forms are filled from one number, and the parameter's type decides which is read:
    // 2.5 gives true, 3 and 2.5.
    values_[i] = Param{d != 0.f, static_cast<int>(std::lround(d)), d};
  }
  compiled_ = std::move(c);
  Enter(compiled_->defaultState);
  return true;
}

// ---------------------------------------------------------------- parameters

int Animator::FindParam(std::string_view n, AnimatorParameterType type, const char* action) const {
  // An index returned from here means the name exists with the right type, so callers use it on
  // values_ without further checks. -1 covers each failure, already logged with `action` as part
  // of the sentence.
  if (!compiled_) {
    log::Error(Who() + "cannot " + action + " '" + std::string(n) + "': no controller");
    return -1;
  }
  for (std::size_t i = 0; i < compiled_->params.size(); ++i) {
    const AnimatorParameter& p = compiled_->params[i];
    if (p.name != n) continue;
    if (p.type != type) {
      log::Error(Who() + "cannot " + action + " '" + std::string(n) + "': it is a " + TypeName(p.type) + ", not a " +
                 TypeName(type));
      return -1;
    }
    return static_cast<int>(i);
  }
  log::Error(Who() + "cannot " + action + " '" + std::string(n) + "': no such parameter");
  return -1;
}

void Animator::SetBool(std::string_view n, bool v) {
  if (int i = FindParam(n, AnimatorParameterType::Bool, "set bool"); i >= 0) values_[i].b = v;
}
bool Animator::GetBool(std::string_view n) const {
  const int i = FindParam(n, AnimatorParameterType::Bool, "read bool");
  return i >= 0 && values_[i].b;
}
void Animator::SetInt(std::string_view n, int v) {
  if (int i = FindParam(n, AnimatorParameterType::Int, "set int"); i >= 0) values_[i].i = v;
}
int Animator::GetInt(std::string_view n) const {
  const int i = FindParam(n, AnimatorParameterType::Int, "read int");
  return i >= 0 ? values_[i].i : 0;
}
void Animator::SetFloat(std::string_view n, float v) {
  if (int i = FindParam(n, AnimatorParameterType::Float, "set float"); i >= 0) values_[i].f = v;
}
float Animator::GetFloat(std::string_view n) const {
  const int i = FindParam(n, AnimatorParameterType::Float, "read float");
  return i >= 0 ? values_[i].f : 0.f;
}
void Animator::SetTrigger(std::string_view n) {
  // Stays set until a taken transition consumes it, ResetTrigger clears it or SetController
  // restores the defaults; setting it twice counts once.
  if (int i = FindParam(n, AnimatorParameterType::Trigger, "set trigger"); i >= 0) values_[i].b = true;
}
void Animator::ResetTrigger(std::string_view n) {
  if (int i = FindParam(n, AnimatorParameterType::Trigger, "reset trigger"); i >= 0) values_[i].b = false;
}
bool Animator::IsTriggerSet(std::string_view n) const {
  const int i = FindParam(n, AnimatorParameterType::Trigger, "read trigger");
  return i >= 0 && values_[i].b;
}

// ---------------------------------------------------------------- states

const std::string& Animator::currentState() const {
  // Static because a reference is returned. The other reference points into the compiled
  // description, so copy the name before replacing the controller.
  static const std::string none;
  return compiled_ && state_ >= 0 ? compiled_->states[state_].name : none;
}

float Animator::normalizedTime() const {
  if (!compiled_ || state_ < 0) return 0.f;
  const AnimatorState& s = compiled_->states[state_];
  const double n = time_ / s.duration;
  // A finished state reads 1, while a loop reads its fraction: 2.25 loops give 0.25, and exactly 2
  // loops give 0.
  if (!s.loop) return static_cast<float>(std::min(n, 1.0));
  return static_cast<float>(n - std::floor(n));
}

// Entering the current state again is a real restart: time and events begin anew and entries_
// still grows, so a listener that replays its own state is noticed.
void Animator::Enter(int state) {
  state_ = state;
  time_ = 0.0;
  // Just below 0, so that events at 0 fire on the first update.
  eventCursor_ = -1e-9;
  ++entries_;
}

bool Animator::Play(std::string_view stateName) {
  if (compiled_) {
    for (std::size_t i = 0; i < compiled_->states.size(); ++i) {
      if (compiled_->states[i].name == stateName) {
        Enter(static_cast<int>(i));
        return true;
      }
    }
  }
  log::Error(Who() + "cannot play '" +
             std::string(stateName) + "': " + (compiled_ ? "no such state" : "no controller"));
  return false;
}

void Animator::AddEventListener(std::string event, std::function<void()> fn) {
  // An empty function is ignored, as calling it in Fire would throw.
  if (fn) listeners_.emplace_back(std::move(event), std::move(fn));
}

void Animator::RemoveEventListeners(std::string_view event) {
  std::erase_if(listeners_, [&](const auto& l) { return l.first == event; });
}

void Animator::Fire(const std::string& event) {
  // Listeners may add listeners: index, and call a copy.
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    if (listeners_[i].first != event) continue;
    auto fn = listeners_[i].second;
    fn();
  }
}

// Fires the current state's events after `from` and up to and including `to`, so one exactly at
// the end fires now and not again next time. Positions count loops: from 0.9 to 2.2, an event at
// 0.1 is tried at 0.1, 1.1 and 2.1 and fires at the last two.
void Animator::FireEvents(double from, double to) {
  const std::shared_ptr<const Compiled> c = compiled_;  // a listener may replace the controller
  const int state = state_;
  const bool loop = c->states[state].loop;
  const std::uint64_t entry = entries_;
  auto first = std::lower_bound(c->events.begin(), c->events.end(), state,
                                [](const Compiled::Event& e, int s) { return e.state < s; });
  if (first == c->events.end() || first->state != state) return;
  // Occurrences of an event at time f are at k + f for every loop k reached (only k = 0 without loop).
  const double firstLoop = std::max(0.0, std::floor(from));
  const double lastLoop = loop ? std::floor(to) : 0.0;
  constexpr double kMaxLoopsPerUpdate = 16.0;  // a huge frame skips the rest instead of firing hundreds
  for (double k = firstLoop; k <= lastLoop && k < firstLoop + kMaxLoopsPerUpdate; k += 1.0) {
    for (auto it = first; it != c->events.end() && it->state == state; ++it) {
      const double at = k + it->time;
      if (at > from && at <= to) {
        Fire(it->name);
        if (entries_ != entry) return;  // a listener changed the state
      }
    }
  }
}

// Takes the first transition whose source, exit time and conditions all pass, so list order is
// priority. `normalized` is not wrapped: exit time 2.5 on a loop waits two and a half rounds.
bool Animator::TakeTransition(double normalized) {
  for (const auto& t : compiled_->transitions) {
    if (t.from >= 0 && t.from != state_) continue;
    // Without this, an any-state transition whose conditions still hold would restart its own
    // target on each update.
    if (t.from < 0 && t.to == state_) continue;
    if (t.hasExitTime) {
      const bool loop = compiled_->states[state_].loop;
      // A state without loop stops at 1, so a later exit time would never be reached; 1.5 is
      // treated as 1.
      const double exit = loop ? t.exitTime : std::min(t.exitTime, 1.f);
      if (normalized < exit) continue;
    }
    bool pass = true;
    for (const auto& cond : t.conditions) {
      const Param& v = values_[cond.param];
      const AnimatorParameterType type = compiled_->params[cond.param].type;
      // Bools and triggers only meet If and IfNot, which ModeFits ensured, so x does not matter
      // for them. Ints are compared as floats because the threshold is one.
      const float x = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
      switch (cond.mode) {
        case AnimatorConditionMode::If: pass = v.b; break;
        case AnimatorConditionMode::IfNot: pass = !v.b; break;
        case AnimatorConditionMode::Greater: pass = x > cond.threshold; break;
        case AnimatorConditionMode::Less: pass = x < cond.threshold; break;
        case AnimatorConditionMode::Equals: pass = x == cond.threshold; break;
        case AnimatorConditionMode::NotEqual: pass = x != cond.threshold; break;
      }
      if (!pass) break;
    }
    if (!pass) continue;
    // Consumed only after the full condition list has passed, so a trigger tested by a transition
    // that fails stays set for a later update.
    for (const auto& cond : t.conditions) {
      if (compiled_->params[cond.param].type == AnimatorParameterType::Trigger) values_[cond.param].b = false;
    }
    Enter(t.to);
    return true;
  }
  return false;
}

void Animator::Advance(float dt) {
  if (!compiled_ || state_ < 0) return;
  const AnimatorState& s = compiled_->states[state_];
  // Both speeds multiply: 0.1 s at animator speed 2 and state speed 0.5 moves 0.1 s. A zero,
  // negative or non-finite step leaves the time alone, yet events and transitions are still
  // checked, so a set trigger works with a zero delta.
  const double step = static_cast<double>(dt) * speed * s.speed;
  if (step > 0.0 && std::isfinite(step)) time_ += step;
  double n = time_ / s.duration;
  if (!s.loop && n > 1.0) {
    n = 1.0;
    time_ = s.duration;
  }
  const std::uint64_t entry = entries_;
  FireEvents(eventCursor_, n);
  // A listener's Play or SetController has already set a fresh cursor, which n would overwrite. A
  // failed SetController enters no state, hence the second test.
  if (entries_ != entry || !compiled_) return;
  eventCursor_ = n;
  TakeTransition(n);
}

void Animator::Update() {
  const Engine* e = gameObject().engine();
  if (!e) return;
  Advance(updateMode == UpdateMode::RealTime ? e->clock().unscaledDeltaTime : e->clock().deltaTime);
}

void Animator::Reflect(Reflector<Animator>& r) {
  r.field("speed", &Animator::speed)
      .field("updateMode", &Animator::updateMode)
      .property("state", [](const Animator& a) { return a.currentState(); })
      .property("normalizedTime", [](const Animator& a) { return a.normalizedTime(); })
      .op("SetTrigger", &Animator::SetTrigger)
      .op("ResetTrigger", &Animator::ResetTrigger)
      .op("SetBool", &Animator::SetBool)
      .op("GetBool", &Animator::GetBool)
      .op("SetInt", &Animator::SetInt)
      .op("GetInt", &Animator::GetInt)
      .op("SetFloat", &Animator::SetFloat)
      .op("GetFloat", &Animator::GetFloat)
      .op("Play", &Animator::Play)
      .op("IsInState", &Animator::IsInState);
}

}  // namespace eng
