#pragma once
// Replaces the phone's notifications by the re-engagement set at every start of the game, after
// recording the notification that opened it. One lives across scene changes.
#include "platform/inspect/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class NotificationSchedule;
class NotificationReciveChecking;

class NotificationEnabler : public eng::Component {
 public:
  eng::Ref<NotificationSchedule> notificationSchedule;
  eng::Ref<NotificationReciveChecking> _NotificationReciveChecking;
  bool ISGamePause = false;
  std::string productName = "Trailmoor";

  void NotificationSent(int x);
  void Awake() override;
  void OnEnable() override;
  void Update() override { ISGamePause = false; }
  static void Reflect(eng::Reflector<NotificationEnabler>& r);

 private:
  bool duplicate_ = false;
};
