// CarManager's driving modes: the manual and automatic layouts, self-driving with the engine button,
// forward and reverse, the routines that hand the pedals over while braking and reversing in
// automatic mode, the steering reduction with speed, the car lesson and the tutorial stops that
// bring the car to rest when the tutorial points at the quest or the shop button.
#include <glm/glm.hpp>

#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/vehicle/DriveButtons.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/Auto_Manual.h"
#include "vehicle/CarManager.h"

namespace {

using Obj = eng::Ref<eng::GameObject>;

constexpr glm::vec4 kIndicatorOn{1.f, 234.f / 255.f, 0.f, 1.f};
constexpr glm::vec4 kIndicatorOff{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kClear{1.f, 1.f, 1.f, 0.f};

// Passes of the routines, in game seconds.
constexpr float kAssistPass = 0.03f;
constexpr float kSteeringPass = 0.3f;
constexpr float kLessonPass = 0.2f;
// The engine button and Forward re-arm the brake after this long, once the pedals have settled.
constexpr float kBrakeRearm = 2.f;

void Show(const Obj& go, bool on) {
  if (go) go->SetActive(on);
}

bool Held(const eng::Ref<DriveButton>& b) { return b && b->pressing; }

void Hold(const eng::Ref<DriveButton>& b, bool held) {
  if (DriveButton* p = b.get()) p->pressing = held;
}

// Disabling a button's component also lets go of it and drops its input.
void Enable(const eng::Ref<DriveButton>& b, bool on) {
  if (DriveButton* p = b.get()) p->SetEnabled(on);
}

void SetInteractable(const eng::Ref<DriveButton>& b, bool on) {
  if (!b) return;
  if (auto* s = b->gameObject().GetComponent<eng::Selectable>()) s->interactable = on;
}

void SetInteractable(const eng::Ref<eng::Button>& b, bool on) {
  if (b) b->interactable = on;
}

void Instruction(int index) {
  if (InstructionManager* im = InstructionManager::Instance()) {
    im->ShowSimpleInstrucion(index);
    im->curIndex = index;
  }
}

bool PlayerInCar() {
  LevelManager* lm = LevelManager::Instance();
  return lm && lm->isPlayerInCar;
}

// The gas button's picture is its first child.
void ShowGasImage(const eng::Ref<DriveButton>& gas, bool shown) {
  if (!gas) return;
  if (eng::GameObject* image = gas->gameObject().child(0)) image->SetActive(shown);
}

// One indicator button: highlight (child 0) and label colour (child 1).
void Indicate(const Obj& button, bool on) {
  if (!button) return;
  if (eng::GameObject* highlight = button->child(0)) highlight->SetActive(on);
  if (eng::GameObject* label = button->child(1)) {
    if (auto* g = label->GetComponent<eng::Graphic>()) g->color = on ? kIndicatorOn : kIndicatorOff;
  }
}

// Puts a layout object where its placeholder is.
void MoveTo(const Auto_Manual::Rect& button, const Auto_Manual::Rect& placeholder) {
  if (button && placeholder) button->anchoredPosition = placeholder->anchoredPosition;
}

void Anchor(const Auto_Manual::Rect& button, glm::vec2 anchor, glm::vec2 pivot) {
  if (!button) return;
  button->anchorMin = anchor;
  button->anchorMax = anchor;
  button->pivot = pivot;
}

void SetSprite(const Auto_Manual::Rect& button, const std::string& sprite) {
  if (!button) return;
  if (auto* image = button->gameObject().GetComponent<eng::Image>()) image->sprite = sprite;
}

bool AllUpgradesMaxed(const CarManager& cm) {
  return cm.speedcounter > 9 && cm.Brakecounter > 9 && cm.Handlingcounter > 9;
}

// The upgrade panel the first time the player picks a mode (or closes the picker) once upgrades are
// unlocked; afterwards the hint arrow that points at it.
void UpgradeHint(UIManager& ui) {
  if (Prefs::Get(PrefKeys::CarFirstTime) == 0) {
    Prefs::Set(PrefKeys::CarFirstTime, 1);
    Show(ui.UperWalaPoweUpsPanel, true);
    Show(ui.FullScreenTouch, true);
  } else if (Prefs::Get(PrefKeys::CarFirstTime) == 1) {
    Show(ui.NechyWalaArrow, true);
  }
}

// The tutorial's hard brake: the brake held, the gas locked, and this pass's brake input boosted by
// speed band (the package reads the buttons again on its next frame).
void HardBrake(CarManager& cm, float lowestBand) {
  CarController* car = cm.playerCar.get();
  if (!car) return;
  Hold(cm.BrakeButton, true);
  SetInteractable(cm.GasButton, false);
  const float s = car->speed;
  if (s > 150.f && s < 240.f) {
    car->brakeInput *= 31.f;
  } else if (s > 100.f && s < 150.f) {
    car->brakeInput *= 21.f;
  } else if (s > lowestBand && s < 100.f) {
    car->brakeInput *= 16.f;
  }
}

// The instruction strip and the speed read-out make way for the tutorial's cut-out.
void HideInstructions() {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  if (ui->instructionPanel) {
    if (auto* image = ui->instructionPanel->GetComponent<eng::Image>()) image->color = kClear;
    if (eng::GameObject* first = ui->instructionPanel->child(0)) first->SetActive(false);
  }
  if (ui->MPHMeter) ui->MPHMeter->gameObject().SetActive(false);
}

void ShowStoreButton(bool on) {
  if (UIManager* ui = UIManager::Instance()) Show(ui->StoreButton, on);
}

// The two button layouts: the buttons actually used move to the placeholders of the chosen layout,
// the brake takes that layout's picture, and only the other layout's selection button can be pressed.
void PlaceLayout(Auto_Manual& am, bool automatic) {
  SetInteractable(am.AutoBtnSelection, !automatic);
  SetInteractable(am.ManualBtnSelection, automatic);
  Anchor(am.brakeBtnManual, {1.f, 0.f}, {0.5f, 0.5f});
  if (automatic) {
    Anchor(am.RightButtonManual, {1.f, 0.f}, {1.f, 0.f});
  } else {
    Anchor(am.RightButtonManual, {0.f, 0.f}, {0.5f, 0.5f});
  }
  Anchor(am.LeftButtonManual, {0.f, 0.f}, {0.5f, 0.5f});
  const auto place = [automatic](const Auto_Manual::Rect& button, const Auto_Manual::Rect& inAuto,
                                 const Auto_Manual::Rect& inManual) { MoveTo(button, automatic ? inAuto : inManual); };
  place(am.brakeBtnManual, am.brakeButtonAuto, am.brakeButtonAutoToManual);
  place(am.LeftButtonManual, am.LeftButtonAuto, am.LeftButtonAutoToManual);
  place(am.RightButtonManual, am.RightButtonAuto, am.RightButtonAutoToManual);
  place(am.GetOutManual, am.GetOutAuto, am.GetOutAutoToManual);
  place(am.CameraManual, am.CameraAuto, am.CameraAutoToManual);
  place(am.LightManual, am.LightAuto, am.LightAutoToManual);
  place(am.LightsButton, am.LightAuto, am.LightAutoToManual);
  place(am.SelectionManual, am.SelectionAuto, am.SelectionAutoToManual);
  SetSprite(am.brakeBtnManual, automatic ? am.BrakeImgForAuto : am.BrakeImageForManual);
}

}  // namespace

// ---------------------------------------------------------------- indicators and mode selection

void CarManager::ForwardIndicator() {
  if (UIManager* ui = UIManager::Instance()) {
    Indicate(ui->ForwardButton, true);
    Indicate(ui->ReverseButton, false);
  }
}

void CarManager::ReverseIndicator() {
  if (UIManager* ui = UIManager::Instance()) {
    Indicate(ui->ForwardButton, false);
    Indicate(ui->ReverseButton, true);
  }
}

void CarManager::selectUI() {
  if (UIManager* ui = UIManager::Instance()) {
    Show(ui->Manual_Auto_Panel, true);
    if (ui->NechyWalaArrow && ui->NechyWalaArrow->activeSelf()) ui->NechyWalaArrow->SetActive(false);
  }
  if (LevelManager* lm = LevelManager::Instance()) lm->CheckIfAdvertisementTime();
}

void CarManager::OffAuto_Manual_Panel() {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  Show(ui->Manual_Auto_Panel, false);
  if (!PlayerInCar()) return;
  if (Prefs::Get(PrefKeys::Quest_Tutorial3) == 1) UpgradeHint(*ui);
  if (AllUpgradesMaxed(*this)) Show(ui->NechyWalaArrow, false);
}

void CarManager::AutoDriving() {
  UIManager* ui = UIManager::Instance();
  if (ui && Prefs::Get(PrefKeys::Upgrades) == 1) UpgradeHint(*ui);
  RestoreUpgradeBrakeTorque();

  AutoDriveSelection = true;
  if (ui) {
    Show(ui->ForwardButton, true);
    Show(ui->ReverseButton, true);
  }
  ForwardIndicator();
  Enable(BrakeButton, false);  // armed by the engine button
  Auto_Manual* am = Auto_Manual::Instance();
  if (am) PlaceLayout(*am, true);
  if (ui) Show(ui->Manual_Auto_Panel, false);
  ShowGasImage(GasButton, false);
  if (am && am->start_Stop_Engine) am->start_Stop_Engine->gameObject().SetActive(true);
}

void CarManager::ManualDriving() {
  UIManager* ui = UIManager::Instance();
  if (ui && Prefs::Get(PrefKeys::Upgrades) == 1) UpgradeHint(*ui);
  RestoreUpgradeBrakeTorque();

  AutoDriveSelection = false;
  if (ui) {
    Show(ui->ForwardButton, false);
    Show(ui->ReverseButton, false);
  }
  Enable(BrakeButton, true);
  Auto_Manual* am = Auto_Manual::Instance();
  if (am) PlaceLayout(*am, false);
  if (ui) Show(ui->Manual_Auto_Panel, false);
  ShowGasImage(GasButton, true);
  if (am && am->start_Stop_Engine) {
    am->start_Stop_Engine->gameObject().SetActive(false);
    am->start_Stop_Engine->sprite = am->EngineStartImg;
  }
  first = false;
  notReversing = false;
  AutoDrive = false;
}

// ---------------------------------------------------------------- self-driving, forward, reverse

void CarManager::AutoDriveCar() {
  Auto_Manual* am = Auto_Manual::Instance();
  if (first) {
    first = notReversing = AutoDrive = false;
    if (am && am->start_Stop_Engine) am->start_Stop_Engine->sprite = am->EngineStartImg;
    Hold(BrakeButton, false);
    stoppedCar = false;
    ForwardIndicator();
    Invoke("stopEngineReverseState", kBrakeRearm, [this] { stopEngineReverseState(); });
    reverseBrake = reverseDone = false;
  } else {
    first = notReversing = AutoDrive = true;
    if (am && am->start_Stop_Engine) am->start_Stop_Engine->sprite = am->EngineStopImg;
    Enable(BrakeButton, true);
    stoppedCar = ReverseCar = false;
    ForwardIndicator();
  }
}

void CarManager::Reverse() {
  if (!AutoDriveSelection || !notReversing) return;
  AutoDrive = false;
  Hold(GasButton, false);
  // Holding the brake at rest is what puts the package into reverse and backs the car up.
  Enable(BrakeButton, true);
  Hold(BrakeButton, true);
  ReverseCar = true;
  stoppedCar = false;
  ReverseIndicator();
}

void CarManager::Forward() {
  if (!AutoDriveSelection || !notReversing) return;
  AutoDrive = true;
  Hold(BrakeButton, false);
  Enable(BrakeButton, false);
  ReverseCar = stoppedCar = false;
  ForwardIndicator();
  Invoke("inForwardState", kBrakeRearm, [this] { inForwardState(); });
  reverseBrake = reverseDone = false;
}

void CarManager::ReverseDone() { reverseDone = true; }

void CarManager::inForwardState() {
  forwardState = true;
  Enable(BrakeButton, true);
}

void CarManager::stopEngineReverseState() { Enable(BrakeButton, true); }

void CarManager::AccelerationButtonFalse() {
  // This runs a second after sitting in; a player quick on the brake has already been given the
  // accelerator by then, and taking it back would leave the lesson with no way on.
  if (brakeDone) return;
  if (TutorialsManager* tm = TutorialsManager::Instance()) SetInteractable(tm->Acceleration_Rcc_Button, false);
}

// ---------------------------------------------------------------- scene-long routines

void CarManager::StartDrivingRoutines() {
  // The slow-down and advert routines cache the four buttons a moment after start; the assists
  // may need them before that.
  if (!GasButton) {
    ReferenceManager* refs = ReferenceManager::Instance();
    eng::DriveButtons* panel = refs && refs->drivingControlsCanvas
                                   ? refs->drivingControlsCanvas->GetComponentInChildren<eng::DriveButtons>(true)
                                   : nullptr;
    if (panel) {
      auto game = [](const eng::Ref<eng::DriveButton>& b) -> DriveButton* {
        return b ? dynamic_cast<DriveButton*>(b.get()) : nullptr;
      };
      GasButton = game(panel->gasButton);
      BrakeButton = game(panel->brakeButton);
      LeftButton = game(panel->leftButton);
      RightButton = game(panel->rightButton);
      if (!gasBtn && GasButton) gasBtn = GasButton->gameObject().GetComponent<eng::Button>();
      if (!brakeBtn && BrakeButton) brakeBtn = BrakeButton->gameObject().GetComponent<eng::Button>();
    }
  }
  StartRoutine(brakingSystemForAutoDrive());
  StartRoutine(ReversingTimeBrakeSystem());
  StartRoutine(Car_Handling_Smooth());
}

eng::Routine CarManager::brakingSystemForAutoDrive() {
  while (true) {
    co_await eng::Wait(kAssistPass);
    CarController* car = playerCar.get();
    if (!AutoDriveSelection || !car) continue;
    const float s = car->speed;
    const bool atRest = s >= 0.f && s <= 1.f;
    if (atRest && !ReverseCar && notReversing) {
      // Braked to a standstill while self-driving: let go of the brake and drive on.
      if (Held(BrakeButton)) {
        Enable(BrakeButton, false);
        stoppedCar = true;
        Hold(BrakeButton, false);
      }
      if (stoppedCar) {
        if (!Held(BrakeButton)) {
          Hold(GasButton, true);
          Enable(BrakeButton, true);
        } else {
          Hold(GasButton, false);
        }
        stoppedCar = false;
      }
    } else if (s > 1.f && forwardState) {
      Enable(BrakeButton, true);
      if (Held(BrakeButton)) Hold(GasButton, false);
      forwardState = false;
    }
    if (!notReversing) {
      // The engine button is off: a reversing car is stopped with the gas (the brake in reverse).
      if (atRest) Enable(BrakeButton, false);
      if (s > 1.f && ReverseCar && Held(BrakeButton)) {
        Hold(BrakeButton, false);
        Hold(GasButton, true);
      }
      if (atRest && ReverseCar) {
        Hold(GasButton, false);
        ReverseCar = false;
      }
    }
  }
}

eng::Routine CarManager::ReversingTimeBrakeSystem() {
  while (true) {
    co_await eng::Wait(kAssistPass);
    CarController* car = playerCar.get();
    if (!ReverseCar || !car) continue;
    const float s = car->speed;
    if (s > 0.f && s <= 1.f && reverseBrake) {
      // The reversing car was braked to rest: back up again.
      eng::log::Debug("Here");
      Hold(GasButton, false);
      ReverseCar = reverseDone = false;
      Reverse();
    }
    if (s > 1.f && ReverseState && reverseBrake) {
      Reverse();
      ReverseState = false;
      Hold(GasButton, false);
      eng::log::Debug("Here");
    }
    if (s >= 0.f && s <= 1.f) reverseDone = true;
  }
}

eng::Routine CarManager::Car_Handling_Smooth() {
  // Factors of the base steering angles by speed band (upper bound inclusive). Between 140 and 150
  // the angles stay as the previous pass left them, so a car hovering around one border does not
  // flip between two steering feels.
  struct Band {
    float upTo, org, high;
  };
  static constexpr Band kBands[] = {{80.f, 1.f, 1.f},    {90.f, 0.95f, 0.95f}, {100.f, 0.9f, 0.85f},
                                    {110.f, 0.85f, 0.8f}, {120.f, 0.8f, 0.75f}, {130.f, 0.75f, 0.7f},
                                    {140.f, 0.7f, 0.65f}};
  while (true) {
    co_await eng::Wait(kSteeringPass);
    CarController* car = playerCar.get();
    if (!car || !PlayerInCar()) continue;
    const float s = car->speed;
    const float S = HandleStaticUpgrades, H = HighSteerAngle;
    if (s > 140.f && s <= 150.f) continue;
    float org = 0.65f, high = 0.6f;  // above 150
    for (const Band& b : kBands) {
      if (s <= b.upTo) {
        org = b.org;
        high = b.high;
        break;
      }
    }
    car->orgSteerAngle = org * S;
    car->highspeedsteerAngle = high * H;
  }
}

// ---------------------------------------------------------------- car lesson

eng::Routine CarManager::CheckCarTutorial() {
  while (true) {
    co_await eng::Wait(kLessonPass);
    if (Held(RightButton) && AccelerationDone) {
      OnRightRccCanvasClick();
      rightClickDone = false;
    }
    if (Held(GasButton) && !leftClickDone) CarTutorialEnd();
  }
}

void CarManager::OnLeftRccCanvasClick() {
  if (Prefs::Get(PrefKeys::Car_Tutorials) != 0) return;
  if (TutorialsManager* tm = TutorialsManager::Instance()) {
    Show(tm->CarLeftHandInteraction, false);
    SetInteractable(tm->Acceleration_Rcc_Button, true);
    Show(tm->AccelerationHandInteraction, true);
  }
  Instruction(18);
  leftClickDone = true;
  brakeDone = false;
}

void CarManager::CarTutorialEnd() {
  if (Prefs::Get(PrefKeys::Car_Tutorials) != 0) return;
  if (TutorialsManager* tm = TutorialsManager::Instance()) {
    Show(tm->AccelerationHandInteraction, false);
    SetInteractable(tm->Right_Rcc_Button, true);
    Show(tm->RightArrowHandInteraction, true);
  }
  Instruction(35);
  leftClickDone = false;
  AccelerationDone = true;
}

void CarManager::OnRightRccCanvasClick() {
  if (Prefs::Get(PrefKeys::Car_Tutorials) != 0) return;
  if (TutorialsManager* tm = TutorialsManager::Instance()) {
    Show(tm->RightArrowHandInteraction, false);
    SetInteractable(tm->Left_Rcc_Button, true);
  }
  Instruction(25);
  Prefs::Set(PrefKeys::Car_Tutorials, 1);  // the lesson is done for good
  StopRoutine(_Car_Co);
  AccelerationDone = false;
  rightClickDone = true;
}

// ---------------------------------------------------------------- tutorial stops

void CarManager::Start_Quest_Turorial() {
  if (!_Co_For_Quest.IsRunning()) _Co_For_Quest = StartRoutine(TutorialBrakeAppliedWhenOverlayComes());
}

void CarManager::Stop_Quest_Tutorial() { StopRoutine(_Co_For_Quest); }

void CarManager::Start_Shop_Tutorial() {
  if (!_Co_For_Shop.IsRunning()) _Co_For_Shop = StartRoutine(TutorialBrakeAppliedWhenOverlayComesForShop());
}

void CarManager::Stop_Shop_Tutorial() { StopRoutine(_Co_For_Shop); }

// Each wait of the two tutorial stops counts game time, which stands still while the quest panel
// or the store is open; a tap on the quest button or STORE lands inside the wait. After a wait the
// pass goes on only while its step is still the player's, so a hand never comes back for a step
// done meanwhile.
eng::Routine CarManager::TutorialBrakeAppliedWhenOverlayComes() {
  const auto stale = [](TutorialsManager& tm) {
    if (tm.QuestButtonStepCurrent()) return false;
    tm.OverlayWhenInCar = false;
    return true;
  };
  while (true) {
    co_await eng::Wait(kAssistPass);
    TutorialsManager* tm = TutorialsManager::Instance();
    if (!tm || !tm->OverlayWhenInCar) continue;
    if (!PlayerInCar()) {
      HideInstructions();
      Show(tm->Quest_CutOut, true);
      ShowStoreButton(false);
      tm->OverlayWhenInCar = false;
      co_await eng::Wait(0.1f);
      if ((tm = TutorialsManager::Instance()) && tm->QuestButtonStepCurrent()) Show(tm->QuestHandInteractionButton, true);
      continue;
    }
    CarController* car = playerCar.get();
    if (!car) continue;
    if (car->speed > 35.f) HardBrake(*this, 15.f);
    if (car->speed >= 25.f && car->speed <= 50.f) {
      Show(tm->Quest_CutOut, true);
      co_await eng::Wait(0.4f);
      if (!(tm = TutorialsManager::Instance()) || !(car = playerCar.get()) || stale(*tm)) continue;
      Show(tm->QuestHandInteractionButton, true);
      HideInstructions();
      ShowStoreButton(false);
    }
    if (car->speed >= 0.f && car->speed < 25.f) {
      Hold(BrakeButton, false);
      SetInteractable(GasButton, true);
      Show(tm->Quest_CutOut, true);
      co_await eng::Wait(0.4f);
      if (!(tm = TutorialsManager::Instance()) || !(car = playerCar.get()) || stale(*tm)) continue;
      Show(tm->QuestHandInteractionButton, true);
      HideInstructions();
      ShowStoreButton(false);
      tm->OverlayWhenInCar = false;
      car->StopCar();
      if (AutoDriveSelection) ForwardIndicator();
      eng::log::Debug("In the Function");
    }
  }
}

eng::Routine CarManager::TutorialBrakeAppliedWhenOverlayComesForShop() {
  auto hide = [](TutorialsManager& tm) {
    HideInstructions();
    Show(tm.Shop_CutOut, true);
  };
  const auto stale = [](TutorialsManager& tm) {
    if (tm.ShopCueCurrent()) return false;
    tm.OverlayWhenInCarForShop = false;
    return true;
  };
  while (true) {
    co_await eng::Wait(kAssistPass);
    TutorialsManager* tm = TutorialsManager::Instance();
    if (!tm || !tm->OverlayWhenInCarForShop || stale(*tm)) continue;
    ShowStoreButton(true);
    if (!PlayerInCar()) {
      hide(*tm);
      tm->OverlayWhenInCarForShop = false;
      co_await eng::Wait(0.4f);
      if ((tm = TutorialsManager::Instance()) && tm->ShopCueCurrent()) Show(tm->ShopHandButton, true);
      continue;
    }
    CarController* car = playerCar.get();
    if (!car) continue;
    if (car->speed > 35.f) HardBrake(*this, 17.f);
    if (car->speed >= 25.f && car->speed <= 50.f) {
      hide(*tm);
      co_await eng::Wait(0.4f);
      if (!(tm = TutorialsManager::Instance()) || !(car = playerCar.get()) || stale(*tm)) continue;
      Show(tm->ShopHandButton, true);
    }
    if (car->speed >= 0.f && car->speed < 25.f) {
      Hold(BrakeButton, false);
      SetInteractable(GasButton, true);
      hide(*tm);
      co_await eng::Wait(0.4f);
      if (!(tm = TutorialsManager::Instance()) || !(car = playerCar.get()) || stale(*tm)) continue;
      Show(tm->ShopHandButton, true);
      tm->OverlayWhenInCarForShop = false;
      car->StopCar();
      if (AutoDriveSelection) ForwardIndicator();
      Stop_Quest_Tutorial();
      Show(tm->Quest_CutOut, false);
      ShowStoreButton(true);
      tm->OverlayWhenInCar = false;
      Show(tm->QuestHandInteractionButton, false);
      eng::log::Debug("In the Function");
    }
    // Its flag is down by now, so the second hand waits on the store alone.
    if (car->speed >= 0.f && car->speed <= 15.f && tm->ShopCueCurrent()) {
      Show(tm->Shop_CutOut, true);
      co_await eng::Wait(0.4f);
      if (!(tm = TutorialsManager::Instance()) || !tm->ShopCueCurrent()) continue;
      Show(tm->ShopHandButton, true);
      tm->OverlayWhenInCarForShop = false;
    }
  }
}
