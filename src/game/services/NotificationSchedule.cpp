/*
 * Hands one reminder to the notification service, with its channel and an absolute fire time. The
 * public-style ScheduleNotification only forwards to Schedule_Notification, which does the work
 * and does nothing without an engine.
 */
#include "services/NotificationSchedule.h"

#include <chrono>

#include "platform/scene/Engine.h"
#include "platform/services/Notifications.h"

void NotificationSchedule::ScheduleNotification(const std::string& title, const std::string& massage, int badge,
                                                int hoursToFire, const std::string& data) {
  Schedule_Notification(title, massage, badge, hoursToFire, data);
}

void NotificationSchedule::Schedule_Notification(const std::string& title, const std::string& massage, int badge,
                                                 int hoursToFire, const std::string& data) {
  eng::Engine* e = gameObject().engine();
  if (!e) return;
  eng::NotificationService& service = eng::NotificationService::Of(*e);
  eng::NotificationChannel channel;
  channel.id = "channel_id";
  channel.name = "Default Channel";
  channel.description = "Generic notifications";
  channel.importance = 4;
  channel.canBypassDnd = false;
  channel.canShowBadge = true;
  channel.enableLights = true;
  channel.enableVibration = true;
  channel.lockScreenVisibility = 1;
  // The channel is registered on each call, before the reminder that refers to it by the same id;
  // the two "channel_id" strings must stay equal.
  service.RegisterChannel(channel);
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The factor is a day's 86400 seconds, so hoursToFire counts days: 3 fires 259200 seconds from
  // now.
  service.Schedule({"channel_id", title, massage, data, badge, now + 86400.0 * hoursToFire});
}
