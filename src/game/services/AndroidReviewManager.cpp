/*
 * Runs the review request as a routine: it asks a newly built service for the flow, waits one
 * frame, and launches only if the answer was positive.
 */
#include "services/AndroidReviewManager.h"

#include "platform/log/Log.h"

void AndroidReviewManager::ReviewRequest() { StartRoutine(RequestReview()); }

eng::Routine AndroidReviewManager::RequestReview() {
  eng::log::Debug("Review Manager");
  _reviewManager = std::make_unique<eng::ReviewService>(storePageLink);
  bool ok = false;
  _reviewManager->RequestReviewFlow([&ok](bool answer) { ok = answer; });
  co_await eng::NextFrame();
  if (!ok) {
    eng::log::Debug("Error");
    co_return;
  }
  _reviewManager->LaunchReviewFlow();
}
