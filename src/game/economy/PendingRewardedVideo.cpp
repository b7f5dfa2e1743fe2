#include "economy/PendingRewardedVideo.h"

#include <string>

#include "platform/log/Log.h"

bool PendingRewardedVideo::Show(std::string_view purpose) {
  eng::log::Debug(std::string("PendingRewardedVideo: no rewarded-video flow for ").append(purpose).append(
      " yet; nothing shown, nothing granted"));
  return false;
}

void PendingRewardedVideo::LoadRequest() {
  eng::log::Debug("PendingRewardedVideo: no rewarded-video loading yet; load request dropped");
}
