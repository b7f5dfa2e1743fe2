// LevelManager's advert side: what a watched rewarded video gives, the one-second interstitial timer
// with its "Ad In:" countdown and the occasions that show a due interstitial, and the review prompt.
#include <string>

#include "economy/EconomyManager.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quests/QuestsManager.h"
#include "services/AdManager.h"
#include "services/AndroidReviewManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"


namespace {

// The countdown of the interstitial timer runs over these counted seconds; the advert shows at the end.
constexpr int kCountdownFirst = 145;
constexpr int kCountdownLast = 149;
constexpr int kCountdownEnd = 150;
constexpr int kEarlyLoadLead = 25;    // seconds before secondsToShowAd at which a load is asked for
constexpr int kLoadRetrySeconds = 15;  // between load requests of a due interstitial

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (eng::GameObject* g = go.get()) g->SetActive(active);
}

void ClickSound() {
  if (SoundManager* sound = SoundManager::Instance()) sound->ButtonClickPlay();
}

CarController* PlayerCar() {
  CarManager* cars = CarManager::Instance();
  return cars ? cars->playerCar.get() : nullptr;
}

// The quest chain's flags, read by name: the quest work adds them.
bool QuestFlag(const char* name) {
  QuestsManager* quests = QuestsManager::Instance();
  const eng::FieldInfo* f = quests ? quests->type().field(name) : nullptr;
  if (!f || !f->get) return false;
  return eng::AsBool(f->get(quests)).value_or(false);
}

void ClearQuestFlag(const char* name) {
  QuestsManager* quests = QuestsManager::Instance();
  if (const eng::FieldInfo* f = quests ? quests->type().field(name) : nullptr; f && f->set) {
    f->set(quests, eng::Value{false});
  }
}

// What a rewarded video pays, each also said in the log.
void PayCash(int amount, bool rescue) {
  eng::log::Debug(std::string("LevelManager: ") + (rescue ? "no rewarded video could be shown; rescue pays " : "rewarded video pays ") +
                  std::to_string(amount) + " cash");
  if (EconomyManager* economy = EconomyManager::Instance()) economy->AddAmount(amount, 0, false, false);
}

void GrantUpgrade(int kind) {
  static constexpr const char* kNames[] = {"speed", "brake", "handling"};
  eng::log::Debug(std::string("LevelManager: rewarded video grants a ") + kNames[kind] + " level");
  if (CarManager* cars = CarManager::Instance()) {
    if (kind == 0) cars->UpgradeTheSpeedLevelWiseOnRv();
    if (kind == 1) cars->UpgradeTheBrakeLevelWiseForRV();
    if (kind == 2) cars->UpgradeTheHandlingLevelWiseForRV();
  }
}

void Repair() {
  if (CarController* car = PlayerCar()) {
    eng::log::Debug("LevelManager: the car repairs itself");
    car->repairNow = true;
  }
}

// The reward of `show`, when that show earned one; taken at most once.
bool TakeReward(AdManager* ads, int show) {
  if (!ads || !ads->canGiveReward || show == 0 || ads->rewardEarnedByShow != show) return false;
  ads->RewardIsGiven();
  return true;
}

}  // namespace

// ------------------------------------------------------------------ rewarded videos

bool LevelManager::VideoOnScreen() const {
  eng::Engine* e = gameObject().engine();
  return e && eng::AdService::Of(*e).showing();
}

int LevelManager::StartRewardedShow() {
  ClickSound();
  if (UIManager* ui = _UIManager.get()) SetActive(ui->popUpPanel, false);
  AdManager* ads = AdManager::Instance();
  if (!ads || !ads->isRewardedVideoLoaded()) {
    eng::log::Debug("LevelManager: no rewarded video is loaded; nothing shown");
    return 0;
  }
  return ads->ShowRewardedAd();
}

