#pragma once
// Which vehicle the player drives, the camera that follows it and the on-screen buttons that steer it.
// One per scene. The registered vehicle reads the driving buttons (or the TouchControls buttons when
// the scene has no panel); every other vehicle drives only by SetInputs().
#include "platform/scene/GameObject.h"

namespace eng {

class DriveButtons;
class VehicleCamera;
class VehicleController;

class VehicleSceneManager : public Component {
 public:
  Ref<VehicleController> activePlayerVehicle;
  Ref<VehicleCamera> activePlayerCamera;
  Ref<DriveButtons> driveButtons;  // found in the scene at Start when not set

  // The active manager of the current engine's scene, or null.
  static VehicleSceneManager* Instance();

  // Makes `vehicle` the player vehicle (a previous one is deregistered first) and points the active
  // camera at it. The two-argument form also sets canControl; the three-argument form also starts
  // the engine at once (true) or kills it (false).
  void RegisterPlayer(VehicleController* vehicle);
  void RegisterPlayer(VehicleController* vehicle, bool isControllable);
  void RegisterPlayer(VehicleController* vehicle, bool isControllable, bool engineState);
  // The player vehicle goes back to scripted or no input; the engine is left as it is.
  void DeRegisterPlayer();
  // Makes `camera` the active camera and gives it the player vehicle.
  void SetActivePlayerCamera(VehicleCamera* camera);

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<VehicleSceneManager>& r);
};

}  // namespace eng
