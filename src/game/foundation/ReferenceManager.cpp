/*
 * Publishes the shared scene references by name, pairing each name with a member pointer so that
 * code outside the class can reach the field through the reflector.
 */
#include "foundation/ReferenceManager.h"

// A field added to the class needs an entry here as well, or it cannot be reached by name.
// PlayerCamera and playerCamera are separate entries that differ only in case: the first is a game
// object, the second a Camera reference, so keep the spelling exact.
void ReferenceManager::Reflect(eng::Reflector<ReferenceManager>& r) {
  using R = ReferenceManager;
  r.field("FpsPlayer", &R::FpsPlayer)
      .field("PlayerCamera", &R::PlayerCamera)
      .field("PlayerWeaponCamera", &R::PlayerWeaponCamera)
      .field("fpsWeapons", &R::fpsWeapons)
      .field("FpsCanvas", &R::FpsCanvas)
      .field("PickUpObjects", &R::PickUpObjects)
      .field("crossHair", &R::crossHair)
      .field("activePlayerCamera", &R::activePlayerCamera)
      .field("drivingControlsCanvas", &R::drivingControlsCanvas)
      .field("autoDriveControlsCanvas", &R::autoDriveControlsCanvas)
      .field("dropObjects", &R::dropObjects)
      .field("outlineAnimObject", &R::outlineAnimObject)
      .field("bloodParticle", &R::bloodParticle)
      .field("DayAndNightController", &R::DayAndNightController)
      .field("storeActiveButtons", &R::storeActiveButtons)
      .field("storePanels", &R::storePanels)
      .field("storeContentParents", &R::storeContentParents)
      .field("questPlayButton", &R::questPlayButton)
      .field("questContentParent", &R::questContentParent)
      .field("animalKillText", &R::animalKillText)
      .field("HeadLights", &R::HeadLights)
      .field("LightButton", &R::LightButton)
      .field("playerCamera", &R::playerCamera)
      .field("rotationDone", &R::rotationDone)
      .field("setPosition_Rotation_InTutorial", &R::setPosition_Rotation_InTutorial)
      .field("touchControlsCanvas", &R::touchControlsCanvas);
}
