/*
 * Loads interstitial and rewarded adverts through the engine's ad service, shows them on request
 * and records what became of them. Start initialises the service, whose callback sends the first
 * request of each kind; a successful load stores the advert's handle and attaches a listener to
 * it. The listeners mostly set flags, and Update later acts on them: it ends the open state of a
 * closed interstitial and requests the next rewarded video. Callbacks can outlive the object, so
 * they hold a Ref and check it before touching any member. Handles are destroyed through the
 * service, and the member is emptied only if it still names the advert concerned.
 */
#include "services/AdManager.h"

#include <cstdio>
#include <string>

#include "foundation/GameManager.h"
#include "platform/log/Log.h"

namespace {
// The service's published test units.
constexpr const char* kTestInterstitialUnit = "test-interstitial";
constexpr const char* kTestRewardedUnit = "test-rewarded";

// Looked up afresh on each call and null when no engine is current, so callers have to test the
// result before using it.
eng::AdService* Service() {
  eng::Engine* engine = eng::Engine::Current();
  return engine ? &eng::AdService::Of(*engine) : nullptr;
}

// An advert's paid event, said in the log. Built in place: interstitials are paid mid-drive, where
// no frame may touch the heap.
void LogPaid(const char* kind, std::string_view currency, double value) {
  char line[160];
  // The currency is a string_view, which need not end in a zero byte, so its length is passed to
  // the format explicitly.
  const int n = std::snprintf(line, sizeof line, "%s ad paid %f %.*s.", kind, value,
                              static_cast<int>(currency.size()), currency.data());
  // snprintf returns the length the whole text needs, without the terminator. A result of 159 just
  // fits the 160 bytes; 160 or more means the line was cut, and a negative value is an error. Both
  // of those take the branch below, which builds the full text in strings and may allocate.
  if (n > 0 && static_cast<std::size_t>(n) < sizeof line) {
    eng::log::Debug(std::string_view(line, static_cast<std::size_t>(n)));
  } else {
    eng::log::Debug(std::string(kind) + " ad paid " + std::to_string(value) + " " + std::string(currency) + ".");
  }
}
}  // namespace

void AdManager::Start() {
  eng::Engine* engine = gameObject().engine();
  // The test on Instance() lets the registered wrapper carry on even when isAlreadyLoad is already
  // set; only a different object is turned away.
  if (isAlreadyLoad && Instance() != this) {
    // Another wrapper lives on; this copy goes without touching the service: the callbacks would
    // reach a destroyed object.
    duplicate_ = true;
    if (engine) engine->Destroy(gameObject());
    return;
  }
  if (engine) engine->DontDestroyOnLoad(gameObject());
  isAlreadyLoad = true;
  if (eng::AdService* ads = Service()) {
    eng::Ref<AdManager> self = this;
    // The first loads wait for the service's answer, by which time this object may be gone; the
    // Ref then gives null and nothing is requested.
    ads->Initialize([self] {
      if (AdManager* me = self.get()) {
        me->LoadRequestInterstitial();
        me->LoadRequestRewardedVideoAd();
      }
    });
  }
}

void AdManager::Update() {
  // adOpen outlasts the closed callback until this runs, so ShowInterstitialAd still refuses
  // between the close and the next Update.
  if (ClosedTheAd) {
    ClosedTheAd = false;
    adOpen = false;
  }
  // The flag is cleared before the request, so one close leads to one call here rather than one
  // per frame.
  if (isRewardedVideoAdClose) {
    isRewardedVideoAdClose = false;
    LoadRequestRewardedVideoAd();
  }
}

void AdManager::OnApplicationPause(bool paused) {
  GameManager& gm = GameManager::Instance();
  gm.isMusicMute = paused;
  gm.isSoundMute = paused;
}

// Read at each load request, so a change of isTesting affects the next advert requested, not one
// already loaded.
std::string_view AdManager::InterstitialUnit() const {
  return isTesting ? std::string_view(kTestInterstitialUnit) : std::string_view(interstitialAndroidAdId);
}
std::string_view AdManager::RewardedUnit() const {
  return isTesting ? std::string_view(kTestRewardedUnit) : std::string_view(RewardedVideoAndroidAdId);
}

bool AdManager::isInterstitialLoaded() const {
  eng::AdService* ads = Service();
  return ads && ads->IsLoaded(interstitial);
}

bool AdManager::isRewardedVideoLoaded() const {
  eng::AdService* ads = Service();
  return ads && ads->IsLoaded(rewardedAd);
}

