#include "vehicle/DriveButton.h"

#include <string>

#include "foundation/Prefs.h"
#include "foundation/UIManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Ui.h"
#include "services/AnalyticsInitialize.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarManager.h"

namespace {

constexpr glm::vec4 Rgba(float r, float g, float b, float a = 255.f) { return glm::vec4(r, g, b, a) / 255.f; }

// Pressed colours of the three kinds of button.
constexpr glm::vec4 kGasPressed = Rgba(238, 255, 126);
constexpr glm::vec4 kArrowPressed = Rgba(200, 200, 200);
constexpr glm::vec4 kBrakePressed = Rgba(255, 134, 134);

// The brake button is the one the hand-over rules key on; the scene names it so.
constexpr const char* kBrakeName = "Brake";

bool Held(const eng::Ref<DriveButton>& b) { return b && b->pressing; }

void Hold(const eng::Ref<DriveButton>& b, bool held) {
  if (DriveButton* p = b.get()) p->pressing = held;
}

// The gas button shows its picture in its first child; self-driving hides it.
void ShowGasImage(CarManager& cm, bool shown) {
  if (DriveButton* gas = cm.GasButton.get()) {
    if (eng::GameObject* image = gas->gameObject().child(0)) image->SetActive(shown);
  }
}

void Instruction(int index) {
  if (InstructionManager* im = InstructionManager::Instance()) {
    im->ShowSimpleInstrucion(index);
    im->curIndex = index;
  }
}

// A once-per-installation event: the key is latched before the event goes out.
template <class Send>
void Once(const IntPref& key, Send send) {
  if (Prefs::Get(key) != 0) return;
  Prefs::Set(key, 1);
  send();
}

void SendDrivingEvents() {
  AnalyticsInitialize* analytics = AnalyticsInitialize::Instance();
  // The first-drive key latches even without the service, so the tutorial funnel never counts a
  // driver twice once the service comes back.
  Once(PrefKeys::Car_T_Driving, [&] {
    if (analytics) analytics->Tutorial_3_DrivingStarted();
  });
  if (!analytics) return;
  if (Prefs::Get(PrefKeys::Tutorial_Meat) == 1) {
    Once(PrefKeys::Tutorial_Meat_After_Driving, [&] { analytics->Tutorial_15_DrivingAfterMeat(); });
  }
  if (Prefs::Get(PrefKeys::Tutorial_Engine_Oil) == 1) {
    Once(PrefKeys::Tutorial_Engine_After_Driving, [&] { analytics->Tutorial_20_DrivingAfterEngineOil(); });
  }
  if (Prefs::Get(PrefKeys::Tutorial_Coolant_Oil) == 1) {
    Once(PrefKeys::Tutorial_Coolant_After_Driving, [&] { analytics->Tutorial_25_DrivingAfterCoolant(); });
  }
  if (Prefs::Get(PrefKeys::T_Completed_Camp) == 1) {
    Once(PrefKeys::T_Completed_Driving_Started, [&] { analytics->Tutorial_Completed_DrivingStarted(); });
  }
}

}  // namespace

void DriveButton::Grow(float by) {
  eng::Transform& t = transform();
  t.SetLocalScale(t.localScale() + glm::vec3(by));
}

void DriveButton::Update() {
  inputForButton = input;
  UpdateDeviceInput();
  if (!UpdateInteractable()) return;
  if (CarManager* cm = CarManager::Instance(); cm && cm->GasButton) {
    // Every button keeps the gas button's self-drive hold, not only the gas button itself: the gas
    // pedal is hidden until the car lesson is done, and a hidden button runs no frames, so it could
    // never let go of a hold that self-driving gave it.
    DriveButton& gas = *cm->GasButton;
    if (cm->AutoDrive) {
      // Self-driving holds the gas for the player; the pedal's picture goes, there is nothing to press.
      gas.pressing = true;
      if (gas.isGasButton() && !gas.IncreaseAutoDriveAcceleration) {
        gas.IncreaseAutoDriveAcceleration = true;
        ShowGasImage(*cm, false);
      }
    } else if (gas.IncreaseAutoDriveAcceleration) {
      gas.pressing = false;
      gas.IncreaseAutoDriveAcceleration = false;
    }
  }
  UpdateInputRamp();
}

