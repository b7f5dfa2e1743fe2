#pragma once
// Asks the in-app review service for a review.
#include <memory>
#include <string>

#include "foundation/Singleton.h"
#include "platform/inspect/Reflect.h"
#include "platform/services/Review.h"
#include "platform/time/Routine.h"

class AndroidReviewManager : public Singleton<AndroidReviewManager> {
 public:
  std::string storePageLink = "https://trailmoor.example/store";
  std::unique_ptr<eng::ReviewService> _reviewManager;
  void ReviewRequest();
  static void Reflect(eng::Reflector<AndroidReviewManager>& r) {
    r.field("storePageLink", &AndroidReviewManager::storePageLink).op("ReviewRequest", &AndroidReviewManager::ReviewRequest);
  }

 private:
  eng::Routine RequestReview();
};

// Remote configuration: the game takes no values from it.
class RemoteConfigManager : public eng::Component {
 public:
  static void Reflect(eng::Reflector<RemoteConfigManager>&) {}
};
