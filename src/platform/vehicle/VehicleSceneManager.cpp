/*
 * Keeps one vehicle marked as the player's and ties it to the active camera. Each RegisterPlayer
 * overload ends up in the one-argument form, which releases the previous vehicle, writes the flag
 * and the back link into the new one and hands it to the camera. Vehicle and camera may be set in
 * either order, since SetActivePlayerCamera also joins the two.
 */
#include "platform/vehicle/VehicleSceneManager.h"

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace eng {

VehicleSceneManager* VehicleSceneManager::Instance() { return FindObjectOfType<VehicleSceneManager>(); }

void VehicleSceneManager::Start() {
  if (!driveButtons) {
    if (Engine* e = gameObject().engine()) driveButtons = e->FindObjectOfType<DriveButtons>(true);
  }
}

void VehicleSceneManager::OnDestroy() {
  // Drops the vehicle's link to this manager before it goes; canControl stays as it was, unlike in
  // DeRegisterPlayer.
  if (VehicleController* v = activePlayerVehicle.get()) {
    v->playerVehicle_ = false;
    v->manager_.reset();
  }
}

void VehicleSceneManager::RegisterPlayer(VehicleController* vehicle) {
  if (!vehicle) {
    log::Error("VehicleSceneManager: RegisterPlayer needs a vehicle");
    return;
  }
  // Registering the current vehicle again skips the release, which would switch its canControl
  // off.
  if (activePlayerVehicle.get() != vehicle) DeRegisterPlayer();
  activePlayerVehicle = vehicle;
  vehicle->playerVehicle_ = true;
  vehicle->manager_ = this;
  if (VehicleCamera* cam = activePlayerCamera.get()) cam->SetTarget(vehicle);
}

void VehicleSceneManager::RegisterPlayer(VehicleController* vehicle, bool isControllable) {
  RegisterPlayer(vehicle);
  // Null was already logged by the one-argument form, so the overloads just skip it.
  if (vehicle) vehicle->canControl = isControllable;
}

void VehicleSceneManager::RegisterPlayer(VehicleController* vehicle, bool isControllable, bool engineState) {
  RegisterPlayer(vehicle, isControllable);
  if (!vehicle) return;
  if (engineState) {
    // An engine that already runs is not started a second time.
    if (!vehicle->engineRunning) vehicle->StartEngine(true);
  } else {
    vehicle->KillEngine();
  }
}

void VehicleSceneManager::DeRegisterPlayer() {
  if (VehicleController* v = activePlayerVehicle.get()) {
    v->playerVehicle_ = false;
    v->manager_.reset();
    // The car keeps rolling on its own but nobody is at the wheel any more.
    v->canControl = false;
  }
  activePlayerVehicle.reset();
}

void VehicleSceneManager::SetActivePlayerCamera(VehicleCamera* camera) {
  activePlayerCamera = camera;
  if (camera && activePlayerVehicle) camera->SetTarget(activePlayerVehicle.get());
}

void VehicleSceneManager::Reflect(Reflector<VehicleSceneManager>& r) {
  r.field("activePlayerVehicle", &VehicleSceneManager::activePlayerVehicle)
      .field("activePlayerCamera", &VehicleSceneManager::activePlayerCamera)
      .field("driveButtons", &VehicleSceneManager::driveButtons)
      .op("DeRegisterPlayer", &VehicleSceneManager::DeRegisterPlayer);
}

}  // namespace eng
