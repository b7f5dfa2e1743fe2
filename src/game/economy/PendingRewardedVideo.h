#pragma once
// Stand-in for the rewarded-video flows that are not built yet (the repair video, the upgrade
// videos, loading a video ahead of a pop-up). It shows nothing and grants nothing: each call logs
// what was asked and returns false. The advert work replaces these calls with the real flows.
#include <string_view>

class PendingRewardedVideo {
 public:
  // A rewarded video for `purpose`; always refused.
  static bool Show(std::string_view purpose);
  // Asking the advert wrapper to load a video ahead of a pop-up that offers one.
  static void LoadRequest();
};
