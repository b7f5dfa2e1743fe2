#pragma once
// The shop and quest events, sent by index (no presence test), and the plain event sender.
#include <string>
#include <string_view>

#include "foundation/Singleton.h"

class AnalyticsEventManager : public Singleton<AnalyticsEventManager> {
 public:
  void SendEvent(int _eventIndex);
  void SendEvent(int _eventIndex, int value);
  void LogEvent(std::string_view _eventName);
  void SendError(const std::string& _Error) { LogEvent(_Error); }
  static std::string MergeString(const std::string& s1, int num, const std::string& s2) {
    return s1 + std::to_string(num) + s2;
  }
  // The name SendEvent(i) sends with `variable` as the quest number; empty for an unknown index.
  static std::string EventName(int index, int variable);

  static void Reflect(eng::Reflector<AnalyticsEventManager>& r);

 private:
  int variable = 0;
};
