/*
 * Drives a button that offers a rewarded video for a speed upgrade: enabling it closes the pop-up
 * panel and checks availability, a press goes to LevelManager, and disabling requests a video if
 * none is loaded.
 */
#include "vehicle/SpeedUpgradeRV.h"

#include "economy/PendingRewardedVideo.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "platform/ui/Button.h"
#include "services/AdManager.h"

void SpeedUpgradeRV::OnEnable() {
  if (SoundManager* sound = SoundManager::Instance()) sound->ButtonClickPlay();
  if (UIManager* ui = UIManager::Instance(); ui && ui->popUpPanel) ui->popUpPanel->SetActive(false);
  LevelManager* level = LevelManager::Instance();
  // Availability is read once per enable; without a LevelManager the button is not interactable.
  if (eng::Button* button = gameObject().GetComponent<eng::Button>()) {
    button->interactable = level && level->isRewardVideoAvilable();
  }
}

void SpeedUpgradeRV::OnDisable() {
  const AdManager* ads = AdManager::Instance();
  if (ads && !ads->isRewardedVideoLoaded()) PendingRewardedVideo::LoadRequest();
}

void SpeedUpgradeRV::ShowRewardedVideo() {
  if (LevelManager* level = LevelManager::Instance()) level->ShowRewardedVideoForForUpgradingSpeed();
}
