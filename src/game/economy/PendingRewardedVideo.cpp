/*
 * Passes the request straight to the AdManager singleton when one exists.
 */
#include "economy/PendingRewardedVideo.h"

#include "services/AdManager.h"

void PendingRewardedVideo::LoadRequest() {
  if (AdManager* ads = AdManager::Instance()) ads->LoadRequestRewardedVideoAd();
}
