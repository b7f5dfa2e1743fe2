/*
 * Keeps notification channels and scheduled notifications in memory and writes both lists as one
 * JSON document into the data folder. Adding a channel, scheduling and cancelling set dirty_, and
 * the next Frame or the destructor then calls Save, so several changes in one frame cost one
 * write. The launch data is separate: a single process-wide value that is not part of the
 * document.
 */
#include "platform/services/Notifications.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"

namespace eng {

namespace {
std::optional<std::string>& LaunchData() {
  // A function-local static is built on first use, so the launch data can be set before any
  // service exists.
  static std::optional<std::string> data;
  return data;
}
}  // namespace

NotificationService::~NotificationService() {
  // Catches changes made after the last Frame. Save reads the data folder through engine_, so the
  // engine must still be usable here.
  if (dirty_) Save();
}

void NotificationService::SetLaunchData(std::optional<std::string> data) { LaunchData() = std::move(data); }

std::optional<std::string> NotificationService::LastNotificationIntent() const { return LaunchData(); }

void NotificationService::RegisterChannel(const NotificationChannel& c) {
  // A known id is overwritten in place, so channels_ holds one entry per id, in the order of first
  // registration.
  for (NotificationChannel& have : channels_) {
    if (have.id == c.id) {
      have = c;
      return;
    }
  }
  channels_.push_back(c);
  dirty_ = true;
}

void NotificationService::Schedule(ScheduledNotification n) {
  scheduled_.push_back(std::move(n));
  dirty_ = true;
}

void NotificationService::CancelAll() {
  if (!scheduled_.empty()) dirty_ = true;
  scheduled_.clear();
}

bool NotificationService::Save() {
  // Cleared before the outcome is known: after a failed write, Frame tries again only once another
  // change sets it.
  dirty_ = false;
  const DataFolder* folder = engine_.dataFolder();
  if (!folder) return true;  // nowhere to keep it: a scene in a unit test
  const auto path = folder->path(kFileName);
  if (!path) return false;
  nlohmann::ordered_json j;
  // Created explicitly so that an empty list is written as [] and not as null.
  j["channels"] = nlohmann::ordered_json::array();
  for (const NotificationChannel& c : channels_) {
    j["channels"].push_back({{"id", c.id},
                             {"name", c.name},
                             {"description", c.description},
                             {"importance", c.importance},
                             {"canBypassDnd", c.canBypassDnd},
                             {"canShowBadge", c.canShowBadge},
                             {"enableLights", c.enableLights},
                             {"enableVibration", c.enableVibration},
                             {"lockScreenVisibility", c.lockScreenVisibility}});
  }
  j["scheduled"] = nlohmann::ordered_json::array();
  for (const ScheduledNotification& n : scheduled_) {
    j["scheduled"].push_back({{"channel", n.channelId},
                              {"title", n.title},
                              {"text", n.text},
                              {"badge", n.badge},
                              {"fireTime", n.fireTime},
                              {"data", n.data}});
  }
  // Texts come from the game; anything not UTF-8 is replaced rather than failing the write.
  const std::string text = j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  std::string error;
  if (!WriteFileAtomic(*path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, &error)) {
    log::Error("notifications: cannot write the schedule: " + error);
    return false;
  }
  return true;
}

}  // namespace eng
