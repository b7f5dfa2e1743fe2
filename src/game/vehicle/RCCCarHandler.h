#pragma once
// The player car's handler: the car's scene references that the rest of the game uses (driver
// model, body collider, doors, boot items, sound root, where the player stands after getting out),
// closing open doors when the player gets in and hiding items taken out of the boot.
// For now it holds only those references and the two door/boot operations; the fluid filling at the
// car (fuel filler, engine-oil and coolant lids, gauges) is added to this component by later work.
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "world/DoorOpen.h"

class RCCCarHandler : public eng::Component {
 public:
  eng::Ref<eng::GameObject> carDriver;         // driver model, shown while driving
  eng::Ref<eng::Collider> carBodyMesh;         // body collider: a trigger on foot, solid while driving
  eng::Ref<eng::GameObject> playerOutPosition;  // where the player stands after getting out
  eng::Ref<eng::GameObject> playerPositionAfterFillingGasInTutorial;
  std::vector<eng::Ref<DoorOpen>> openableDoor;  // the car's doors; [2] is the driver's door
  std::vector<eng::Ref<eng::GameObject>> bootObjects;  // items stowed in the boot, each with a Pickable
  eng::Ref<eng::GameObject> AllAudioSources;   // parent of the car's sound sources
  eng::Ref<eng::GameObject> fuelCork, engineOilCork, coolantCork;  // filler lids, each with a glow
  bool atRefuelingPoint = false, isRefueled = false;

  void OnEnable() override;
  // Takes the car's sound root from the vehicle package when the scene did not set it.
  void Start() override;

  // Closes every open door (the player is getting in).
  void closeOpenedDoor();
  // Hides the first boot object whose Pickable has this pickableIndex; nothing if none matches.
  void disableBootObject(int _index);

  static void Reflect(eng::Reflector<RCCCarHandler>& r) {
    using H = RCCCarHandler;
    r.field("carDriver", &H::carDriver)
        .field("carBodyMesh", &H::carBodyMesh)
        .field("playerOutPosition", &H::playerOutPosition)
        .field("playerPositionAfterFillingGasInTutorial", &H::playerPositionAfterFillingGasInTutorial)
        .field("openableDoor", &H::openableDoor)
        .field("bootObjects", &H::bootObjects)
        .field("AllAudioSources", &H::AllAudioSources)
        .field("fuelCork", &H::fuelCork)
        .field("engineOilCork", &H::engineOilCork)
        .field("coolantCork", &H::coolantCork)
        .field("atRefuelingPoint", &H::atRefuelingPoint)
        .field("isRefueled", &H::isRefueled)
        .op("closeOpenedDoor", &H::closeOpenedDoor)
        .op("disableBootObject", &H::disableBootObject);
  }
};
