#pragma once
// The advert wrapper. This first version keeps the flag the settings start-up's FirstAd reads and an
// interstitial request that is only logged; the advertising service itself is added by later work.
// It is an optional service: callers test Singleton<AdManager>::Instance() for presence.
#include "foundation/Singleton.h"

class AdManager : public Singleton<AdManager> {
 public:
  bool firstTimeAdShown = false;

  // The wrapper lives for the whole process once it started.
  void Start() override;
  void ShowInterstitialAd();

  static void Reflect(eng::Reflector<AdManager>& r) {
    r.field("firstTimeAdShown", &AdManager::firstTimeAdShown).op("ShowInterstitialAd", &AdManager::ShowInterstitialAd);
  }
};
