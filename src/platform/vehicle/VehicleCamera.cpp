/*
 * Places the camera rig from the car's transform once a frame, either rigidly at the eye point or
 * on a circle behind the car whose heading and height are eased. Changing the mode or the target
 * sets snap_, which makes the next chase frame start from the car's present pose, and calls
 * ApplyMode for the visible objects and the clip plane.
 */
#include "platform/vehicle/VehicleCamera.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/VehicleController.h"

namespace eng {

namespace {

// Exponential approach that does not depend on the frame rate.
float Follow(float damping, float dt) { return 1.f - std::exp(-std::max(damping, 0.f) * dt); }

// The result lies within -180 to 180, so the turn goes the short way: from 350 to 10 the raw -340
// becomes +20. fmod bounds the difference first, so yaw_ may grow past a full turn.
float DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d < -180.f) d += 360.f;
  return d;
}

// Zero along +z and 90 along +x, which matches the sine and cosine that place the camera in
// LateUpdate.
float YawDegrees(const glm::vec3& f) { return glm::degrees(std::atan2(f.x, f.z)); }

}  // namespace

void VehicleCamera::ChangeCamera() {
  SetCameraMode(static_cast<VehicleCameraMode>((static_cast<int>(cameraMode) + 1) % kVehicleCameraModeCount));
}

void VehicleCamera::SetCameraMode(VehicleCameraMode mode) {
  cameraMode = mode;
  snap_ = true;
  ApplyMode();
}

void VehicleCamera::SetTarget(VehicleController* car) {
  playerCar = car;
  snap_ = true;
  ApplyMode();
}

void VehicleCamera::Start() { ApplyMode(); }

void VehicleCamera::OnEnable() { ApplyMode(); }

void VehicleCamera::OnDisable() {
  // Nobody sits in the car to see the cockpit.
  if (GameObject* shown = shownInCockpit.get()) shown->SetActive(false);
}

void VehicleCamera::ApplyMode() {
  const bool cockpit = cameraMode == VehicleCameraMode::FPS;
  if (GameObject* hidden = hiddenInCockpit.get()) hidden->SetActive(!cockpit);
  // The mode can be changed while the rig is inactive, and the cockpit parts must stay hidden
  // then.
  if (GameObject* shown = shownInCockpit.get()) shown->SetActive(cockpit && gameObject().activeInHierarchy());
  if (Camera* lens = gameObject().GetComponentInChildren<Camera>(true)) {
    lens->nearClipPlane = cockpit ? fpsNearClipPlane : tpsNearClipPlane;
  }
}

void VehicleCamera::LateUpdate() {
  const VehicleController* car = playerCar.get();
  if (!car) return;
  Engine* e = gameObject().engine();
  const float dt = e ? e->clock().deltaTime : 0.f;
  const Transform& target = car->transform();
  Transform& self = transform();

  if (cameraMode == VehicleCameraMode::FPS) {
    self.SetPositionAndRotation(target.TransformPoint(fpsOffset),
                                target.rotation() * glm::angleAxis(glm::radians(fpsPitch), glm::vec3(1.f, 0.f, 0.f)));
    snap_ = false;
    return;
  }

  const glm::vec3 carPos = target.position();
  const float carYaw = YawDegrees(target.forward());
  if (snap_) {
    // Easing from values left by another car or view would swing the camera across the scene.
    yaw_ = carYaw;
    height_ = carPos.y + tpsHeight;
    snap_ = false;
  } else {
    // At a damping of 4 and a frame of 0.02 s, about 7.7 % of the remaining angle is closed.
    yaw_ += DeltaAngle(yaw_, carYaw) * Follow(tpsRotationDamping, dt);
    height_ += (carPos.y + tpsHeight - height_) * Follow(tpsHeightDamping, dt);
  }
  const float yawRad = glm::radians(yaw_);
  // Only the heading and the height are eased; the horizontal distance to the car is exactly
  // tpsDistance.
  glm::vec3 pos = carPos - glm::vec3(std::sin(yawRad), 0.f, std::cos(yawRad)) * tpsDistance;
  pos.y = height_;
  self.SetPosition(pos);
  self.LookAt(carPos + glm::vec3(0.f, tpsLookHeight, 0.f));
}

void VehicleCamera::Reflect(Reflector<VehicleCamera>& r) {
  r.field("playerCar", &VehicleCamera::playerCar)
      .field("cameraMode", &VehicleCamera::cameraMode)
      .field("tpsDistance", &VehicleCamera::tpsDistance)
      .field("tpsHeight", &VehicleCamera::tpsHeight)
      .field("tpsLookHeight", &VehicleCamera::tpsLookHeight)
      .field("tpsHeightDamping", &VehicleCamera::tpsHeightDamping)
      .field("tpsRotationDamping", &VehicleCamera::tpsRotationDamping)
      .field("fpsOffset", &VehicleCamera::fpsOffset)
      .field("fpsPitch", &VehicleCamera::fpsPitch)
      .field("tpsNearClipPlane", &VehicleCamera::tpsNearClipPlane)
      .field("fpsNearClipPlane", &VehicleCamera::fpsNearClipPlane)
      .field("hiddenInCockpit", &VehicleCamera::hiddenInCockpit)
      .field("shownInCockpit", &VehicleCamera::shownInCockpit)
      .op("ChangeCamera", &VehicleCamera::ChangeCamera);
}

}  // namespace eng
