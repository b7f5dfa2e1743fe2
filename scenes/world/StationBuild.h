#pragma once
// The gas station and the car's side of refuelling: the pump with its nozzle, the shop building
// with its door, the car's fuel cork and lids with their use, glow and close-up cameras, the cans
// the player carries and throws, and the refuelling dial's manager.
#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

class CarController;
class DoorOpen;
class GasPumpScript;
class ReferenceManager;
class RefuelingManager;

namespace scenes {

// The fillers of the car and the Pickables of the boot's cans.
void BuildCarFillers(CarController& car);
// Held cans (children 0..2 of PickUpObjects) with the world items they turn into when thrown.
void BuildHandCans(eng::GameObject& root, ReferenceManager& refs);
// Makes a station's pump usable: the nozzle on its rest point, the hose, the glow and the pump's
// component.
GasPumpScript& FitPump(eng::GameObject& pump);
RefuelingManager& BuildRefuelingManager(eng::GameObject& managers);
// The shop's front door on the station building (the "gas_station" model under `station`): a
// doorway, its frame and a door hinged on its right-hand edge that swings out over the forecourt at
// `swingSpeed`. Its sound source and collider are made here, on the template, so that a station laid
// with a chunk mid-drive brings them along instead of adding them in a frame of its own.
DoorOpen& FitShopDoor(eng::GameObject& station, float swingSpeed);

}  // namespace scenes
