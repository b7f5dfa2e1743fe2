/*
 * Translates the intent of the notification that opened the game into settings flags, then tells
 * the registered listener. Without an intent it writes no flag and calls no one.
 */
#include "services/NotificationReciveChecking.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/Notifications.h"

void NotificationReciveChecking::CheckForTrigger() {
  eng::Engine* e = gameObject().engine();
  if (!e) return;
  eng::NotificationService& service = eng::NotificationService::Of(*e);
  service.CancelAll();
  const std::optional<std::string> intent = service.LastNotificationIntent();
  if (!intent) return;
  const std::string& d = *intent;
  // An intent with no flag of its own still counts as an opening: "general" sets only
  // OpenedGameThroughNotification.
  if (d == "rewarded") Prefs::Set(PrefKeys::rewardednotification, 1);
  if (d == "rewarded1") Prefs::Set(PrefKeys::rewardednotification1, 1);
  if (d == "general1") Prefs::Set(PrefKeys::generalnotification1, 1);
  eng::log::Debug("Push notification: " + d);
  Prefs::Set(PrefKeys::OpenedGameThroughNotification, 1);
  StartRoutine(Settle());
  // Called after the flags are written, so the listener can already read them.
  if (NotificationReciveCheckingCallBack) NotificationReciveCheckingCallBack(d);
}

eng::Routine NotificationReciveChecking::Settle() { co_await eng::Wait(0.1f); }
