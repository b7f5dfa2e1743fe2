#pragma once
// Owner of the one player car: getting in and out (cameras, control canvases, audio listeners, driver
// model, body collider, tags), the slow-down routine that brakes before the player gets out or opens
// the quest panel, the store or the pause menu while driving, the release of the driving buttons after
// an advert, the interstitial on the first sit, the headlights (CarManager.cpp); the driving modes,
// self-driving, forward and reverse, the brake assists, the steering reduction with speed, the car
// lesson and the tutorial stops (CarManagerDriving.cpp); and the upgrade levels.
#include <optional>
#include <string>
#include <vector>

#include "foundation/PrefKeys.h"
#include "foundation/Singleton.h"
#include "platform/time/Routine.h"
#include "platform/ui/Ui.h"
#include "vehicle/DriveButton.h"
#include "vehicle/CarController.h"

namespace eng {
class VehicleSceneManager;
}
class ReferenceManager;
class LevelManager;
class RCCCarHandler;
class GlowingMaterial_Setting;

class CarManager : public Singleton<CarManager> {
 public:
  eng::Ref<CarController> playerCar;

  // ---- getting in and out
  eng::Ref<eng::VehicleSceneManager> _rccSceneManager;
  eng::Ref<ReferenceManager> _referanceManager;
  eng::Ref<LevelManager> _levelManager;
  eng::Ref<RCCCarHandler> _RccCarHandler;
  eng::Ref<GlowingMaterial_Setting> Door_Highlighter;
  bool getOut = false;
  bool firstTimeEnterCar = false;
  bool lights = false;
  eng::Ref<DriveButton> GasButton, BrakeButton, LeftButton, RightButton;
  eng::Ref<eng::Button> gasBtn, brakeBtn;
  eng::RoutineHandle _co1, _Car_Co, _Co_For_Quest, _Co_For_Shop;
  eng::Ref<eng::GameObject> AutoDriveTrigger, TriggerOnCar;
  float CarHitPoint = 100.f;  // the car's health
  eng::Ref<eng::GameObject> car_Positioning_Holder;  // the respawn point
  // Anchors of the lift's pick-up and drop scenes: the scene camera and two of its spots, the driver's
  // waving hand, the three points the hitch-hikers walk through around the car, the holder that carries
  // their group and the three seats.
  eng::Ref<eng::GameObject> cut_Scene_Camera, cut_Scene_Camera_Position2, hand_Anim_Camera_Transform_Pos, Hand_Obj;
  eng::Ref<eng::GameObject> first_Destination, second_Destination, third_Destination, Candidates_Taker_Parent;
  eng::Ref<eng::GameObject> Front_Seat_Transform, Right_Back_Seat_Transform, Left_Back_Seat_Transform;

  void registerRCCCar(int index);
  void dDegisterRCCCar(int index);
  void GetOutButton();
  void Lights();
  void showInterestitialOnSit();
  void LoadInterestitialAd();
  void Outro();
  void OutroOff();
  void cashAnimSpeed();
  // Gives the car back the brake torque of its brake upgrade ("BrakeUpgrade"), undoing the hard-brake
  // torques of the slow-down routine. An absent key reads as the first-run value: 0 would mean no brakes.
  void RestoreUpgradeBrakeTorque();

  // ---- driving modes
  bool AutoDriveSelection = false;  // automatic mode is selected
  bool AutoDrive = false;           // the car drives itself
  bool first = false;               // the engine button is in its started state
  bool notReversing = false;        // self-driving was started with the engine button
  bool ReverseCar = false;
  bool reverseBrake = false, reverseDone = false, ReverseState = false, forwardState = false, stoppedCar = false;
  static inline float HandleStaticUpgrades = 0.f;  // base steering angle, from "HandlingUpgrade"
  static inline float HighSteerAngle = 3.f;        // base high-speed steering angle
  bool AccelerationPressed = false, leftClickDone = false, AccelerationDone = false, rightClickDone = false,
       brakeDone = false;

