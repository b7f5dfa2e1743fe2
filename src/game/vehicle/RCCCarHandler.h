#pragma once
// The player car's handler: the car's scene references that the rest of the game uses (driver
// model, body collider, doors, boot items, sound root, where the player stands after getting out),
// closing open doors when the player gets in and hiding items taken out of the boot; and filling
// fluids at the car: the fuel filler (with the pump's nozzle or a gasoline can), the engine-oil and
// coolant lids (pouring a held can), the driving screen's gauge while a fluid goes in, and the
// read-outs shown while the player aims at a lid or at a can on the ground.
#include <string>
#include <vector>

#include "platform/time/Routine.h"
#include "platform/ui/Image.h"

#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "world/DoorOpen.h"

class GasPumpScript;
class CarController;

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
  eng::Ref<eng::GameObject> gasPumpPosition;  // nozzle seat at the filler; child 1 the can-pouring visual
  eng::Ref<eng::GameObject> fuelCorkCam;      // close-up camera at the filler
  eng::Ref<eng::GameObject> engineRefillCam;  // under the bonnet; child 0 coolant, child 1 oil pouring visual
  eng::Ref<GasPumpScript> _currentGasPump;    // the pump whose nozzle the player carries
  int fuelCamDefultlayer = -1, fuelCamWithoutGunlayer = -1;
  // Cash the station lesson leaves unspent, so that the lessons after it (knife, engine oil,
  // coolant, camp) stay payable on a first run's cash and their rewards.
  float tutorialCashReserve = 150.f;
  bool oneTime = false;

  void OnEnable() override;
  // Takes the car's sound root from the vehicle package when the scene did not set it, and starts
  // the hunger warning.
  void Start() override;

  // Closes every open door (the player is getting in).
  void closeOpenedDoor();
  // Hides the first boot object whose Pickable has this pickableIndex; nothing if none matches.
  void disableBootObject(int _index);

  // The fuel filler: the nozzle goes in and the dial starts, or a held gasoline can is poured.
  void FuelingStart();
  void GasolineFilling(int _index);
  void EngineOilFilling(int _index);
  void CoolantFilling(int _index);
  void readyForTrailmoorInstruct();

  // The read-out for a can lying in the world: kind and litres out of its full size.
  static std::string CanReadOut(int pickableIndex, float litres);
  // The read-out for a lid of this car by the lid object's name; empty for any other name.
  std::string LidReadOut(const std::string& objectName) const;

  static void Reflect(eng::Reflector<RCCCarHandler>& r) {
    using H = RCCCarHandler;
    r.field("carDriver", &H::carDriver)
        .field("carBodyMesh", &H::carBodyMesh)
        .field("playerOutPosition", &H::playerOutPosition)
        .field("playerPositionAfterFillingGasInTutorial", &H::playerPositionAfterFillingGasInTutorial)
        .field("tutorialCashReserve", &H::tutorialCashReserve)
        .field("openableDoor", &H::openableDoor)
        .field("bootObjects", &H::bootObjects)
        .field("AllAudioSources", &H::AllAudioSources)
        .field("fuelCork", &H::fuelCork)
        .field("engineOilCork", &H::engineOilCork)
        .field("coolantCork", &H::coolantCork)
        .field("atRefuelingPoint", &H::atRefuelingPoint)
        .field("isRefueled", &H::isRefueled)
        .field("gasPumpPosition", &H::gasPumpPosition)
        .field("fuelCorkCam", &H::fuelCorkCam)
        .field("engineRefillCam", &H::engineRefillCam)
        .field("fillAmount", &H::fillAmount)
        .op("FuelingStart", &H::FuelingStart)
        .op("GasolineFilling", &H::GasolineFilling)
        .op("EngineOilFilling", &H::EngineOilFilling)
        .op("CoolantFilling", &H::CoolantFilling)
        .op("closeOpenedDoor", &H::closeOpenedDoor)
        .op("disableBootObject", &H::disableBootObject);
  }

 private:
  struct Fluid;
  void PourFluid(const Fluid& fluid, int _index);
  eng::GameObject* HeldCan(int _index) const;
  eng::Routine startGasFillBar(eng::Ref<eng::Image> bar);
  eng::Routine startEngineFillBar(eng::Ref<eng::Image> bar);
  eng::Routine Gasoline_Filled();
  eng::Routine AfterLidPour(bool coolant);
  void FinishLidLesson(bool coolant);
  eng::Routine Hunger_Strike_Ui_Show();
  float lubricantFontSize_ = 0.f;  // the warning's own size, put back when the hunger warning ends
  void SetOnFoot(bool on);
  CarController* car() const;

  bool isCoolantFilling = false;
  float fillAmount = 0.f;
};
