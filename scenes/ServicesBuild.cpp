/*
 * Builds the objects behind adverts, analytics, notifications, reviews and remote configuration,
 * and hands a level its advert and review numbers. The service objects are split by lifetime: some
 * are created directly on the engine, the others under the scene root passed in. The advert panel
 * is built separately and starts hidden, with its presenter holding references to the parts it
 * shows. The three entry points share no state in this code.
 */
#include "scenes/ServicesBuild.h"

#include "gameplay/LevelManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "scenes/UiBuild.h"
#include "services/AdManager.h"
#include "services/AdvertPanel.h"
#include "services/AnalyticsEventManager.h"
#include "services/AnalyticsInitialize.h"
#include "services/AndroidReviewManager.h"
#include "services/NotificationEnabler.h"
#include "services/NotificationReciveChecking.h"
#include "services/NotificationSchedule.h"

namespace scenes {

namespace {
// Over every other canvas: an advert covers the whole game.
constexpr int kAdvertCanvasOrder = 1000;
}  // namespace

void BuildServices(eng::Engine& engine, eng::GameObject& sceneRoot) {
  // The wrappers that live on across scene loads are roots of their own.
  AdManager& ads = engine.CreateObject("AdManager").AddComponent<AdManager>();
  ads.interstitialAndroidAdId = "trailmoor-interstitial";
  ads.RewardedVideoAndroidAdId = "trailmoor-rewarded";
  engine.CreateObject("AnalyticsInitialize").AddComponent<AnalyticsInitialize>();
  eng::GameObject& notifications = engine.CreateObject("NotificationEnabler");
  notifications.AddComponent<NotificationSchedule>();
  NotificationReciveChecking& receiver = notifications.AddComponent<NotificationReciveChecking>();
  NotificationEnabler& enabler = notifications.AddComponent<NotificationEnabler>();
  // Both components sit on the same object, so the enabler's reference points to a sibling and not
  // across scenes.
  enabler._NotificationReciveChecking = &receiver;

  eng::GameObject& services = sceneRoot.CreateChild("Services");
  services.CreateChild("AnalyticsEventManager").AddComponent<AnalyticsEventManager>();
  services.CreateChild("AndroidReviewManager").AddComponent<AndroidReviewManager>();
  services.CreateChild("RemoteConfigManager").AddComponent<RemoteConfigManager>();
}

void BuildAdvertPanel(eng::Engine& engine) {
  using namespace ui;
  eng::GameObject& canvas = Canvas(engine, "AdvertCanvas", kAdvertCanvasOrder);
  // The presenter sits on the canvas and not on the panel, so switching the panel off below leaves
  // the presenter's own object active.
  AdvertPanel& presenter = canvas.AddComponent<AdvertPanel>();
  eng::GameObject& panel = Stretched(canvas, "AdvertPanel");
  AddImage(panel, {0.05f, 0.05f, 0.08f, 1.f});
  Label(panel, "Title", "Advertisement", {0.f, 120.f}, {1000.f, 120.f}, kCenter, 80.f);
  presenter.countdownText = &Label(panel, "Countdown", "", {0.f, -40.f}, {600.f, 100.f}, kCenter, 64.f);
  eng::Button& close = Button(panel, "CloseButton", "X", {-40.f, -40.f}, {110.f, 110.f}, kTopRight);
  eng::Ref<AdvertPanel> self = &presenter;
  // The listener captures a Ref and tests it on each click, so a press does nothing once the Ref
  // yields null.
  close.AddListener([self] {
    if (AdvertPanel* p = self.get()) p->Close();
  });
  // The button has its own active flag besides the panel's: activating the panel alone leaves it
  // hidden, so an advert can run before it may be closed.
  close.gameObject().SetActive(false);
  panel.SetActive(false);
  presenter.panel = &panel;
  presenter.closeButton = &close.gameObject();
}

// Overwrites whatever the level held before. With the default values the review list becomes {3,
// 10}, first request before second.
void ApplyAdvertValues(LevelManager& level, const AdvertValues& values) {
  level.secondsToShowAd = values.secondsToShowAd;
  level.timer = values.timer;
  level.ReviewRequestNumbers = {values.firstReview, values.secondReview};
}

}  // namespace scenes
