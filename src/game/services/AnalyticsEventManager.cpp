/*
 * Turns shop and quest event numbers into names and records them with the analytics service. Both
 * SendEvent forms build the name through EventName and end in LogEvent, which also takes
 * ready-made names. The quest number is kept in a member between calls, so the one-argument form
 * reuses the last value given.
 */
#include "services/AnalyticsEventManager.h"

#include "platform/log/Log.h"
#include "platform/services/Analytics.h"

std::string AnalyticsEventManager::EventName(int index, int variable) {
  static constexpr const char* kStore[] = {"Store_Coolant_bought",          "Store_EngineOil_bought",
                                           "Store_Gasoline_bought",         "Store_Weapons_Knife_bought",
                                           "Store_Weapons_Blowgun_bought",  "Store_Weapons_CrossBow_bought",
                                           "Store_Weapons_Shotgun_bought",  "Store_Weapons_Rifle_bought",
                                           "Store_Camp_bought"};
  // Index 3 gives kStore[2], "Store_Gasoline_bought"; index 10 with variable 3 gives
  // "Quest3_started".
  if (index >= 1 && index <= 9) return kStore[index - 1];
  if (index == 10) return "Quest" + std::to_string(variable) + "_started";
  if (index == 11) return "Quest" + std::to_string(variable) + "_completed";
  return "";
}

void AnalyticsEventManager::SendEvent(int _eventIndex) { LogEvent(EventName(_eventIndex, variable)); }

void AnalyticsEventManager::SendEvent(int _eventIndex, int value) {
  // Must be stored before the call below, which reads it to build the quest name.
  variable = value;
  SendEvent(_eventIndex);
}

void AnalyticsEventManager::LogEvent(std::string_view name) {
  const auto first = name.find_first_not_of(' ');
  // Only spaces are trimmed: "  Quest3_started " has first 2 and last 15, so 14 characters remain.
  // A name of spaces alone becomes empty here, because substr from npos would throw.
  name = first == std::string_view::npos ? std::string_view{} : name.substr(first, name.find_last_not_of(' ') - first + 1);
  eng::Engine* e = gameObject().engine();
  if (!e) return;
  try {
    // The service and the engine's own analytics share the one local sink here, so the event is
    // recorded once for both.
    eng::AnalyticsService::Of(*e).LogEvent(name);
  } catch (const std::exception& ex) {
    eng::log::Debug(std::string("analytics: logging failed: ") + ex.what());
  }
}

void AnalyticsEventManager::Reflect(eng::Reflector<AnalyticsEventManager>& r) {
  // The cast picks the one-argument overload; the bare name would be ambiguous.
  r.op("SendEvent", static_cast<void (AnalyticsEventManager::*)(int)>(&AnalyticsEventManager::SendEvent));
}
