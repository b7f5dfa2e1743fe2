/*
 * Keeps one instance alive across scenes and rebuilds the reminder set each time that instance is
 * enabled. OnEnable first has the opening notification checked, then calls NotificationSent, which
 * cancels what is there and schedules anew through the NotificationSchedule on the same object.
 * Without that component the cancelling still happens, but no reminder is set.
 */
#include "services/NotificationEnabler.h"

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/Notifications.h"
#include "services/NotificationReciveChecking.h"
#include "services/NotificationSchedule.h"

void NotificationEnabler::Awake() {
  eng::Engine* e = gameObject().engine();
  if (!e) return;
  for (NotificationEnabler* other : e->FindObjectsOfType<NotificationEnabler>(true)) {
    // Copies already marked are ignored, so that one always remains: if two exist at once, the
    // first to wake marks itself, and the second then finds no unmarked rival and stays.
    if (other != this && !other->duplicate_) {
      duplicate_ = true;
      e->Destroy(gameObject());
      return;
    }
  }
  e->DontDestroyOnLoad(gameObject());
}

void NotificationEnabler::OnEnable() {
  // A marked copy must not cancel and reschedule the surviving instance's reminders.
  if (duplicate_) return;
  if (NotificationReciveChecking* r = _NotificationReciveChecking.get()) r->CheckForTrigger();
  NotificationSent(0);
}

void NotificationEnabler::NotificationSent(int x) {
  eng::Engine* e = gameObject().engine();
  if (!e) return;
  eng::NotificationService::Of(*e).CancelAll();
  notificationSchedule = gameObject().GetComponent<NotificationSchedule>();
  NotificationSchedule* s = notificationSchedule.get();
  eng::log::Debug("NotificationEnabler: scheduling the reminders");
  if (!s) return;
  // 1 asks for a single reminder after one day; other values, such as the 0 from OnEnable,
  // schedule the whole table.
  if (x == 1) {
    s->ScheduleNotification(productName, "Come back and continue driving across deserts!", 1, 1, "general");
    return;
  }
  struct Reminder {
    const char* text;
    int badge, days;
  };
  static constexpr Reminder kReminders[] = {
      {"Drive and reach the border of Duravu!", 1, 1},
      {"Hunt animal to end your hunger.", 2, 2},
      {"Long roads are waiting for you. Come and continue your trip!", 3, 3},
      {"Upgrade your car and drive across different terrians!", 4, 5},
      {"Your car is runnig out of gas, come and refuel!", 5, 7},
      {"Come back and continue driving across deserts!", 6, 10},
  };
  for (const Reminder& r : kReminders) s->ScheduleNotification(productName, r.text, r.badge, r.days, "general");
}

void NotificationEnabler::Reflect(eng::Reflector<NotificationEnabler>& r) {
  r.field("ISGamePause", &NotificationEnabler::ISGamePause).op("NotificationSent", &NotificationEnabler::NotificationSent);
}
