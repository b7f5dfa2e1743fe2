#pragma once
// The parts of the player car that getting in and out uses, and the player on foot.
//
//   PlayerCar/CarBody                    the body collider: a trigger on foot, solid while driving
//             CarBody/OnFootParts        shown only while the player walks
//             DriverDoor                 uses it to get in (right-hand side, glows when it is next)
//             PassengerDoor, BootLid, Bonnet, FuelCork, WaterLid, EngineOilLid
//             BootSpace/BootItems/<can>  the boot trigger and the cans stowed in it
//             Driver/<limbs>             the driver model, shown while driving outside the cockpit view
//             Cockpit/SteeringWheel, <dial>Needle   dashboard, wheel and dials, shown in the cockpit view only
//             PlayerOutPosition          where the player stands after getting out
//   CarCamera                            the vehicle camera (chase and cockpit views)
//   VehicleSceneManager                  registers the player vehicle
//   Managers/TutorialsManager
//   FpsPlayer                            first-person character: capsule, kinematic body, controller
#include "platform/scene/GameObject.h"

class CarController;
class ReferenceManager;

namespace scenes {

inline constexpr const char* kDriverDoorName = "DriverDoor";

// Makes FpsPlayer a first-person character.
// `look` is the object that tilts with the view; its first child holds the camera.
void BuildPlayerParts(eng::GameObject& player, eng::GameObject& look);
// Doors, lids, boot, body collider, driver, the car camera and the vehicle scene manager, wired into
// the car handler, the car manager and the tutorial manager found under `root`.
void BuildCarParts(eng::GameObject& root, CarController& car, eng::GameObject& carCamera, ReferenceManager& refs);

}  // namespace scenes
