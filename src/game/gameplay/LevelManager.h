#pragma once
// Controller of the gameplay scene: start-up, per-frame work, saving, hiding the player controls and
// freezing the game, the instruction reminders, the car-health watch, game over and its buttons, the
// hand item after a purchase, the animal-kill reward (LevelManager.cpp); pause, the shared pop-up and
// the welcome-back banner (LevelManagerPanels.cpp).
//
// The rewarded-video and interstitial flows and the review prompt are in LevelManagerAds.cpp, the
// quest panel in LevelManagerQuests.cpp, the store panel and its tabs in LevelManagerStore.cpp.
#include <functional>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/time/Routine.h"

class UIManager;
class ReferenceManager;
class ShopManager;
class RCCCarHandler;

enum class AdRewardType { Cash = 0, CarRepair = 1 };

class LevelManager : public Singleton<LevelManager> {
 public:
  using PopUpAction = std::function<void(int)>;

  eng::Ref<UIManager> _UIManager;
  eng::Ref<ReferenceManager> _referenceManager;
  eng::Ref<ShopManager> _shopManager;
  eng::Ref<RCCCarHandler> _rCCCarHandler;
  bool isPlayerHoldWeapon = false;
  bool isPlayerInCar = false;
  bool isPlayerDead = false;
  bool isHandNotEmpty = false;
  bool isGameOver = false;
  bool isFirstTime = false;
  int currentPickUpID = 0;
  std::vector<int> ReviewRequestNumbers;
  std::vector<eng::Ref<eng::GameObject>> Sitting_Candidates_List;
  eng::RoutineHandle _co;
  bool onPause = false, onPauseBtnClick = false;
  int secondsPassed = 0, currenttime = 0, secondsToShowAd = 0;
  bool EventAds = false, ForPauseMenuAdIfNotEvent = false;
  int timer = 199, timeContainer = 0;
  bool fire = false, onetime2 = false, first = false, second = false, third = false, fourth = false, fifth = false,
       onStore = false, onStoreBtnClick = false, onetime = false, onQuestClick = false, onQuest = false;
  bool firstTimeShownTheRepairPopUp = false;
  float miles = 0.f;
  // The lift: running, passengers aboard, miles since boarding (the stops along the road read these).
  bool Lift_Quest_Started = false;
  bool picked_Candidates = false;
  float _Check_Miles_For_Dropping_Candidates = 0.f;

  // ---- lifecycle
  void saveGameInternally();
  void TogglePlayerControlUI(bool _PlayerControlVisible, bool _isCrossHairVisible, bool _canStopAllPlayerContolres);
  void checkForInstructionsFunc();
  void stopCheckingInstructions();
  void GameOver();
  void OnHomeBtnClick();
  void OnRestartBtnClick();
  void OnSettingsBtnClick();
  void OnSettingsBackBtnClick();
  void EnablePickableObject(int _index);
  void AnimalKilled(bool _isGun);
  void setEngine();

  // ---- pause, pop-up, welcome back
  void onPauseClick();
  void OnPauseBtnClick();
  void OnResumeBtnClick();
  void conFigurePopupPanel(const std::string& _massageToShow, PopUpAction storeButton, bool canShowStoreButton,
                           int storeButtonValue, PopUpAction videoButton, bool canShowvideoButton, int videoButtonValue,
                           PopUpAction okayButton, bool canShowokayButton, int okayButtonValue,
                           const std::string& _amount);
  void conFigurePopupPanelForRepairing(const std::string& _massageToShow, PopUpAction storeButton,
                                       bool canShowStoreButton, int storeButtonValue, PopUpAction videoButton,
                                       bool canShowvideoButton, int videoButtonValue, PopUpAction okayButton,
                                       bool canShowokayButton, int okayButtonValue, const std::string& _amount);
  bool isRewardVideoAvilable() const;
  void Set_Welcome_Back_UI();
  void Off_WelcomeBack();
  void Reset_Welcome_Back_UI();
  void More_Games_Panel_Open();

  // ---- rewarded videos, interstitials and the review prompt (LevelManagerAds.cpp)
  void ShowRewardedVideo(int cashAmount, AdRewardType type);
  void ShowRewardedVideoToRepairCar(bool carRepair);
  void ShowRewardedVideoForForUpgradingSpeed();
  void ShowRewardedVideoForForUpgradingBrake();
  void ShowRewardedVideoForForUpgradingHandling();
  void CheckIfAdvertisementTime();
  void RateUs();
  void LoadAd();
  void showAd();
  void loadRewardedAd();
  void showRewardedAd();
  void StartAdRoutines();

  // ---- the quest panel (LevelManagerQuests.cpp)
  // Pointer-down on the quest button: asks the car manager to open the panel once the car is slow.
  void OnQuestBtn();
  // Opens the quest panel with every row showing its quest's state, and freezes play.
  void OnQuestBtnClick();
  void OnQuestCloseBtnClick();

  // ---- the store and the weapon panel (LevelManagerStore.cpp)
  // The playing screen's store button: the car manager's slow-down routine stops a moving car and
  // then calls OnStoreBtnClick (at once on foot).
  void onStoreClick();
  void OnStoreBtnClick();
  void OnStoreCloseBtnClick();
  void OpenMaintenanceStorePanel(int _index);
  void OpenWeaponStorePanel(int _index);
  void OpenCampStorePanel(int _index);
  void OpenCurrencyPanel(int _index);
  void OnWeaponBtnClick();
  void OnWeaponBackBtnClick();
  void buyStoreWeaponBtnClick(int _weaponIndex);
  void playerHoldWeapon(bool _isflag);
  // The upgrade hint after a panel closes in the car: the upgrade panel the first time, the arrow after.
  void ShowUpgradeHint();

  void Start() override;
  void Update() override;

  static void Reflect(eng::Reflector<LevelManager>& r);

 private:
  void StoreTab(int _index);
  eng::Routine CheckForInstructions();
  eng::Routine CarRepair();
  eng::Routine AnimalKilledReward(bool _isGun);
  // Advert flows; `show` is the rewarded show the check pays for (0: none was shown).
  eng::Routine InterstitialAdTimer();
  eng::Routine checkForReview();
  eng::Routine CheckForReward(int cashAmount, AdRewardType type, int show, bool rescue);
  enum class UpgradeKind { Speed, Brake, Handling };
  eng::Routine CheckForRewardForUpgrading(UpgradeKind kind, int show);
  eng::Routine CheckForCarRepair(bool carRepair);
  eng::Routine BlockRewardedButtonUntilAVideoIsReady();
  int StartRewardedShow();
  bool VideoOnScreen() const;
  int lastReviewedCount_ = -1;
};
