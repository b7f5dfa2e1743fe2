#pragma once
// The services of both scenes: the advert wrapper, analytics, notifications, the review manager and
// remote configuration, each with its duplicate guard so either scene can start first; and the
// full-screen advert panel.
namespace eng {
class Engine;
class GameObject;
}  // namespace eng
class LevelManager;

namespace scenes {

struct AdvertValues {
  int secondsToShowAd = 120;  // seconds of play before an interstitial is due
  int timer = 150;            // the countdown reads timer - s: "Ad In: 5" ... "Ad In: 1"
  int firstReview = 3, secondReview = 10;  // completed-quest counts that ask for a review
};

void BuildServices(eng::Engine& engine, eng::GameObject& sceneRoot);
void BuildAdvertPanel(eng::Engine& engine);
void ApplyAdvertValues(LevelManager& level, const AdvertValues& values = {});

}  // namespace scenes
