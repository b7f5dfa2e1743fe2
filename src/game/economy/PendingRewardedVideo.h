#pragma once
// Asking the advert wrapper for a rewarded video ahead of a pop-up or panel that offers one.
#include <string_view>

class PendingRewardedVideo {
 public:
  // Requests a video unless one is loaded or on its way (nothing without the wrapper).
  static void LoadRequest();
};
