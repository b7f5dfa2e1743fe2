#pragma once
// One wheel of a VehicleController: where it hangs, how its suspension and tyre behave, and what it
// did during the last physics step. Wheels are ray casts, not bodies: the suspension pushes the car
// up along its own up axis and the tyre pushes it in the ground plane.
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

namespace eng {

class AudioSource;
class Collider;

struct VehicleWheel {
  // ---- definition (set by the scene)
  std::string name;
  glm::vec3 position{0.f};         // suspension mount in the car's local space; the wheel hangs below it
  float radius = 0.34f;            // m
  float suspensionDistance = 0.25f;  // m of travel from full extension to bump stop
  float suspensionSpring = 35000.f;  // N/m
  float suspensionDamper = 4500.f;   // N·s/m
  float forwardStiffness = 1.f;      // multiplies the car's forward friction
  float sidewaysStiffness = 1.f;     // multiplies the car's sideways friction
  bool canSteer = false;
  bool canPower = false;
  bool canBrake = true;
  bool canHandbrake = false;
  Ref<GameObject> visual;  // optional wheel model, placed and spun every frame
  // Tyre noise, made with the car's other sounds: looped while the wheel rolls on the ground, its
  // pitch following the wheel's speed. Its volume is the mix's and is left alone, so a panel can
  // silence the tyres by it.
  Ref<AudioSource> audio;

  // ---- state of the last physics step (read-only for game code)
  bool isGrounded = false;
  float compression = 0.f;      // m, 0 (fully extended) .. suspensionDistance
  float suspensionForce = 0.f;  // N along the car's up axis
  float steerAngle = 0.f;       // degrees, positive to the right
  float motorTorque = 0.f;      // N·m at this wheel
  float brakeTorque = 0.f;      // N·m at this wheel
  float forwardSlip = 0.f;      // 0 while the tyre grips, towards 1 when it spins or locks
  float sidewaysSlip = 0.f;     // m/s the contact slides sideways
  float rpm = 0.f;              // signed, positive rolling forward
  float spinAngle = 0.f;        // degrees, for the visual
  glm::vec3 contactPoint{0.f};
  glm::vec3 contactNormal{0.f, 1.f, 0.f};
  Ref<Collider> ground;  // what the wheel stands on
};

}  // namespace eng
