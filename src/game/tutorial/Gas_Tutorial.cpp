#include "tutorial/Gas_Tutorial.h"

#include <cmath>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/inspect/Reflect.h"
#include "tutorial/StationLessonTrigger.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "world/GlowingMaterial_Setting.h"

using stationlesson::Show;
using stationlesson::Tag;

namespace {

eng::FirstPersonController* Player() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  return player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
}

}  // namespace

void Gas_Tutorial::Start() {
  // The road plays copies of its chunks, so the scene's reference may name the original: the
  // copy that runs is the station trigger the lesson hides when it is done.
  if (TutorialsManager* tm = TutorialsManager::Instance()) tm->Gas_Trigger = &gameObject();
  if (!stationlesson::LessonRunning()) gameObject().SetActive(false);
}

void Gas_Tutorial::OnTriggerEnter(eng::Collider& other) {
  if (!stationlesson::LessonRunning() || !stationlesson::IsTutorialCar(other)) return;
  TutorialsManager* tm = TutorialsManager::Instance();
  // The car rolling through again after the player got out starts nothing twice.
  if (tm && tm->picked_PumpHandle) return;
  GlowingMaterial_Setting::SetGlowing(pumpBlink, true);
  Show(ring, false);
  rotatePlayer = true;
  if (tm) tm->picked_PumpHandle = true;
  CarManager* cars = CarManager::Instance();
  if (cars) cars->dDegisterRCCCar(0);
  if (eng::FirstPersonController* fps = Player()) {
    // Turned to the pump, and free to look round: a player whose aim is off must be able to correct it.
    if (eng::GameObject* pump = pumpBlink.get()) {
      glm::vec3 to = pump->transform().position() - fps->transform().position();
      to.y = 0.f;
      if (glm::length(to) > 1e-3f) {
        fps->transform().SetRotation(glm::angleAxis(std::atan2(to.x, to.z), glm::vec3(0.f, 1.f, 0.f)));
      }
    }
  }
  stationlesson::Standing(27);
  eng::Ref<CarManager> carsRef(cars);
  Invoke("DisableCarController", 0.5f, [carsRef] {
    if (CarManager* c = carsRef.get(); c && c->playerCar) c->playerCar->canControl = false;
  });
  if (tm) {
    Tag(tm->bootspace, "Untagged");
    Tag(tm->Door, "Untagged");
    Tag(tm->bonnet, "Untagged");
    tm->forGasSTation = true;
    tm->inGasStation = true;
  }
  Show(magicRingGreen, true);
  Prefs::Set(PrefKeys::Upgrades, 1);
}
