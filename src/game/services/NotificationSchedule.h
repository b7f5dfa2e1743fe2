/*
 * Declares a component that keeps no state of its own and offers two scheduling calls. Their
 * parameter lists are identical, so the compiler cannot tell a caller that the wrong one was
 * picked.
 */
#pragma once
// Schedules one re-engagement notification on the game's channel.
#include <string>

#include "platform/inspect/Reflect.h"
#include "platform/scene/Component.h"

class NotificationSchedule : public eng::Component {
 public:
  void ScheduleNotification(const std::string& title, const std::string& massage, int badge, int hoursToFire,
                            const std::string& data);
  // hoursToFire counts days.
  void Schedule_Notification(const std::string& title, const std::string& massage, int badge, int hoursToFire,
                             const std::string& data);
  static void Reflect(eng::Reflector<NotificationSchedule>&) {}
};