void AdManager::LoadRequestInterstitial() {
  // The flag covers a request still in flight and the loaded check covers one that has been
  // answered, so repeated calls don't stack up requests.
  if (isInterstitialAdRequested || isInterstitialLoaded()) return;
  eng::AdService* ads = Service();
  if (!ads) return;
  // Set before Load because the answer clears it: if the answer came inside the call, setting it
  // afterwards would leave it true and block later requests.
  isInterstitialAdRequested = true;
  eng::Ref<AdManager> self = this;
  ads->Load(eng::AdKind::Interstitial, InterstitialUnit(), [self, ads](eng::AdHandle ad, const eng::AdError* error) {
    AdManager* me = self.get();
    if (!me) {
      // With the owner gone nobody would hold this handle, so the advert is released here.
      ads->Destroy(ad);
      return;
    }
    me->isInterstitialAdRequested = false;
    if (error || !ad) {
      // An answer with neither an advert nor an error is a failure too; the request is over.
      eng::log::Debug(error ? "Interstitial ad failed to load with error: " + error->message
                            : std::string("Interstitial ad failed to load."));
      // A failed request also drops the previous handle, which the check at the top had found not
      // loaded.
      ads->Destroy(me->interstitial);
      me->interstitial = {};
      return;
    }
    eng::log::Debug("Interstitial ad loaded.");
    me->interstitial = ad;
    eng::AdListener l;
    l.opened = [self] {
      eng::log::Debug("Interstitial ad opening.");
      if (AdManager* m = self.get()) {
        m->adOpen = true;
        m->isInterstitialAdRequested = false;
      }
    };
    l.closed = [self, ad] {
      eng::AdService* ads = Service();
      eng::log::Debug("Interstitial ad closed.");
      if (ads) ads->Destroy(ad);
      if (AdManager* m = self.get()) {
        m->AdClosed = true;
        m->ClosedTheAd = true;
        m->isInterstitialAdRequested = false;
        // Compared first because the member may already hold a later advert, which must not be
        // forgotten when this one closes.
        if (m->interstitial == ad) m->interstitial = {};
      }
    };
    l.failedToShow = [self, ad](const eng::AdError& e) {
      eng::AdService* ads = Service();
      eng::log::Debug("Interstitial ad failed to show with error: " + e.message);
      if (ads) ads->Destroy(ad);
      if (AdManager* m = self.get()) {
        m->isInterstitialAdRequested = false;
        if (m->interstitial == ad) m->interstitial = {};
      }
    };
    l.impression = [] { eng::log::Debug("Interstitial ad recorded an impression."); };
    l.clicked = [] { eng::log::Debug("Interstitial ad recorded a click."); };
    l.paid = [](std::string_view currency, double value) { LogPaid("Interstitial", currency, value); };
    ads->SetListener(ad, std::move(l));
  });
}

// Gives the caller no result: if no advert is ready it simply returns, and it does not start a
// load.
void AdManager::ShowInterstitialAd() {
  eng::AdService* ads = Service();
  // One advert at a time: a second show while one is up would be lost under it.
  if (!ads || adOpen || ads->showing() || !isInterstitialLoaded()) return;
  ads->Show(interstitial);
}

void AdManager::LoadRequestRewardedVideoAd() {
  if (isRewardedVideoAdRequested || isRewardedVideoLoaded()) return;
  eng::AdService* ads = Service();
  if (!ads) return;
  // Counts the requests that got past the guards above, not the calls.
  ++loadRequestCounter;
  eng::log::Debug("Rewarded ad load request " + std::to_string(loadRequestCounter));
  isRewardedVideoAdRequested = true;
  eng::Ref<AdManager> self = this;
  ads->Load(eng::AdKind::Rewarded, RewardedUnit(), [self, ads](eng::AdHandle ad, const eng::AdError* error) {
    AdManager* me = self.get();
    if (!me) {
      ads->Destroy(ad);
      return;
    }
    me->isRewardedVideoAdRequested = false;
    if (error || !ad) {
      eng::log::Debug(error ? "Rewarded ad failed to load with error: " + error->message
                            : std::string("Rewarded ad failed to load."));
      return;
    }
    eng::log::Debug("Rewarded ad loaded.");
    me->rewardedAd = ad;
    eng::AdListener l;
    l.opened = [self] {
      if (AdManager* m = self.get()) m->isRewardedVideoAdClose = false;
    };
    // Emptying the handle matters for the reload: Update sees the flag and calls
    // LoadRequestRewardedVideoAd, which returns early if a loaded advert is still held.
    l.closed = [self, ad] {
      eng::AdService* ads = Service();
      if (ads) ads->Destroy(ad);
      if (AdManager* m = self.get()) {
        m->isRewardedVideoAdClose = true;
        if (m->rewardedAd == ad) m->rewardedAd = {};
      }
    };
    l.failedToShow = [self, ad](const eng::AdError& e) {
      eng::AdService* ads = Service();
      eng::log::Debug("Rewarded ad failed to show with error: " + e.message);
      if (ads) ads->Destroy(ad);
      if (AdManager* m = self.get()) {
        m->isRewardedFailedToShow = true;
        if (m->rewardedAd == ad) m->rewardedAd = {};
        // Nothing closes a video that never showed: ask for the next one here.
        m->isRewardedVideoAdClose = true;
      }
    };
    l.impression = [] { eng::log::Debug("Rewarded ad recorded an impression."); };
    l.clicked = [] { eng::log::Debug("Rewarded ad recorded a click."); };
    l.paid = [](std::string_view currency, double value) { LogPaid("Rewarded", currency, value); };
    ads->SetListener(ad, std::move(l));
  });
}

