#pragma once
// Local notifications: the schedule (channel, texts, fire times) kept in notifications.json in the
// data folder and written at the end of a frame that changed it, and the notification that opened
// the game (the launch data, given by the app's --from-notification).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"

namespace eng {

struct NotificationChannel {
  std::string id, name, description;
  int importance = 3;
  bool canBypassDnd = false, canShowBadge = true, enableLights = true, enableVibration = true;
  int lockScreenVisibility = 1;
};

struct ScheduledNotification {
  std::string channelId, title, text, data;
  int badge = 0;
  double fireTime = 0.0;  // unix seconds
};

class NotificationService : public EngineSystem {
 public:
  static constexpr const char* kFileName = "notifications.json";
  explicit NotificationService(Engine& engine) : engine_(engine) {}
  ~NotificationService() override;
  static NotificationService& Of(Engine& engine) { return engine.system<NotificationService>(); }

  // The data of the notification that started this process; set by the app before the game runs.
  static void SetLaunchData(std::optional<std::string> data);
  std::optional<std::string> LastNotificationIntent() const;

  void RegisterChannel(const NotificationChannel& c);
  void Schedule(ScheduledNotification n);
  // Cancels every displayed and every scheduled notification.
  void CancelAll();
  const std::vector<ScheduledNotification>& scheduled() const { return scheduled_; }
  const std::vector<NotificationChannel>& channels() const { return channels_; }
  // Writes the schedule now if it changed (logged on failure).
  bool Save();

  void Frame() override {
    if (dirty_) Save();
  }

 private:
  Engine& engine_;
  std::vector<NotificationChannel> channels_;
  std::vector<ScheduledNotification> scheduled_;
  bool dirty_ = false;
};

}  // namespace eng