void DriveButton::OnPointerDown(const eng::PointerEventData&) {
  pressing = true;
  CarManager* cm = CarManager::Instance();
  if (!IncreaseAcceleration) {
    if (cm) {
      if (isGasButton()) {
        if (cm->gasBtn) cm->gasBtn->pressedColor = kGasPressed;
      } else if (ArrowButton) {
        if (cm->LeftButton) {
          if (auto* s = cm->LeftButton->gameObject().GetComponent<eng::Selectable>()) s->pressedColor = kArrowPressed;
        }
      } else if (cm->brakeBtn) {
        cm->brakeBtn->pressedColor = kBrakePressed;
      }
    }
    IncreaseAcceleration = true;
    Grow(kPressedGrowth);
  }
  if (gameObject().name == kBrakeName) {
    if (TutorialsManager* tm = TutorialsManager::Instance()) tm->CarLessonBrakePressed();
  }
  if (cm && Held(cm->BrakeButton)) {
    cm->AutoDrive = false;
    if (cm->notReversing) ShowGasImage(*cm, false);
    if (cm->ReverseCar && cm->reverseDone) {
      if (gameObject().name != kBrakeName) return;
      // Backing up and stopped once: a new press on the brake brakes the reversing car with the gas
      // pedal, which the package uses as the brake in reverse.
      if (cm->playerCar && cm->playerCar->speed > 1.f) {
        Hold(cm->BrakeButton, false);
        Hold(cm->GasButton, true);
        cm->reverseBrake = true;
      }
    }
  }
  SendDrivingEvents();
}

void DriveButton::OnPointerUp(const eng::PointerEventData&) {
  CarManager* cm = CarManager::Instance();
  const bool isBrake = gameObject().name == kBrakeName;
  if (cm && cm->ReverseCar && isBrake) {
    // Reversing keeps the brake held after the finger lifts; the reverse routine takes it from here.
    eng::log::Debug("Do Nothing");
    cm->ReverseState = true;
  } else {
    pressing = false;
  }
  if (!IncreaseAcceleration) return;
  IncreaseAcceleration = false;
  Grow(-kPressedGrowth);
  if (!cm || Held(cm->BrakeButton)) return;
  if (cm->notReversing && !cm->ReverseCar && isBrake && cm->playerCar && cm->playerCar->speed >= 0.f) {
    cm->AutoDrive = true;  // self-driving resumes once the brake is let go
    oneTime = true;
  }
}

void DriveButton::onPointerdown() {
  pressing = false;
  if (!IncreaseAcceleration) return;
  IncreaseAcceleration = false;
  Grow(-kPressedGrowth);
  input = 0.f;
  // The finger that held the button may have lifted while an advert covered the screen, so the
  // button never heard it: drop the button component's pressed tint as well.
  if (auto* s = gameObject().GetComponent<eng::Selectable>(); s && s->enabled()) {
    s->SetEnabled(false);
    s->SetEnabled(true);
  }
}

void DriveButton::ArrowInstruction() { Instruction(18); }

void DriveButton::ArrowButtonPressed() {
  if (TutorialsManager* tm = TutorialsManager::Instance()) tm->AccelerationHandTutorial();
  if (CarManager* cm = CarManager::Instance(); cm && cm->GasButton) cm->GasButton->gameObject().SetActive(true);
}

void DriveButton::AccelerationTutorial() {
  if (Prefs::Get(PrefKeys::Car_Tutorials) != 0) return;
  if (UIManager* ui = UIManager::Instance(); ui && ui->GetOut) ui->GetOut->SetActive(true);
  if (TutorialsManager* tm = TutorialsManager::Instance(); tm && tm->GetOutHandTutorial) {
    tm->GetOutHandTutorial->SetActive(true);
  }
  Instruction(19);
  if (CarManager* cm = CarManager::Instance()) cm->AccelerationPressed = true;
}

void DriveButton::Reflect(eng::Reflector<DriveButton>& r) {
  r.base<eng::DriveButton>()
      .field("inputForButton", &DriveButton::inputForButton)
      .field("RaceButton", &DriveButton::RaceButton)
      .field("ArrowButton", &DriveButton::ArrowButton)
      .field("IncreaseAcceleration", &DriveButton::IncreaseAcceleration)
      .field("IncreaseAutoDriveAcceleration", &DriveButton::IncreaseAutoDriveAcceleration)
      .field("oneTime", &DriveButton::oneTime)
      .op("onPointerdown", &DriveButton::onPointerdown)
      .op("ArrowInstruction", &DriveButton::ArrowInstruction)
      .op("ArrowButtonPressed", &DriveButton::ArrowButtonPressed)
      .op("AccelerationTutorial", &DriveButton::AccelerationTutorial);
}