void LevelManager::ShowRewardedVideo(int cashAmount, AdRewardType type) {
  // A second tap while the video is coming up belongs to that video, not to a rescue.
  if (VideoOnScreen()) return;
  // Only the pop-ups' offers (not enough cash, a full can) rescue; FREE CASH without a video gives nothing.
  UIManager* ui = _UIManager.get();
  const bool fromPopUp = ui && ui->popUpPanel && ui->popUpPanel->activeSelf();
  const int show = StartRewardedShow();
  StartRoutine(CheckForReward(cashAmount, type, show, fromPopUp));
}

void LevelManager::ShowRewardedVideoForForUpgradingSpeed() {
  if (VideoOnScreen()) return;
  StartRoutine(CheckForRewardForUpgrading(UpgradeKind::Speed, StartRewardedShow()));
}
void LevelManager::ShowRewardedVideoForForUpgradingBrake() {
  if (VideoOnScreen()) return;
  StartRoutine(CheckForRewardForUpgrading(UpgradeKind::Brake, StartRewardedShow()));
}
void LevelManager::ShowRewardedVideoForForUpgradingHandling() {
  if (VideoOnScreen()) return;
  StartRoutine(CheckForRewardForUpgrading(UpgradeKind::Handling, StartRewardedShow()));
}

void LevelManager::ShowRewardedVideoToRepairCar(bool carRepair) {
  StartRewardedShow();
  if (ReferenceManager* refs = _referenceManager.get()) SetActive(refs->crossHair, true);
  StartRoutine(CheckForCarRepair(carRepair));
}

eng::Routine LevelManager::CheckForReward(int cashAmount, AdRewardType type, int show, bool rescue) {
  co_await eng::WaitRealtime(1.f);
  AdManager* ads = AdManager::Instance();
  if (type == AdRewardType::Cash) {
    const bool failed = ads && ads->isRewardedFailedToShow;
    if (failed) StartRoutine(BlockRewardedButtonUntilAVideoIsReady());
    if (TakeReward(ads, show)) {
      if (!failed) PayCash(cashAmount, false);
    } else if (rescue && show == 0 && cashAmount > 0) {
      // No video to watch at all: a player out of fuel and cash would be stuck for good.
      PayCash(cashAmount, true);
    }
  } else if (TakeReward(ads, show)) {
    Repair();
  }
  if (ads) ads->LoadRequestRewardedVideoAd();
}

// FREE CASH is greyed after a failed show, until another video has loaded and may show.
eng::Routine LevelManager::BlockRewardedButtonUntilAVideoIsReady() {
  UIManager* ui = _UIManager.get();
  eng::GameObject* b = ui ? ui->RewardedButton.get() : nullptr;
  eng::Button* button = b ? b->GetComponent<eng::Button>() : nullptr;
  if (!button) co_return;
  const eng::Ref<eng::Button> ref = button;
  button->interactable = false;
  co_await eng::WaitUntil{[] {
    const AdManager* ads = AdManager::Instance();
    return ads && ads->isRewardedVideoLoaded();
  }};
  if (eng::Button* again = ref.get()) again->interactable = true;
}

eng::Routine LevelManager::CheckForRewardForUpgrading(UpgradeKind kind, int show) {
  co_await eng::WaitRealtime(1.f);
  AdManager* ads = AdManager::Instance();
  if (TakeReward(ads, show)) GrantUpgrade(static_cast<int>(kind));
  if (ads) ads->LoadRequestRewardedVideoAd();
}

eng::Routine LevelManager::CheckForCarRepair(bool carRepair) {
  co_await eng::Wait(1.f);
  AdManager* ads = AdManager::Instance();
  // Granted whether or not a video was watched; a reward it earned is used up here.
  if (ads) ads->RewardIsGiven();
  if (carRepair) Repair();
  if (ads) ads->LoadRequestRewardedVideoAd();
}

// ------------------------------------------------------------------ interstitials

void LevelManager::StartAdRoutines() {
  StartRoutine(InterstitialAdTimer());
  StartRoutine(checkForReview());
}

