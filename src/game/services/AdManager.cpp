#include "services/AdManager.h"

#include "platform/log/Log.h"

void AdManager::Start() {
  if (eng::Engine* engine = gameObject().engine()) engine->DontDestroyOnLoad(gameObject());
}

void AdManager::ShowInterstitialAd() {
  eng::log::Debug("AdManager: interstitial requested");
  // Showing uses up the loaded interstitial; with none loaded there is nothing to show.
  if (!interstitialReady) return;
  interstitialReady = false;
}

void AdManager::LoadRequestInterstitial() {
  if (isInterstitialAdRequested || interstitialReady) return;
  isInterstitialAdRequested = true;
  eng::log::Debug("AdManager: interstitial load requested");
}
