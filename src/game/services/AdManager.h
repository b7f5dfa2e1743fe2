#pragma once
// The advert wrapper: the game's only contact with the advertising service. It keeps at most one
// loaded interstitial and one loaded rewarded video, shows them on request, and turns the service's
// callbacks into the flags the game reads. It is an optional service: callers test
// Singleton<AdManager>::Instance() for presence. The first wrapper of the process lives on across
// scene loads; later copies (each scene has one) destroy themselves.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Singleton.h"
#include "platform/services/AdService.h"
#include "platform/time/Routine.h"

class AdManager : public Singleton<AdManager> {
 public:
  bool firstTimeAdShown = false;
  bool AdClosed = false;     // an interstitial was closed; its consumer clears it
  bool ClosedTheAd = false;  // an interstitial was closed; the next frame clears adOpen
  bool adOpen = false;       // an interstitial is on screen
  eng::AdHandle interstitial;
  eng::AdHandle rewardedAd;
  eng::AdHandle rewardedInterstitialAd;  // never loaded
  bool isTesting = false;
  std::string interstitialAndroidAdId, interstitialIosAdId;
  float interstitialAdShowTime = 150.f;
  bool isInterstitialAdRequested = false;
  std::string RewardedVideoAndroidAdId, RewardedVideoIosAdId;
  bool isRewardedVideoAdRequested = false;
  bool isRewardedVideoAdClose = false;
  bool canGiveReward = false;
  // The latest rewarded show failed; cleared by the next show.
  bool isRewardedFailedToShow = false;
  static inline bool isAlreadyLoad = false;
  int loadRequestCounter = 0, showRVCounter = 0;
  // The show (its showRVCounter) whose reward canGiveReward holds, so that a check pays only the
  // video it asked for.
  int rewardEarnedByShow = 0;

  bool isInterstitialLoaded() const;
  bool isRewardedVideoLoaded() const;
  bool CanGiveReward() const { return canGiveReward; }
  bool isAdClose() const { return isRewardedVideoAdClose; }

  void LoadRequestInterstitial();
  void ShowInterstitialAd();
  void LoadRequestRewardedVideoAd();
  // Returns the show's number (showRVCounter), or 0 when nothing was shown.
  int ShowRewardedAd();
  void RewardIsGiven() { canGiveReward = false; }
  void DestroyCreatedRewarded();
  void ShowRewardedInterstitialAd() {}
  void StartResetRewarded();

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  static void Reflect(eng::Reflector<AdManager>& r);

 private:
  eng::Routine ResetRewarded();
  std::string_view InterstitialUnit() const;
  std::string_view RewardedUnit() const;
  bool duplicate_ = false;
};
