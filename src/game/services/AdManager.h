#pragma once
// The advert wrapper. This first version keeps the flag the settings start-up's FirstAd reads and an
// interstitial request that is only logged; the advertising service itself is added by later work.
// It is an optional service: callers test Singleton<AdManager>::Instance() for presence.
#include "foundation/Singleton.h"

class AdManager : public Singleton<AdManager> {
 public:
  bool firstTimeAdShown = false;
  bool adOpen = false;                 // an interstitial is on screen
  bool isRewardedVideoLoaded = false;  // a rewarded video is ready to show
  bool AdClosed = false;  // an interstitial was closed; its consumer clears it
  bool isInterstitialAdRequested = false;  // an interstitial load is in flight
  bool interstitialReady = false;          // an interstitial is loaded (stands in for the service's handle)

  bool isInterstitialLoaded() const { return interstitialReady; }
  // Asks for an interstitial unless one is loaded or a request is in flight.
  void LoadRequestInterstitial();

  // The wrapper lives for the whole process once it started.
  void Start() override;
  void ShowInterstitialAd();

  static void Reflect(eng::Reflector<AdManager>& r) {
    r.field("firstTimeAdShown", &AdManager::firstTimeAdShown)
        .field("adOpen", &AdManager::adOpen)
        .field("isRewardedVideoLoaded", &AdManager::isRewardedVideoLoaded)
        .field("AdClosed", &AdManager::AdClosed)
        .field("isInterstitialAdRequested", &AdManager::isInterstitialAdRequested)
        .field("interstitialReady", &AdManager::interstitialReady)
        .property("isInterstitialLoaded", [](const AdManager& a) { return a.isInterstitialLoaded(); })
        .op("LoadRequestInterstitial", &AdManager::LoadRequestInterstitial)
        .op("ShowInterstitialAd", &AdManager::ShowInterstitialAd);
  }
};
