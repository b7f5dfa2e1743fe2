/*
 * Judges a review request by how the link begins, and opens that link on launch. The opener and
 * the launch counter are process-wide, so all instances share them.
 */
#include "platform/services/Review.h"

#include "platform/core/Device.h"
#include "platform/log/Log.h"

namespace eng {

namespace {
ReviewService::UrlOpener& Opener() {
  static ReviewService::UrlOpener opener;
  return opener;
}
int g_launches = 0;
}  // namespace

void ReviewService::SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

int ReviewService::launchCount() { return g_launches; }

void ReviewService::RequestReviewFlow(const std::function<void(bool)>& done) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  const bool ok = link_.rfind("https://", 0) == 0 || link_.rfind("http://", 0) == 0;
  if (done) done(ok);
}

bool ReviewService::LaunchReviewFlow() {
  // Counted before the link is tried, so refused launches count too.
  ++g_launches;
  // Device::OpenURL checks the link (and logs it); only an accepted one reaches the system.
  if (!Device::OpenURL(link_)) return false;
  if (!Opener()) {
    log::Debug("review: no link opener here; the store page would open: " + link_);
    return true;
  }
  if (!Opener()(link_)) {
    log::Error("review: the system could not open " + link_);
    return false;
  }
  return true;
}

}  // namespace eng
