#include "vehicle/RCCCarHandler.h"

#include "platform/vehicle/VehicleController.h"
#include "vehicle/CarBootSpace.h"

void RCCCarHandler::OnEnable() {
  atRefuelingPoint = false;
  isRefueled = false;
}

void RCCCarHandler::Start() {
  if (AllAudioSources) return;
  if (auto* car = gameObject().GetComponent<eng::VehicleController>()) AllAudioSources = car->allAudioSources;
}

void RCCCarHandler::closeOpenedDoor() {
  for (const auto& door : openableDoor) {
    if (DoorOpen* d = door.get(); d && d->isOpen) d->PickUpItem();
  }
}

void RCCCarHandler::disableBootObject(int _index) {
  for (const auto& item : bootObjects) {
    eng::GameObject* go = item.get();
    if (!go) continue;
    if (carparts::PickableIndex(*go) == _index) {
      go->SetActive(false);
      return;
    }
  }
}