  void selectUI();
  void AutoDriving();
  void ManualDriving();
  void OffAuto_Manual_Panel();
  void AutoDriveCar();
  void Forward();
  void Reverse();
  void OnLeftRccCanvasClick();
  void OnRightRccCanvasClick();
  void CarTutorialEnd();
  void Start_Quest_Turorial();
  void Stop_Quest_Tutorial();
  void Start_Shop_Tutorial();
  void Stop_Shop_Tutorial();
  void ReverseDone();
  void inForwardState();
  void stopEngineReverseState();
  void AccelerationButtonFalse();
  void ForwardIndicator();  // forward button highlighted, reverse not (automatic mode)
  void ReverseIndicator();

  // ---- upgrades: settings keys and levels 0..10 of top speed, brakes and steering
  std::string speedUpgrade{PrefKeys::SpeedUpgrade.key};
  std::string brakeUpgrade{PrefKeys::BrakeUpgrade.key};
  std::string HandlingUpgrade{PrefKeys::HandlingUpgrade.key};
  std::string speedCount{PrefKeys::SpeedCount.key};
  std::string BrakeCount{PrefKeys::BrakeCount.key};
  std::string HandlingCount{PrefKeys::HandlingCount.key};
  int speedcounter = 0;
  int Brakecounter = 0;
  int Handlingcounter = 0;
  // Entries 0..9: the price shown (and tested by the panel) for counter 0..9; entry 10: the cash kept
  // back while the tutorial is unfinished. Scene data.
  std::vector<int> LevelWiseCash;
  int totalCash = 0;  // the cash as the panel refresh last read it
  int total = 0;      // the cash as a level operation last read it

  // Levels 0..10 of each kind; 10 is finished. The purchase price of counter n is 50 + 10 n.
  static constexpr int kUpgradeLevels = 10;
  static constexpr int UpgradePrice(int counter) { return 50 + 10 * counter; }
  // A stored level outside 0..10 is logged and read as the nearest valid one.
  static int ClampLevel(int level, const char* kind);
  // LevelWiseCash[i], or nullopt (logged) when the scene's list has no such entry.
  std::optional<int> LevelCash(int i) const;

  // ---- upgrades (CarManagerUpgrades.cpp)
  void UpgradeTheSpeedLevelWise();
  void UpgradeTheHandlingLevelWise();
  void UpgradeTheBrakeLevelWise();
  void UpgradeTheSpeedLevelWiseOnRv();
  void UpgradeTheHandlingLevelWiseForRV();
  void UpgradeTheBrakeLevelWiseForRV();
  void UpgradeSpeed(float maxSpeed, int cashDeduction);
  void UpgradeHandling(float maxHandling, int cashDeduction);
  void UpgradeBrake(float maxBrake, int cashDeduction);
  void UpgradeSpeedForRv(float maxSpeed);
  void UpgradeHandlingForRv(float maxHandling);
  void UpgradeBrakeForRV(float maxBrake);
  void LevelUp(std::string str);
  void LevelUpHandling(std::string str);
  void LevelUpBraking(std::string str);
  void LevelUpPanelOff();
  void LevelUpPanelOffHandling();
  void LevelUpPanelOffBraking();
  void NechyWalaPowerUpClick();
  void PowerUpPanelBandKaro();
  // The upgrade operations and fields for the inspector; CarManager::Reflect includes them.
  static void ReflectUpgrades(eng::Reflector<CarManager>& r);

  void Start() override;

  static void Reflect(eng::Reflector<CarManager>& r);

 private:
  // Routines that run for the whole scene.
  eng::Routine getOutOfTheCar();
  eng::Routine carStop_After_Ad();
  eng::Routine brakingSystemForAutoDrive();
  eng::Routine ReversingTimeBrakeSystem();
  eng::Routine Car_Handling_Smooth();
  eng::Routine CheckCarTutorial();
  eng::Routine TutorialBrakeAppliedWhenOverlayComes();
  eng::Routine TutorialBrakeAppliedWhenOverlayComesForShop();
  // Ends the closing swing of every side door at once (the player is in).
  void ShutSideDoors();
  // Starts the driving-mode routines; CarManager::Start calls it.
  void StartDrivingRoutines();
  // One kind's upgrade: slot 0 speed, 1 handling, 2 brake.
  void BuyLevel(int kind, bool withCash);
  void ApplyUpgrade(int kind, float step, int cashDeduction, bool withCash);
  void ShowBanner(int kind, const std::string& str);
  void BannerOff(int kind);
};