// Returns 0 if nothing could be shown, otherwise the number of this show. With showRVCounter at 2
// the call returns 3, and an earned reward later writes 3 to rewardEarnedByShow, so a caller can
// tell its own reward from that of another show.
int AdManager::ShowRewardedAd() {
  eng::AdService* ads = Service();
  if (!ads || !isRewardedVideoLoaded()) return 0;
  // Both outcomes are reset before Show so that those of an earlier video are not taken for this
  // one's. A close that Update has not yet handled can be dropped, since a loaded advert is
  // already at hand.
  isRewardedVideoAdClose = false;
  isRewardedFailedToShow = false;
  ++showRVCounter;
  eng::log::Debug("Rewarded ad show " + std::to_string(showRVCounter));
  const int show = showRVCounter;
  // Copied because the reward arrives later, when rewardedAd may be empty or name another advert.
  const eng::AdHandle ad = rewardedAd;
  eng::Ref<AdManager> self = this;
  // Runs when the reward is earned, separately from the closed listener. Starting another show
  // does not clear canGiveReward, so the show number is what ties the reward to its video.
  ads->Show(ad, [self, ads, ad, show] {
    ads->Destroy(ad);
    if (AdManager* m = self.get()) {
      m->canGiveReward = true;
      m->rewardEarnedByShow = show;
      if (m->rewardedAd == ad) m->rewardedAd = {};
    }
  });
  return show;
}

void AdManager::DestroyCreatedRewarded() {
  if (eng::AdService* ads = Service()) ads->Destroy(rewardedAd);
}

// Returns without waiting: the destruction comes about two seconds later and applies to whichever
// advert rewardedAd holds by then.
void AdManager::StartResetRewarded() { StartRoutine(ResetRewarded()); }

eng::Routine AdManager::ResetRewarded() {
  co_await eng::Wait(2.f);
  DestroyCreatedRewarded();
  co_await eng::Wait(3.f);
}

void AdManager::Reflect(eng::Reflector<AdManager>& r) {
  using A = AdManager;
  // The strings are the registered names and are independent of the C++ identifiers, so renaming a
  // member does not rename its entry. The entries added with property have only a getter here and
  // are worked out when read.
  r.field("firstTimeAdShown", &A::firstTimeAdShown)
      .field("AdClosed", &A::AdClosed)
      .field("ClosedTheAd", &A::ClosedTheAd)
      .field("adOpen", &A::adOpen)
      .field("isTesting", &A::isTesting)
      .field("interstitialAndroidAdId", &A::interstitialAndroidAdId)
      .field("interstitialIosAdId", &A::interstitialIosAdId)
      .field("interstitialAdShowTime", &A::interstitialAdShowTime)
      .field("isInterstitialAdRequested", &A::isInterstitialAdRequested)
      .field("RewardedVideoAndroidAdId", &A::RewardedVideoAndroidAdId)
      .field("RewardedVideoIosAdId", &A::RewardedVideoIosAdId)
      .field("isRewardedVideoAdRequested", &A::isRewardedVideoAdRequested)
      .field("isRewardedVideoAdClose", &A::isRewardedVideoAdClose)
      .field("canGiveReward", &A::canGiveReward)
      .field("isRewardedFailedToShow", &A::isRewardedFailedToShow)
      .field("loadRequestCounter", &A::loadRequestCounter)
      .field("showRVCounter", &A::showRVCounter)
      .property("isInterstitialLoaded", [](const A& a) { return a.isInterstitialLoaded(); })
      .property("isRewardedVideoLoaded", [](const A& a) { return a.isRewardedVideoLoaded(); })
      .property("CanGiveReward", [](const A& a) { return a.CanGiveReward(); })
      .property("isAdClose", [](const A& a) { return a.isAdClose(); })
      .op("LoadRequestInterstitial", &A::LoadRequestInterstitial)
      .op("ShowInterstitialAd", &A::ShowInterstitialAd)
      .op("LoadRequestRewardedVideoAd", &A::LoadRequestRewardedVideoAd)
      .op("RewardIsGiven", &A::RewardIsGiven)
      .op("DestroyCreatedRewarded", &A::DestroyCreatedRewarded);
}