eng::Routine LevelManager::InterstitialAdTimer() {
  for (;;) {
    co_await eng::WaitRealtime(1.f);
    AdManager* ads = AdManager::Instance();
    const int s = ++secondsPassed;
    if (s == secondsToShowAd - kEarlyLoadLead && ads && !ads->isInterstitialLoaded()) ads->LoadRequestInterstitial();
    if (s <= kCountdownLast) {
      EventAds = false;
      if (s < kCountdownFirst) continue;
    }
    UIManager* ui = _UIManager.get();
    if (s <= kCountdownLast || (s == kCountdownEnd && !EventAds)) {
      stopCheckingInstructions();
      if (ui) {
        SetActive(ui->instructionPanel, true);
        timeContainer = timer - s;
        eng::GameObject* strip = ui->instructionPanel.get();
        eng::GameObject* label = strip ? strip->child(0) : nullptr;
        if (eng::Text* text = label ? label->GetComponent<eng::Text>() : nullptr) {
          text->text = "Ad In: " + std::to_string(timeContainer);
        }
      }
      if (s == kCountdownLast) {
        ForPauseMenuAdIfNotEvent = true;
        continue;
      }
      if (s < kCountdownEnd) continue;
    }
    if (!EventAds) {
      if (ui) SetActive(ui->instructionPanel, false);
      CheckIfAdvertisementTime();
      ForPauseMenuAdIfNotEvent = false;
      if (ui) SetActive(ui->AdTimer, false);
    }
  }
}

void LevelManager::CheckIfAdvertisementTime() {
  if (secondsPassed <= secondsToShowAd) return;  // no interstitial is due yet
  AdManager* ads = AdManager::Instance();
  if (!ads || !ads->isInterstitialLoaded()) {
    if (secondsPassed - currenttime >= kLoadRetrySeconds) {
      currenttime = secondsPassed;
      if (ads) ads->LoadRequestInterstitial();
    }
    return;
  }
  const bool e = EventAds;
  checkForInstructionsFunc();
  if (UIManager* ui = _UIManager.get()) SetActive(ui->AdTimer, false);
  if (e) {
    EventAds = false;
    ForPauseMenuAdIfNotEvent = false;
  }
  if (ads->isInterstitialLoaded()) {
    secondsPassed = 0;
    currenttime = 0;
    ads->ShowInterstitialAd();
    if (e) ads->adOpen = false;  // the wrapper sets it again when the advert opens
  } else {
    secondsPassed = secondsToShowAd;
  }
  if (e) ClearQuestFlag("questCompleted");
}

// ------------------------------------------------------------------ review prompt

eng::Routine LevelManager::checkForReview() {
  for (;;) {
    co_await eng::Wait(1.f);
    const AdManager* ads = AdManager::Instance();
    if ((ads && ads->adOpen) || !QuestFlag("questCompleted")) continue;
    ClearQuestFlag("questCompleted");
    const QuestsManager* quests = QuestsManager::Instance();
    const int count = quests ? quests->prefForRequestReview : 0;
    if (count == lastReviewedCount_) continue;  // asked at this count already
    for (int n : ReviewRequestNumbers) {
      if (n == count) {
        lastReviewedCount_ = count;
        RateUs();
        break;  // a number listed twice asks once
      }
    }
  }
}

void LevelManager::RateUs() {
  if (AndroidReviewManager* review = AndroidReviewManager::Instance()) review->ReviewRequest();
}

// ------------------------------------------------------------------ thin operations for scene controls

void LevelManager::LoadAd() {
  if (AdManager* ads = AdManager::Instance()) ads->LoadRequestInterstitial();
}
void LevelManager::showAd() {
  if (AdManager* ads = AdManager::Instance()) ads->ShowInterstitialAd();
}
void LevelManager::loadRewardedAd() {
  if (AdManager* ads = AdManager::Instance()) ads->LoadRequestRewardedVideoAd();
}
void LevelManager::showRewardedAd() {
  if (AdManager* ads = AdManager::Instance()) ads->ShowRewardedAd();
}
