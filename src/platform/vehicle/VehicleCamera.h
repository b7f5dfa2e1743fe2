#pragma once
// The car camera: a chase view behind and above the car that follows it with damping, or a cockpit
// view fixed at the driver's eyes. Put it on the camera rig's root; it moves that object in LateUpdate,
// after the car has moved.
#include "platform/scene/GameObject.h"

namespace eng {

class VehicleController;

enum class VehicleCameraMode { TPS = 0, FPS = 1 };  // chase, cockpit
inline constexpr int kVehicleCameraModeCount = 2;

class VehicleCamera : public Component {
 public:
  Ref<VehicleController> playerCar;
  VehicleCameraMode cameraMode = VehicleCameraMode::TPS;
  float tpsDistance = 6.f;  // m behind the car
  float tpsHeight = 2.f;    // m above the car's origin
  float tpsLookHeight = 1.f;  // the chase view looks at this height above the car's origin
  float tpsHeightDamping = 5.f;    // 1/s
  float tpsRotationDamping = 4.f;  // 1/s
  glm::vec3 fpsOffset{-0.35f, 0.55f, 0.2f};  // driver's eyes in the car's local space
  float fpsPitch = 0.f;                      // degrees the cockpit view looks down from the car's forward
  // Near clip planes of the camera under the rig in each view: the cockpit's parts are closer than
  // the chase view needs to see.
  float tpsNearClipPlane = 0.3f;
  float fpsNearClipPlane = 0.3f;
  Ref<GameObject> hiddenInCockpit;  // e.g. the driver model: hidden in the cockpit view
  Ref<GameObject> shownInCockpit;   // e.g. the dashboard: shown only in the cockpit view while this camera is on

  // Next mode in turn.
  void ChangeCamera();
  void SetCameraMode(VehicleCameraMode mode);
  void SetTarget(VehicleController* car);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  static void Reflect(Reflector<VehicleCamera>& r);

 protected:
  // After a mode change, a new target or the camera coming on (default: shows or hides hiddenInCockpit
  // and shownInCockpit, and sets the near clip plane of the view).
  virtual void ApplyMode();

 private:
  bool snap_ = true;
  float yaw_ = 0.f;  // degrees
  float height_ = 0.f;
};

}  // namespace eng
