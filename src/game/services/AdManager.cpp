#include "services/AdManager.h"

#include "platform/log/Log.h"

void AdManager::Start() {
  if (eng::Engine* engine = gameObject().engine()) engine->DontDestroyOnLoad(gameObject());
}

void AdManager::ShowInterstitialAd() { eng::log::Debug("AdManager: interstitial requested"); }
