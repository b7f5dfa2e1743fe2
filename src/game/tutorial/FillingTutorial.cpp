/*
 * Runs the pump step of the station lesson when the player steps into the ring. Enter hides the
 * ring and then takes one of two routes. With a pump handle it makes the handle usable and holds
 * the player there; without one it moves the player to the car's filler spot and starts the
 * fuelling, provided a nozzle is in the hand.
 */
#include "tutorial/FillingTutorial.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "stations/GasPumpScript.h"
#include "tutorial/TutorialSteps.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"

using namespace tutorialsteps;

namespace {

// Null when the manager, the player's car or its handler is missing, so callers must test the
// result.
RCCCarHandler* Handler() {
  CarManager* cars = CarManager::Instance();
  CarController* car = cars ? cars->playerCar.get() : nullptr;
  return car ? car->gameObject().GetComponent<RCCCarHandler>() : nullptr;
}

}  // namespace

void FillingTutorial::OnTriggerEnter(eng::Collider& other) {
  if (Tagged(other, "Player")) Enter();
}

void FillingTutorial::Enter() {
  const int done = Prefs::Get(PrefKeys::Gas_StationTutorial);
  Show(Green_Ring, false);
  gameObject().SetActive(false);
  // Tested after the ring and this object are switched off, so a finished lesson still clears them
  // away.
  if (done != 0) return;

  if (eng::GameObject* handle = pumpHandle.get()) {
    handle->tag = "Usable";
    if (TutorialsManager* tm = TutorialsManager::Instance()) tm->restrictPlayerMovement = true;
    // These colliders are shown only on the handle route, together with the movement restriction.
    for (const auto& c : Gas_Station_Colliders) Show(c, true);
    return;
  }

  SetPlayerLook(false);
  RCCCarHandler* handler = Handler();
  ReferenceManager* refs = ReferenceManager::Instance();
  if (handler && refs) {
    eng::GameObject* spot = handler->playerPositionAfterFillingGasInTutorial.get();
    eng::GameObject* player = refs->FpsPlayer.get();
    // Only the position changes; the player keeps the current rotation here.
    if (spot && player) player->transform().SetPosition(spot->transform().position());
  }
  if (refs) refs->setPosition_Rotation_InTutorial = true;
  DoorGlow();
  // Tested this late so that the flag and the door glow are set even without a handler.
  if (!handler) {
    eng::log::Error("FillingTutorial: the player's car has no handler; the lesson's fuelling cannot start");
    return;
  }
  // The nozzle goes into the filler as part of starting the fuelling: putting it in here as well
  // would seat it twice. Without a nozzle in the hand there is nothing to put in.
  GasPumpScript* pump = handler->_currentGasPump.get();
  if (!pump || !pump->grabbed) {
    eng::log::Debug("FillingTutorial: the player carries no pump nozzle; the fuelling waits for one");
    return;
  }
  handler->FuelingStart();
}
