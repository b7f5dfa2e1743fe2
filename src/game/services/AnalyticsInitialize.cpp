/*
 * Sends the game's analytics events and prepares the service for them. Start keeps the first
 * instance and, after a short delay, asks for a dependency check whose "Available" answer switches
 * collection on. The event methods are generated from TRAILMOOR_ANALYTICS_EVENTS and go out
 * through Send, as do the numbered trip events. SendAnalyticsEvent is the entry by name: it
 * searches the same list and hands unlisted names to AnalyticsEventManager.
 */
#include "services/AnalyticsInitialize.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/services/Analytics.h"
#include "services/AnalyticsEventManager.h"

namespace {
constexpr float kDependencyCheckDelay = 0.5f;
}

void AnalyticsInitialize::Start() {
  eng::Engine* engine = gameObject().engine();
  if (!engine) return;
  // Each scene has one so that either scene can be started first; the first one lives on.
  if (Instance() != this) {
    engine->Destroy(gameObject());
    return;
  }
  engine->DontDestroyOnLoad(gameObject());
  Invoke("CheckDependencies", kDependencyCheckDelay, [this] {
    eng::Engine* e = gameObject().engine();
    if (!e) return;
    // The answer may come after this component is gone, so the callback holds a Ref and gives up
    // when it no longer resolves.
    eng::Ref<AnalyticsInitialize> self = this;
    eng::AnalyticsService::Of(*e).CheckDependencies([self](std::string_view status) {
      AnalyticsInitialize* me = self.get();
      if (!me) return;
      me->dependencyStatus = std::string(status);
      if (status == "Available") {
        me->InitializeAnalytics();
      } else {
        eng::log::Error("Could not resolve all analytics dependencies: " + me->dependencyStatus);
      }
    });
  });
}

void AnalyticsInitialize::InitializeAnalytics() {
  eng::log::Debug("Enabling data collection.");
  if (eng::Engine* e = gameObject().engine()) eng::AnalyticsService::Of(*e).SetCollectionEnabled(true);
  Analytics_ReadyTo_Use = true;
}

void AnalyticsInitialize::Send(std::string_view name) {
  if (!Analytics_ReadyTo_Use) InitializeAnalytics();
  if (eng::Engine* e = gameObject().engine()) eng::AnalyticsService::Of(*e).LogEvent(name);
}

// The method bodies, the reflected operations and the lookup table below all expand from the one
// list, so an event added there appears in all three.
#define TRAILMOOR_DEFINE_EVENT(op, name) \
  void AnalyticsInitialize::op() { Send(name); }
TRAILMOOR_ANALYTICS_EVENTS(TRAILMOOR_DEFINE_EVENT)
#undef TRAILMOOR_DEFINE_EVENT

// prefix + no + "_Entred", built on the stack: the patch event goes out while driving, in frames
// that must not touch the heap.
void AnalyticsInitialize::SendNumbered(std::string_view prefix, int no) {
  constexpr std::string_view kSuffix = "_Entred";
  char buf[64];
  // Keeps 16 characters free for the number, which needs at most 11 for a 32-bit int, and 7 for
  // the suffix, so a prefix is cut at 64 - 16 - 7 = 41. "SF_Trip_Patch_" with 12 gives
  // "SF_Trip_Patch_12_Entred", 14 + 2 + 7 = 23 characters.
  const std::size_t head = std::min(prefix.size(), sizeof buf - 16 - kSuffix.size());
  std::memcpy(buf, prefix.data(), head);
  char* end = std::to_chars(buf + head, buf + head + 16, no).ptr;
  std::memcpy(end, kSuffix.data(), kSuffix.size());
  Send(std::string_view(buf, static_cast<std::size_t>(end - buf) + kSuffix.size()));
}

void AnalyticsInitialize::SF_Trip_Patch_no_Entred(int no) { SendNumbered("SF_Trip_Patch_", no); }
void AnalyticsInitialize::SF_Trip_Night_no_Entred(int no) { SendNumbered("SF_Trip_Night_", no); }

void AnalyticsInitialize::Reflect(eng::Reflector<AnalyticsInitialize>& r) {
  using A = AnalyticsInitialize;
  r.field("dependencyStatus", &A::dependencyStatus)
      .field("Analytics_ReadyTo_Use", &A::Analytics_ReadyTo_Use)
      .field("Remote_Config", &A::Remote_Config)
      .op("InitializeAnalytics", &A::InitializeAnalytics);
#define TRAILMOOR_REFLECT_EVENT(fn, name) r.op(#fn, &A::fn);
  TRAILMOOR_ANALYTICS_EVENTS(TRAILMOOR_REFLECT_EVENT)
#undef TRAILMOOR_REFLECT_EVENT
}

void SendAnalyticsEvent(std::string_view name) {
  eng::log::Debug(std::string("analytics: ").append(name));
  struct Entry {
    std::string_view op;
    void (AnalyticsInitialize::*send)();
  };
#define TRAILMOOR_EVENT_ENTRY(fn, event) Entry{#fn, &AnalyticsInitialize::fn},
  static constexpr Entry kOps[] = {TRAILMOOR_ANALYTICS_EVENTS(TRAILMOOR_EVENT_ENTRY)};
#undef TRAILMOOR_EVENT_ENTRY
  // A listed operation ends the search even when no instance is present; its event is then
  // dropped, not passed on. "T_No_GasFilled" matches and sends "T_Bottle_GasFilled", while
  // "Quest3_started" matches nothing and falls through to the event manager.
  for (const Entry& e : kOps) {
    if (e.op != name) continue;
    if (AnalyticsInitialize* a = AnalyticsInitialize::Instance()) (a->*e.send)();
    return;
  }
  if (AnalyticsEventManager* events = AnalyticsEventManager::Instance()) events->LogEvent(name);
}
