#pragma once
// The in-app review service. Locally, launching the review flow opens the game's store page with
// the system's link opener (set by the window app); with none (headless) the request is logged.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class ReviewService {
 public:
  using UrlOpener = std::function<bool(std::string_view url)>;
  static void SetUrlOpener(UrlOpener opener);

  explicit ReviewService(std::string storePageLink) : link_(std::move(storePageLink)) {}
  // Answers at once: ok unless the link is no http(s) link.
  void RequestReviewFlow(const std::function<void(bool ok)>& done);
  // Opens the store page; false when it could not be opened (logged).
  bool LaunchReviewFlow();
  static int launchCount();  // review flows launched in this process

 private:
  std::string link_;
};

}  // namespace eng
