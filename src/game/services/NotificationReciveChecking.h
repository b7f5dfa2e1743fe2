/*
 * Declares the component whose check turns an opening notification into settings flags and a
 * callback.
 */
#pragma once
// Records the notification that opened the game.
#include <functional>
#include <string>

#include "platform/inspect/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

class NotificationReciveChecking : public eng::Component {
 public:
  // One slot shared by all instances: assigning it replaces the previous listener, and it may stay
  // empty.
  static inline std::function<void(const std::string&)> NotificationReciveCheckingCallBack;
  void CheckForTrigger();
  static void Reflect(eng::Reflector<NotificationReciveChecking>& r) {
    r.op("CheckForTrigger", &NotificationReciveChecking::CheckForTrigger);
  }

 private:
  eng::Routine Settle();
};
