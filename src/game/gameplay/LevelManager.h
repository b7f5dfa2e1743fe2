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

#include <glm/glm.hpp>

#include "foundation/Singleton.h"
#include "platform/time/Routine.h"

class UIManager;
class ReferenceManager;
class ShopManager;
class RCCCarHandler;
class Bus_Candidates_List;
class Check_If_Quest_Enable;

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
  // ---- the lift (LevelManagerLift.cpp): running, passengers aboard, miles since boarding (the stops
  // along the road read these), the stop being served and the figures on board.
  bool Lift_Quest_Started = false;
  bool picked_Candidates = false;
  float _Check_Miles_For_Dropping_Candidates = 0.f;
  eng::Ref<Bus_Candidates_List> _Ref_Candidates;
  std::vector<eng::Ref<eng::GameObject>> candidates_List;
  std::vector<eng::Ref<eng::GameObject>> Seated_Candidates_In_Car_List;
  int ID = 0, ID1 = 0, ID2 = 0;
  eng::Ref<eng::GameObject> figureLookTarget;
  bool check_IF_8_miles_are_Completed = false;
  eng::RoutineHandle _Miles_Co;
  std::vector<eng::Ref<eng::GameObject>> candidates_Drop_List;
  eng::Ref<eng::GameObject> dropLookTarget;
  bool lookTowardPlayer = false;
  // The ride is what the car's odometer counted from boarding; more than this many miles opens the drop.
  static constexpr float kLiftMiles = 8.f;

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

  // ---- the lift (LevelManagerLift.cpp)
  // The car's "Pick" collider entered a stop's zone: a pick-up there, or a drop with passengers aboard.
  void StopEntered(Check_If_Quest_Enable& zone);
  void check_Patch_For_Candidates(int val);
  void check_Patch_For_Candidates_1(int val);
  void check_Patch_For_Candidates_2(int val);
  void Instantiate_On_The_Front_Back_Seat(int _ID);
  void Instantiate_On_The_Right_Back_Seat(int _ID);
  void Instantiate_On_The_Left_Back_Seat(int _ID);
  void Stop_Pick_Instruction();
  void setGreenHighlighterForDrop();
  void check_Drop_Patch_For_Candidate_Last(int val);
  void Destroy_Candidates_On_Drop();
  void setActiveOtherThings();
  void set_Reference_For_Candidates();
  void set_Everything_After_Pickup();
  // The odometer reading at boarding.
  float boardingMiles() const { return boardingMiles_; }

  void Start() override;
  // Sizes, for the whole scene (inactive parts too), what would otherwise take memory mid-drive.
  static void ReserveForTheDrive(eng::Engine& engine);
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

  // The lift's scenes and ride.
  void PickUpAt(Check_If_Quest_Enable& zone);
  void DropAt(Check_If_Quest_Enable& zone);
  void LiftCameraTargets();
  void CutSceneView(bool on);
  void RestartDrive();
  void FillSeat(const eng::Ref<eng::GameObject>& seat, int _ID, bool& filled);
  void BoardingComplete(eng::Ref<eng::GameObject> lead);
  float RideMiles() const;
  eng::Routine LeadWalk(eng::Ref<eng::GameObject> figure);
  eng::Routine FollowerWalk(eng::Ref<eng::GameObject> figure, int seat);
  eng::Routine DropWalk(eng::Ref<eng::GameObject> figure, float wait, int path, int spot, float cleanUpAfter);
  eng::Routine Mileage();
  eng::Routine DropInstruction();
  eng::RoutineHandle _Drop_Instruct;
  eng::RoutineHandle walks_[3];  // the boarding or drop walks under way
  bool check_If_Added_Person = false, check_If_Added_Person1 = false, check_If_Added_Person2 = false;
  bool check_Rotation = false;
  bool check_If_Wrong_Drop = false;
  bool boarding_ = false;  // the lead walk of this pick-up has started: later waves board nobody again
  float boardingMiles_ = 0.f;
  // The stop whose group rides in the car, and where that group stood in it: the chunks are reused,
  // so the group goes back there after the drop rather than leaving that stop empty for good.
  eng::Ref<Bus_Candidates_List> carriedFrom_;
  glm::vec3 carriedHome_{0.f};
};
