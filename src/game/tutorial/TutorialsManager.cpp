#include "tutorial/TutorialsManager.h"

#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "platform/input/TouchControls.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/DriveButtons.h"
#include "services/AnalyticsInitialize.h"
#include "tutorial/InstructionManager.h"
#include "vehicle/CarManager.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void Instruction(int index) {
  if (InstructionManager* im = InstructionManager::Instance()) im->ShowSimpleInstrucion(index);
}

void SetRccButtons(bool active) {
  ReferenceManager* refs = ReferenceManager::Instance();
  if (!refs || !refs->drivingControlsCanvas) return;
  // The panel may be switched off while the player walks, so look among inactive objects too.
  auto* panel = refs->drivingControlsCanvas->GetComponentInChildren<eng::DriveButtons>(true);
  if (!panel) return;
  for (const auto* b : {&panel->brakeButton, &panel->gasButton, &panel->leftButton, &panel->rightButton}) {
    if (eng::DriveButton* button = b->get()) button->gameObject().SetActive(active);
  }
}

}  // namespace

void TutorialsManager::Start() { Invoke("PatchCheck", 2.f, [this] { PatchCheck(); }); }

void TutorialsManager::Update() {
  // Read every frame rather than polled: a quick tap is down for one frame only.
  const eng::Engine* e = gameObject().engine();
  const eng::TouchControls* tc = e ? e->findSystem<eng::TouchControls>() : nullptr;
  if (tc && tc->GetButtonDown("Use")) BonnetGlowDisappear();
}

void TutorialsManager::BonnetGlowDisappear() {
  GlowingMaterial_Setting::SetGlowing(frontBonnet, false);
  if (!BonnetOpen || !AnalyticsInitialize::Instance()) return;
  if (Prefs::Get(PrefKeys::Hunt_Tutorial) == 1 && Prefs::Get(PrefKeys::Quest_Tutorial2) == 0) {
    BonnetOpen = false;
    SendAnalyticsEvent("Tutorial_18_BonetOpened");
  } else if (Prefs::Get(PrefKeys::Quest_Tutorial2) == 1 && Prefs::Get(PrefKeys::Quest_Tutorial3) == 0) {
    BonnetOpen = false;
    SendAnalyticsEvent("Tutorial_23_BonetOpened");
  }
}

void TutorialsManager::start_Tutorial() {
  if (Prefs::GetInt(MovementTutorial) != 0) return;
  // Every gating collider but the last, which the scene keeps as it is.
  for (std::size_t i = 0; i + 1 < TutorialColliders.size(); ++i) Show(TutorialColliders[i], true);
  for (const auto* part : {&frontBonnet, &WaterLid, &EngineOilLid, &bootspace}) {
    if (eng::GameObject* go = part->get()) go->tag = "Untagged";
  }
  Show(MagicRing, true);
  Show(FirstTriggerTutorial, true);
  Show(Footsteps, true);
  if (UIManager* ui = UIManager::Instance()) Show(ui->JoystickHandAnimObj, true);
  Instruction(12);
}

void TutorialsManager::First_Tutorial_End() {
  if (Prefs::GetInt(MovementTutorial) != 0) return;
  Show(Footsteps, false);
  Show(HandButtonInteractionForCar, false);
  // The walking lesson's hand on the stick has done its job once the player reaches the car.
  if (UIManager* ui = UIManager::Instance()) Show(ui->JoystickHandAnimObj, false);
  Prefs::SetInt(MovementTutorial, 1);
  Instruction(25);
  if (UIManager* ui = UIManager::Instance(); ui && ui->QuestButton) {
    if (auto* b = ui->QuestButton->GetComponent<eng::Button>()) b->interactable = true;
  }
}

void TutorialsManager::CarBrakeTutorial() { Show(CarBrakeHandInteractionButton, true); }
void TutorialsManager::CarLessonBrakePressed() {
  if (Prefs::Get(PrefKeys::Car_Tutorials) != 0) return;
  eng::GameObject* hand = CarBrakeHandInteractionButton.get();
  if (!hand || !hand->activeSelf()) return;  // not at this step
  // As the lesson's road trigger does: on to the accelerator, which is shown and made usable.
  Show(TutorialCarReverseCollider, false);
  Show(TutorialCollider, false);
  Show(ImageWithQuestStarted, false);
  Show(CarBrakeHandInteractionButton, false);
  if (eng::Button* gas = Acceleration_Rcc_Button.get()) {
    gas->interactable = true;
    gas->gameObject().SetActive(true);
  }
  AccelerationHandTutorial();
  if (InstructionManager* im = InstructionManager::Instance()) {
    im->ShowSimpleInstrucion(18);
    im->curIndex = 18;
  }
  if (CarManager* cars = CarManager::Instance()) cars->brakeDone = true;
}

void TutorialsManager::LeftHandTutorial() { Show(CarLeftHandInteraction, true); }
void TutorialsManager::rightHandTutorial() { Show(RightArrowHandInteraction, true); }
void TutorialsManager::AccelerationHandTutorial() { Show(AccelerationHandInteraction, true); }

void TutorialsManager::Deactivate_RccButtons() { SetRccButtons(false); }
void TutorialsManager::Activate_RccButtons() { SetRccButtons(true); }
