/*
 * Drives a car on wheel rays: Update turns scripted values, buttons or keys into ramped pedals and
 * steering, and FixedUpdate turns those into forces on the Rigidbody. In a physics step the rays
 * give suspension loads, the driven wheels' rpm gives revs and gear, and engine torque returns as
 * tyre forces limited by load. Update also derives sound, recovery and visible wheels from that
 * state. Damage is a list of dents parallel to a list of rest points, changed by collisions and
 * repair and shown on the meshes a little later. The wheels must be set before Start, which checks
 * and pairs them.
 */
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/input/TouchControls.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Particles.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleSceneManager.h"

namespace eng {

namespace {

constexpr float kEngineStartDelay = 1.f;       // s from the start sound to a running engine
constexpr float kWheelSoundVolume = 0.25f;     // a tyre's share of the car's sound
constexpr float kWheelSoundMinRpm = 30.f;      // slower than this a tyre is quiet
constexpr float kRpmResponse = 8.f;            // 1/s: how fast the revs follow their target
constexpr float kSpeedLimitBand = 3.f;         // km/h below the limit over which the engine lets off
constexpr float kLateralResponse = 0.5f;       // part of a wheel's sideways slide taken out per step
constexpr float kMaxCompressionSpeed = 3.f;    // m/s the damper sees at most (landings)
constexpr float kDentPerImpact = 0.02f;        // m of dent per m/s of impact
constexpr float kMeshRefreshInterval = 0.1f;   // s between rebuilds of dented meshes
// One radian per second is about 9.55 rpm.
constexpr float kRadToRpm = 60.f / (2.f * 3.14159265f);
constexpr std::size_t kDentContacts = 4;       // contacts of one hit that dent the body

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// Moves in a straight line at a rate per second and never passes the target: from 0.95 towards 1
// at 3 per second, a step of 0.06 is cut short at 1.
float RampTowards(float current, float target, float up, float down, float dt) {
  if (target > current) return std::min(target, current + up * dt);
  return std::max(target, current - down * dt);
}

// Towards the held side at `up`, back to (and through) the centre at `down`.
float RampSigned(float current, float target, float up, float down, float dt) {
  // Easing off on the same side also counts as coming back: from 1 to 0.5 uses down. From -0.5 to
  // 1 the value moves at down until it has reached or crossed the centre, and at up from then on.
  const bool away = target != 0.f && (current == 0.f || (current > 0.f) == (target > 0.f)) &&
                    std::fabs(target) > std::fabs(current);
  return RampTowards(current, target, away ? up : down, away ? up : down, dt);
}

// In radians, zero along +z, so it can be used directly as a rotation about the y axis.
float YawOf(const glm::vec3& forward) { return std::atan2(forward.x, forward.z); }

}  // namespace

// ------------------------------------------------------------------ set-up

struct VehicleController::RayBuffer {
  std::vector<RayQuery> wheels;  // one ray per wheel, cast together
};
VehicleController::RayBufferHolder::RayBufferHolder() : buffer(std::make_unique<RayBuffer>()) {
  buffer->wheels.reserve(8);
}
// The rays are scratch data that CastWheels refills, so a copied controller gets a buffer of its
// own instead of the contents. Assignment keeps the buffer already there for the same reason.
VehicleController::RayBufferHolder::RayBufferHolder(const RayBufferHolder&) : RayBufferHolder() {}
VehicleController::RayBufferHolder& VehicleController::RayBufferHolder::operator=(const RayBufferHolder&) {
  return *this;
}
// Defined here, where RayBuffer is a complete type, because unique_ptr needs the whole type to
// delete it.
VehicleController::RayBufferHolder::~RayBufferHolder() = default;

// Replaces the whole wheel list with front steering, rear drive, and a handbrake on the rear. The
// axle values are used as signed z positions, so an axle behind the car's origin is negative. Left
// and right are exact mirror images, which is what Start looks for when it pairs wheels for the
// anti-roll bars.
void VehicleController::SetStandardWheels(float halfTrack, float frontAxle, float rearAxle, float mountHeight,
                                          float radius) {
  wheels.clear();
  auto add = [&](const char* name, float x, float z, bool front) {
    VehicleWheel w;
    w.name = name;
    w.position = {x, mountHeight, z};
    w.radius = radius;
    w.canSteer = front;
    w.canPower = !front;
    w.canBrake = true;
    w.canHandbrake = !front;
    wheels.push_back(w);
  };
  add("FrontLeft", -halfTrack, frontAxle, true);
  add("FrontRight", halfTrack, frontAxle, true);
  add("RearLeft", -halfTrack, rearAxle, false);
  add("RearRight", halfTrack, rearAxle, false);
}

Rigidbody* VehicleController::rigid() const { return rigid_.get(); }

void VehicleController::Awake() {
  rigid_ = gameObject().GetComponent<Rigidbody>();
  if (!rigid_) log::Error("VehicleController on '" + gameObject().name + "' needs a Rigidbody on the same object");
  // Sounds set by the scene are taken as a full set: if even one is there, neither the others nor
  // the wheel sounds are made.
  if (createSounds && !engineSound && !engineStartSound && !crashSound && !allAudioSources) {
    GameObject& root = gameObject().CreateChild("All Audio Sources");
    auto source = [&](const char* name, const char* clip, float pitch) {
      AudioSource& a = root.CreateChild(name).AddComponent<AudioSource>();
      a.SetClip(clip);
      a.pitch = pitch;
      a.spatialBlend = 1.f;
      a.minDistance = 5.f;
      return &a;
    };
    engineSound = source("Engine Sound", "engine", 1.f);
    engineSound->loop = true;
    engineStartSound = source("Engine Start Sound", "engine", 0.6f);
    crashSound = source("Crash Sound", "hit", 1.f);
    allAudioSources = &root;
    makeWheelSounds_ = true;
  }
}

void VehicleController::Start() {
  if (wheels.empty()) log::Error("VehicleController on '" + gameObject().name + "' has no wheels; it cannot drive");
  // The scene sets the wheels after Awake, so their sounds are made here.
  if (GameObject* root = allAudioSources.get(); root && makeWheelSounds_) {
    for (VehicleWheel& w : wheels) {
      if (w.audio) continue;
      AudioSource& a = root->CreateChild("Wheel Sound " + w.name).AddComponent<AudioSource>();
      a.SetClip("fuel");  // a steady hiss, pitched down to a tyre's roar
      a.loop = true;
      a.volume = kWheelSoundVolume;
      a.spatialBlend = 1.f;
      a.minDistance = 3.f;
      w.audio = &a;
    }
  }
  for (VehicleWheel& w : wheels) {
    // The tests are written as a negated comparison so that NaN fails them too. The radius later
    // divides the torque, so zero must not get through. One bad value replaces all four, which
    // keeps spring, damper and travel matched to each other.
    if (!(w.radius > 0.f) || !std::isfinite(w.radius) || !(w.suspensionDistance >= 0.f) ||
        !(w.suspensionSpring >= 0.f) || !(w.suspensionDamper >= 0.f)) {
      log::Error("VehicleController on '" + gameObject().name + "': wheel '" + w.name +
                 "' has a bad radius or suspension; default values are used");
      const VehicleWheel d;
      w.radius = d.radius;
      w.suspensionDistance = d.suspensionDistance;
      w.suspensionSpring = d.suspensionSpring;
      w.suspensionDamper = d.suspensionDamper;
    }
  }
  const bool badRatio = std::any_of(gearRatios.begin(), gearRatios.end(), [](float g) { return !(g > 0.f); });
  // The overall ratio is a divisor when engine revs are turned into wheel revs, so it has to be
  // positive. Gears and final drive are replaced together because only their product is
  // meaningful; a default-built controller supplies the values.
  if (gearRatios.empty() || badRatio || !(finalDriveRatio > 0.f)) {
    log::Error("VehicleController on '" + gameObject().name + "': gear ratios must be positive; default gears are used");
    gearRatios = VehicleController().gearRatios;
    finalDriveRatio = VehicleController().finalDriveRatio;
  }
  // Anti-roll bars join each wheel to its mirror image across the car.
  rollPartner_.assign(wheels.size(), -1);
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    for (std::size_t j = i + 1; j < wheels.size(); ++j) {
      const glm::vec3& a = wheels[i].position;
      const glm::vec3& b = wheels[j].position;
      // The wheels must share an axle within 0.1 m, have opposite x values within 0.1 m and lie
      // off the centre line: -0.8 and 0.8 sum to 0 and match. A wheel gets one partner at most,
      // and one without a partner keeps -1.
      if (std::fabs(a.z - b.z) < 0.1f && std::fabs(a.x + b.x) < 0.1f && std::fabs(a.x) > 0.05f &&
          rollPartner_[i] < 0 && rollPartner_[j] < 0) {
        rollPartner_[i] = static_cast<int>(j);
        rollPartner_[j] = static_cast<int>(i);
      }
    }
  }
  if (Rigidbody* rb = rigid()) rb->SetCenterOfMass(centerOfMassOffset);
  if (runEngineAtAwake) StartEngine(true);
  if (useDamage) InitDamage();
  // UpdateVisuals acts only on a change, so the lamp objects are expected to match these flags at
  // the start.
  lightsShown_ = lowBeamHeadLightsOn || highBeamHeadLightsOn;
}

// ------------------------------------------------------------------ inputs

void VehicleController::SetInputs(float gas, float brake, float steer, float handbrake) {
  // The values are targets that UpdateInputsAndGear ramps towards, not the pedals themselves. They
  // outrank buttons and keys until ClearInputs is called. NaN would pass through a clamp
  // unchanged, hence the finite test first.
  scripted_ = true;
  scriptGas_ = std::isfinite(gas) ? Clamp01(gas) : 0.f;
  scriptBrake_ = std::isfinite(brake) ? Clamp01(brake) : 0.f;
  scriptSteer_ = std::isfinite(steer) ? std::clamp(steer, -1.f, 1.f) : 0.f;
  scriptHandbrake_ = std::isfinite(handbrake) ? Clamp01(handbrake) : 0.f;
}

void VehicleController::ClearInputs() {
  scripted_ = false;
  scriptGas_ = scriptBrake_ = scriptSteer_ = scriptHandbrake_ = 0.f;
}

DriveButtons* VehicleController::ActiveButtons() const {
  // A panel set on the car itself is used whether or not the player drives it; the scene manager's
  // panel serves only the player's car.
  if (DriveButtons* b = driveButtons.get()) return b;
  if (!playerVehicle_) return nullptr;
  const VehicleSceneManager* m = manager_.get();
  return m ? m->driveButtons.get() : nullptr;
}

// In m/s and signed, negative when rolling backwards, unlike speed, which is a length in km/h.
float VehicleController::forwardSpeed() const {
  const Rigidbody* rb = rigid();
  return rb ? glm::dot(rb->velocity, transform().forward()) : 0.f;
}

int VehicleController::groundedWheelCount() const {
  return static_cast<int>(std::count_if(wheels.begin(), wheels.end(), [](const VehicleWheel& w) { return w.isGrounded; }));
}

// Falls in a straight line and then stays level: with angles of 40 and 10 and a limit of 100 km/h,
// 50 km/h gives 25. A limit of zero or less means the high-speed angle at every speed.
float VehicleController::SteerAngleAt(float kmh) const {
  const float t = highspeedsteerAngleAtspeed > 0.f ? Clamp01(kmh / highspeedsteerAngleAtspeed) : 1.f;
  return orgSteerAngle + (highspeedsteerAngle - orgSteerAngle) * t;
}

void VehicleController::UpdateInputsAndGear() {
  Engine* e = gameObject().engine();
  if (!e) return;
  const float dt = e->clock().deltaTime;

  // The delay begun by StartEngine ends here. If the car cannot be controlled at that moment the
  // start is lost and has to be asked for again.
  if (startPending_ && e->clock().time >= startAt_) {
    startPending_ = false;
    if (canControl) engineRunning = true;
  }

  float gas = 0.f, brake = 0.f, steer = 0.f, handbrake = 0.f;
  // Exactly one source is read, in the order scripted, buttons, keys. Without control the targets
  // stay 0, so the pedals ramp out instead of dropping.
  if (canControl) {
    if (scripted_) {
      gas = scriptGas_;
      brake = scriptBrake_;
      steer = scriptSteer_;
      handbrake = scriptHandbrake_;
    } else if (const DriveButtons* b = ActiveButtons()) {
      gas = b->gasPressed() ? 1.f : 0.f;
      brake = b->brakePressed() ? 1.f : 0.f;
      // Left and right held together cancel out to straight ahead.
      steer = (b->rightPressed() ? 1.f : 0.f) - (b->leftPressed() ? 1.f : 0.f);
    } else if (playerVehicle_) {
      if (const TouchControls* tc = e->findSystem<TouchControls>()) {
        gas = tc->GetButtonValue(controls::kGas);
        brake = tc->GetButtonValue(controls::kBrake);
        steer = tc->GetButtonValue(controls::kRight) - tc->GetButtonValue(controls::kLeft);
      }
    }
  }
  // Inputs written from outside (a brake assist multiplying the pedal) are taken back into range here.
  throttleInput = RampTowards(Clamp01(throttleInput), gas, inputSensitivity, inputGravity, dt);
  brakeInput = RampTowards(Clamp01(brakeInput), brake, inputSensitivity, inputGravity, dt);
  handbrakeInput = RampTowards(Clamp01(handbrakeInput), handbrake, inputSensitivity, inputGravity, dt);
  steerInput = RampSigned(std::clamp(steerInput, -1.f, 1.f), steer, steerSensitivity, steerGravity, dt);
  // Fuel fades in after a delayed start, and it scales the torque, so the engine does not pull at
  // full strength in its first moment.
  fuelInput = RampTowards(Clamp01(fuelInput), engineRunning ? 1.f : 0.f, inputSensitivity, inputGravity, dt);

  const Rigidbody* rb = rigid();
  if (!rb) return;
  speed = glm::length(rb->velocity) * 3.6f;
  if (!canControl) return;
  const float vf = forwardSpeed();
  // The brake pedal doubles as the reverse throttle once the car is slower than 1 m/s forwards.
  // The way back needs the pedal almost released and less than 1 m/s of backward speed. The wide
  // gap between 0.9 and 0.1 keeps the direction from flickering while the pedal ramps. Both
  // changes go to gear 0, the only one used for setting off.
  if (direction == 1 && brakeInput > 0.9f && vf < 1.f) {
    direction = -1;
    Shift(0);
  } else if (direction == -1 && brakeInput < 0.1f && vf > -1.f) {
    direction = 1;
    Shift(0);
  }
}

// ------------------------------------------------------------------ engine start

void VehicleController::StartEngine() {
  // A repeated call neither restarts the delay nor calls OnEngineStarting again.
  if (engineRunning || startPending_) return;
  Engine* e = gameObject().engine();
  startPending_ = true;
  startAt_ = (e ? e->clock().time : 0.0) + kEngineStartDelay;
  OnEngineStarting();
}

void VehicleController::StartEngine(bool instantStart) {
  if (!instantStart) {
    StartEngine();
    return;
  }
  // A delayed start still waiting is dropped, since the engine already runs. Full fuel skips the
  // fade-in as well.
  startPending_ = false;
  engineRunning = true;
  fuelInput = 1.f;
}

void VehicleController::KillEngine() {
  // Without this, a start still waiting would switch the engine on again after it was killed.
  startPending_ = false;
  engineRunning = false;
  fuelInput = 0.f;
}

void VehicleController::OnEngineStarting() {
  if (AudioSource* s = engineStartSound.get(); s && s->clip) s->Play();
}

// ------------------------------------------------------------------ physics step

float VehicleController::TorqueCurve(float rpm) const {
  // Rises from 60 % at standstill to the peak, then falls to 75 % at the limiter.
  const float peak = std::clamp(peakTorqueRPM, 1.f, std::max(maxEngineRPM, 2.f) - 1.f);
  // With a peak at 3000 and a limit of 6000 rpm, 1500 gives 0.8 and 4500 gives 0.875. The peak is
  // held at 1 or more and below the limit, so neither division is by zero.
  if (rpm <= peak) return 0.6f + 0.4f * Clamp01(rpm / peak);
  return 1.f - 0.25f * Clamp01((rpm - peak) / std::max(maxEngineRPM - peak, 1.f));
}

void VehicleController::Shift(int gear) {
  // The gear number changes at once, while changingGear cuts the engine torque until
  // FixedEngineAndWheels has run the timer down. With no delay the torque is not interrupted at
  // all.
  currentGear = std::clamp(gear, 0, std::max(0, static_cast<int>(gearRatios.size()) - 1));
  changingGear = gearShiftingDelay > 0.f;
  shiftTimer_ = gearShiftingDelay;
}

void VehicleController::CastWheels(const glm::vec3& up) {
  std::vector<RayQuery>& rays = rays_.buffer->wheels;
  // The rays keep the order of the wheels, because the caller matches them by index.
  rays.resize(wheels.size());
  const Transform& t = transform();
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const VehicleWheel& w = wheels[i];
    rays[i].origin = t.TransformPoint(w.position);
    rays[i].direction = -up;
    // The ray runs from the mount to the bottom of the tyre at full droop: 0.2 m of travel and a
    // radius of 0.35 m give 0.55 m.
    rays[i].maxDistance = w.suspensionDistance + w.radius;
  }
  // The wheels stand on anything but the car itself; one search of the world serves all four.
  PhysicsWorld::Of(*gameObject().engine()).RaycastNearby(rays, rigid());
}

void VehicleController::SetWheelContact(VehicleWheel& w, const RayQuery& ray, const glm::vec3& up, float dt) {
  const glm::vec3& mount = ray.origin;
  const float reach = ray.maxDistance;
  const RaycastHit* hit = ray.hit ? &ray.result : nullptr;
  // Both old values have to be read before they are overwritten below, as the damper works from
  // the change since the last step.
  const bool wasGrounded = w.isGrounded;
  const float previous = w.compression;
  if (!hit) {
    w.isGrounded = false;
    w.compression = 0.f;
    w.suspensionForce = 0.f;
    // In the air the contact point is the bottom of the hanging tyre, and zero compression lets
    // UpdateVisuals show the wheel fully dropped.
    w.contactPoint = mount - up * reach;
    w.contactNormal = up;
    w.ground.reset();
    return;
  }
  // With a reach of 0.55 m and ground at 0.45 m the spring is pressed by 0.1 m. Ground closer than
  // the travel allows counts as full travel, so the spring force has an upper bound.
  const float c = std::clamp(reach - hit->distance, 0.f, w.suspensionDistance);
  // A wheel that has just landed has no earlier compression to compare with, so its damper does
  // nothing in the first step.
  const float cv = wasGrounded && dt > 0.f ? std::clamp((c - previous) / dt, -kMaxCompressionSpeed, kMaxCompressionSpeed)
                                           : 0.f;
  w.isGrounded = true;
  w.compression = c;
  // A fast rebound makes the damper part negative. The floor at zero keeps the suspension from
  // pulling the car down onto the road.
  w.suspensionForce = std::max(0.f, w.suspensionSpring * c + w.suspensionDamper * cv);
  w.contactPoint = hit->point;
  w.contactNormal = hit->normal;
  w.ground = hit->collider;
}

void VehicleController::FixedEngineAndWheels() {
  Rigidbody* rb = rigid();
  Engine* e = gameObject().engine();
  // A kinematic body is not moved by forces, so its wheels and engine keep their last state.
  if (!rb || !e || rb->isKinematic) return;
  const float dt = e->clock().fixedDeltaTime;
  if (!(dt > 0.f)) return;

  const Transform& t = transform();
  const glm::quat rot = t.rotation();
  const glm::vec3 up = rot * glm::vec3(0.f, 1.f, 0.f);
  const glm::vec3 fwd = rot * glm::vec3(0.f, 0.f, 1.f);
  const glm::vec3 right = rot * glm::vec3(1.f, 0.f, 0.f);

  speed = glm::length(rb->velocity) * 3.6f;
  // Written in every step, so a drag set on the body from elsewhere does not last.
  rb->drag = (throttleInput > 0.f || brakeInput > 0.f) ? drivingDrag : coastingDrag;
  steerAngle = SteerAngleAt(speed);

  if (changingGear) {
    shiftTimer_ -= dt;
    if (shiftTimer_ <= 0.f) changingGear = false;
  }
  // Both the gear and the list are open fields, so the index is brought back into range before
  // ratio reads it. The list must not be empty here; Start replaces an empty one.
  currentGear = std::clamp(currentGear, 0, static_cast<int>(gearRatios.size()) - 1);

  // Suspension: where every wheel stands and how hard it pushes.
  float totalLoad = 0.f;
  CastWheels(up);
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    SetWheelContact(wheels[i], rays_.buffer->wheels[i], up, dt);
    // The sum has to be complete before the tyre loop, which gives each wheel its part of the mass
    // by its part of this load.
    totalLoad += wheels[i].suspensionForce;
  }

  // Engine revs: from the driven wheels, or held up by the slipping clutch when pulling away.
  const float drivePedal = Clamp01(direction == 1 ? throttleInput : brakeInput);
  // In reverse the pedals trade places: the brake drives and the throttle stops. There is no upper
  // limit here, so a brakeInput raised above 1 since the last Update brakes harder.
  const float stopPedal = std::max(0.f, direction == 1 ? brakeInput : throttleInput);
  const float ratio = gearRatios[static_cast<std::size_t>(currentGear)] * finalDriveRatio;
  float poweredRpm = 0.f;
  int powered = 0, poweredGrounded = 0;
  for (const VehicleWheel& w : wheels) {
    if (!w.canPower) continue;
    // This is the rpm left by the previous step, since the tyre loop below has not run yet.
    poweredRpm += w.rpm;
    ++powered;
    if (w.isGrounded) ++poweredGrounded;
  }
  if (powered > 0) poweredRpm /= static_cast<float>(powered);
  // For example, 500 wheel rpm through an overall ratio of 8 makes 4000 engine rpm. The ratio is
  // the same in reverse, hence the absolute value.
  const float drivenRPM = std::fabs(poweredRpm) * ratio;
  float targetRPM = 0.f;
  if (engineRunning) {
    targetRPM = std::max(minEngineRPM, drivenRPM);
    const float pedal = drivePedal * Clamp01(fuelInput) * (canControl ? 1.f : 0.f);
    // With 1000 rpm at idle and a launch speed of 3000, half the pedal holds 2000 rpm while the
    // car is still too slow to turn the engine that fast.
    if (currentGear == 0) targetRPM = std::max(targetRPM, minEngineRPM + pedal * (launchRPM - minEngineRPM));
    // With no driven wheel on the ground nothing loads the engine, so the pedal alone can take it
    // up to the limit.
    if (poweredGrounded == 0) targetRPM = std::max(targetRPM, minEngineRPM + pedal * (maxEngineRPM - minEngineRPM));
  }
  // Closes about 15 % of the gap in a step of 0.02 s. The exponential form keeps the pace the same
  // for other step lengths.
  engineRPM += (targetRPM - engineRPM) * (1.f - std::exp(-dt * kRpmResponse));
  engineRPM = std::clamp(engineRPM, 0.f, std::max(maxEngineRPM, 0.f));

  // Automatic gearbox, forward gears only.
  if (canControl && direction == 1 && !changingGear && poweredGrounded > 0) {
    const int last = static_cast<int>(gearRatios.size()) - 1;
    // The decision uses the revs the wheels would give, not engineRPM, which lags and is held up
    // by the clutch when setting off. The two limits must lie well apart: shifting up at 6000 from
    // a ratio of 2 to 1.5 leaves 4500, and a gearShiftDownRPM above that would shift straight
    // back.
    if (drivenRPM > gearShiftUpRPM && currentGear < last) {
      Shift(currentGear + 1);
    } else if (drivenRPM < gearShiftDownRPM && currentGear > 0) {
      Shift(currentGear - 1);
    }
  }

  // Engine torque to the driven wheels.
  float engineOut = 0.f;
  if (engineRunning && canControl && !changingGear && drivePedal > 0.f) {
    engineOut = engineTorque * TorqueCurve(engineRPM) * drivePedal * Clamp01(fuelInput);
    if (engineRPM >= maxEngineRPM - 1.f) engineOut = 0.f;  // rev limiter
    const float limit = direction == 1 ? maxspeed : maxReverseSpeed;
    // At a limit of 100 and a speed of 98.5 km/h half the torque is left, and none from 100 on.
    // speed has no sign, so the same line serves reverse.
    engineOut *= Clamp01((limit - speed) / kSpeedLimitBand);
  }
  // The torque is shared evenly among the driven wheels, including those in the air, and direction
  // gives it its sign.
  const float perPoweredWheel = powered > 0 ? engineOut * ratio * static_cast<float>(direction) / powered : 0.f;

  // Tyres: drive and brakes along the wheel, grip across it, within the friction ellipse.
  bool grounded = false;
  for (VehicleWheel& w : wheels) {
    w.steerAngle = w.canSteer ? steerInput * steerAngle : 0.f;
    w.motorTorque = w.canPower ? perPoweredWheel : 0.f;
    w.brakeTorque = (w.canBrake ? brakeTorque * stopPedal : 0.f) +
                    (w.canHandbrake ? handbrakeTorque * Clamp01(handbrakeInput) : 0.f);
    // A wheel without load has no grip, and the loads are used as divisors below, so such a wheel
    // only has its spin updated.
    if (!w.isGrounded || w.suspensionForce <= 0.f || totalLoad <= 0.f) {
      // In the air the wheel spins with the engine, stops under the brake, or runs down slowly.
      if (w.canPower && engineOut > 0.f) {
        w.rpm = static_cast<float>(direction) * engineRPM / ratio;
      } else {
        w.rpm = w.brakeTorque > 0.f ? 0.f : w.rpm * 0.99f;
      }
      w.forwardSlip = 0.f;
      w.sidewaysSlip = 0.f;
      grounded = grounded || w.isGrounded;
      // Six degrees per second go with each rpm: 60 rpm is one full turn a second. Wrapping at 360
      // keeps the angle from growing until it loses precision.
      w.spinAngle = std::fmod(w.spinAngle + w.rpm * 6.f * dt, 360.f);
      continue;
    }
    grounded = true;
    const glm::vec3 n = w.contactNormal;
    const float steerRad = glm::radians(w.steerAngle);
    glm::vec3 wf = fwd * std::cos(steerRad) + right * std::sin(steerRad);
    // Taking out the part along the contact normal lays the wheel's heading into the ground plane,
    // so on a slope the drive runs along the surface.
    wf -= n * glm::dot(wf, n);
    const float wfLen = glm::length(wf);
    if (wfLen < 1e-4f) continue;  // the wheel points into the ground (car on its side)
    wf /= wfLen;
    // On flat ground this points to the car's right when the wheel is straight, so a positive vLat
    // is a slide to the right.
    const glm::vec3 ws = glm::cross(n, wf);

    const glm::vec3 v = rb->GetPointVelocity(w.contactPoint);
    const float vLong = glm::dot(v, wf);
    const float vLat = glm::dot(v, ws);
    const float load = w.suspensionForce;
    // In a car of 1200 kg a wheel bearing a quarter of the load answers for 300 kg. The floor on
    // the mass avoids a share of zero, which is a divisor below.
    const float share = std::max(rb->mass, 1e-3f) * load / totalLoad;  // mass this wheel carries

    const float drive = w.motorTorque / w.radius;
    const float resist = w.brakeTorque / w.radius + rollingResistance * load;
    // Brakes and rolling resistance slow the wheel down to a stop, never backwards.
    const float vAfter = vLong + drive * dt / share;
    // The second value is the force that brings this share of the mass to rest within the step:
    // 300 kg at 0.5 m/s and 0.02 s need 7500 N, so brakes worth 10000 N are cut to 7500. Uncut,
    // they would push the car the other way and make it shake at rest.
    const float stop = std::min(resist, std::fabs(vAfter) * share / dt);
    float fx = drive - (vAfter >= 0.f ? stop : -stop);
    // Without the last factor this force would cancel the whole slide in one step.
    float fy = -vLat * share / dt * kLateralResponse;

    float gripSide = sidewaysFriction * w.sidewaysStiffness;
    // With a grip setting of 0.5 and the handbrake half pulled the factor is 0.75, so wheels with
    // a handbrake start to slide sooner than the others.
    if (w.canHandbrake) gripSide *= 1.f + (handbrakeSidewaysGrip - 1.f) * Clamp01(handbrakeInput);
    const float maxX = std::max(forwardFriction * w.forwardStiffness * load, 1e-3f);
    const float maxY = std::max(gripSide * load, 1e-3f);
    // Demands of 1.2 and 1.6 times the two limits give 2, so both forces are halved to 0.6 and
    // 0.8, which lies on the ellipse. Scaling them together keeps the direction of the force, and
    // means that hard braking leaves less grip for cornering.
    const float ellipse = std::sqrt((fx / maxX) * (fx / maxX) + (fy / maxY) * (fy / maxY));
    if (ellipse > 1.f) {
      fx /= ellipse;
      fy /= ellipse;
    }
    // The part of the demand that the tyre could not carry: an ellipse of 2 gives 0.5. A strong
    // sideways slide raises it too, not just drive or brakes.
    w.forwardSlip = ellipse > 1.f ? 1.f - 1.f / ellipse : 0.f;
    w.sidewaysSlip = vLat;

    // Acting at the contact point and not at the centre of mass, these forces also pitch, roll and
    // turn the body.
    rb->AddForceAtPosition(up * load + wf * fx + ws * fy, w.contactPoint);

    const float rolling = vLong / w.radius * kRadToRpm;
    // A spinning wheel lies between rolling speed and engine speed: 400 and 800 rpm at a slip of
    // 0.5 give 600. Under the brakes the slip slows it towards a lock instead. The next step takes
    // its engine revs from this value, so wheelspin makes the engine race.
    if (w.forwardSlip > 0.f && std::fabs(drive) > resist) {
      w.rpm = rolling + (static_cast<float>(direction) * engineRPM / ratio - rolling) * w.forwardSlip;
    } else if (w.forwardSlip > 0.f && w.brakeTorque > 0.f) {
      w.rpm = rolling * (1.f - w.forwardSlip);
    } else {
      w.rpm = rolling;
    }
    w.spinAngle = std::fmod(w.spinAngle + w.rpm * 6.f * dt, 360.f);
  }
  isGrounded = grounded;
}

void VehicleController::FixedDrivingHelpers() {
  Rigidbody* rb = rigid();
  if (!rb || rb->isKinematic) return;
  const Transform& t = transform();
  const glm::vec3 up = t.up();
  for (std::size_t i = 0; i < wheels.size() && i < rollPartner_.size(); ++i) {
    const int j = rollPartner_[i];
    // Handles each pair once, from its lower index, and also passes over wheels whose partner is
    // -1.
    if (j <= static_cast<int>(i)) continue;
    const VehicleWheel& a = wheels[i];
    const VehicleWheel& b = wheels[static_cast<std::size_t>(j)];
    // 0 is a fully pressed spring, 1 a fully extended one or a wheel in the air.
    auto travel = [](const VehicleWheel& w) {
      return w.isGrounded && w.suspensionDistance > 0.f ? 1.f - w.compression / w.suspensionDistance : 1.f;
    };
    const float stiffness = a.position.z >= 0.f ? antiRollFront : antiRollRear;
    // With travel of 0.3 at a and 0.7 at b and a stiffness of 5000, the force is -2000: the body
    // is lifted by 2000 above the pressed wheel a and pulled down by as much at b, which levels
    // it. A wheel in the air gets no force of its own but still counts in the difference.
    const float force = (travel(a) - travel(b)) * stiffness;
    if (a.isGrounded) rb->AddForceAtPosition(up * -force, t.TransformPoint(a.position));
    if (b.isGrounded) rb->AddForceAtPosition(up * force, t.TransformPoint(b.position));
  }
  if (isGrounded && downForce > 0.f) {
    const float v = glm::length(rb->velocity);
    // Grows with the square of the speed, so twice the speed presses four times as hard.
    rb->AddForce(-up * downForce * v * v);
  }
}

// ------------------------------------------------------------------ frame work

void VehicleController::Update() {
  // Comes first because the sound and the recovery read the pedals and speed it sets. Repair runs
  // before the visuals, so a changed dent can be shown in the same frame.
  UpdateInputsAndGear();
  UpdateSound();
  UpdateRecovery();
  UpdateWrongWay();
  if (useDamage) UpdateRepair();
  UpdateVisuals();
}

void VehicleController::FixedUpdate() {
  // Has to run first: the anti-roll bars and the downforce use the compression and ground contact
  // it has just stored.
  FixedEngineAndWheels();
  FixedDrivingHelpers();
}

void VehicleController::UpdateSound() {
  for (VehicleWheel& w : wheels) {
    AudioSource* a = w.audio.get();
    if (!a || !a->clip) continue;
    const float spin = std::abs(w.rpm);
    const bool rolling = w.isGrounded && spin > kWheelSoundMinRpm;
    // Compared with the playing state, so that Play and Stop are called only on a change.
    if (rolling != a->isPlaying()) rolling ? a->Play() : a->Stop();
    if (rolling) a->pitch = 0.35f + 0.5f * Clamp01(spin / 1200.f);
  }
  AudioSource* s = engineSound.get();
  if (!s || !s->clip) return;
  if (engineRunning) {
    if (!s->isPlaying()) {
      s->loop = true;
      s->Play();
    }
    const float revs = maxEngineRPM > 0.f ? Clamp01(engineRPM / maxEngineRPM) : 0.f;
    // Half of the maximum revs give a pitch of 1.35. The volume follows the pedal that drives,
    // which in reverse is the brake.
    s->pitch = 0.7f + 1.3f * revs;
    s->volume = 0.4f + 0.6f * Clamp01(direction == 1 ? throttleInput : brakeInput);
  } else if (s->isPlaying()) {
    s->Stop();
  }
}

// The y part of the up vector is the cosine of the lean, so below 0.5 means tipped by more than 60
// degrees.
bool VehicleController::IsOverturned() const { return transform().up().y < 0.5f; }

void VehicleController::UpdateRecovery() {
  const Rigidbody* rb = rigid();
  Engine* e = gameObject().engine();
  if (!autoReset || !rb || rb->isKinematic || !e) return;
  const float dt = e->clock().deltaTime;
  const bool pedal = throttleInput > 0.f || brakeInput > 0.f;
  // The speed test lets a car that is still rolling over finish before the timer starts. Being
  // stuck needs a pressed pedal, so a parked car is never reset for standing still.
  const bool overturned = speed < 5.f && IsOverturned();
  const bool stuck = canControl && speed <= 0.3f && pedal && !overturned;
  if (!overturned && !stuck) {
    // A car pushed against something bounces now and then; only driving off or letting go clears it.
    if (speed > 5.f || !pedal || !canControl) resetTime = 0.f;
    return;
  }
  resetTime += dt;
  // One timer serves both cases, and the limit is chosen by the state the car is in now.
  if (resetTime > (overturned ? overturnResetTime : stuckResetTime)) {
    ResetVehicle();
    resetTime = 0.f;
  }
}

void VehicleController::ResetVehicle() {
  Transform& t = transform();
  const float yaw = YawOf(t.forward());
  // Only the heading is kept; pitch and roll are dropped. The lift of 1 m lets the car fall onto
  // its wheels instead of being set into the ground.
  t.SetPositionAndRotation(t.position() + glm::vec3(0.f, 1.f, 0.f), glm::angleAxis(yaw, glm::vec3(0.f, 1.f, 0.f)));
  if (Rigidbody* rb = rigid()) {
    // Otherwise the car would go on sliding and tumbling from its new pose.
    rb->velocity = glm::vec3(0.f);
    rb->angularVelocity = glm::vec3(0.f);
  }
}

void VehicleController::UpdateWrongWay() {
  const glm::vec3 road(roadDirection.x, 0.f, roadDirection.z);
  const float roadLen = glm::length(road);
  // Without a usable road direction, or with the car pointing straight up or down, inWrongWay
  // keeps its last value.
  if (!(roadLen > 1e-4f)) return;
  const glm::vec3 f = transform().forward();
  const glm::vec3 flat(f.x, 0.f, f.z);
  const float flatLen = glm::length(flat);
  if (!(flatLen > 1e-4f)) return;
  // More than 120° off the road's direction in a forward gear.
  inWrongWay = direction == 1 && glm::dot(flat / flatLen, road / roadLen) < -0.5f;
}

void VehicleController::UpdateRepair() {
  // Taking the request back clears both flags, so the next repair can report its end again.
  if (!repairNow) {
    repairFinished_ = false;
    repairing_ = false;
    return;
  }
  Repair();
}

bool VehicleController::brakeButtonHeld() const {
  // Looks at the panel button and not at brakeInput, so scripted braking makes no smoke.
  const DriveButtons* b = ActiveButtons();
  return b && b->brakePressed();
}

void VehicleController::ShowContactParticles(const glm::vec3& point) {
  if (ParticleEmitter* e = contactParticles.get(); e && e->isActiveAndEnabled()) e->EmitAt(point, contactParticleCount);
}

void VehicleController::UpdateBrakeParticles() {
  if (brakeParticles.empty()) return;
  const bool held = brakeButtonHeld();
  // Thin at a crawl, full from 40 km/h: a car held on the brake at rest barely smokes.
  const float thickness = 0.2f + 0.8f * Clamp01(speed / 40.f);
  for (GroundParticles& g : brakeParticles) {
    for (std::size_t i = 0; i < g.wheelEmitters.size(); ++i) {
      ParticleEmitter* e = g.wheelEmitters[i].get();
      if (!e) continue;
      bool on = false;
      // Emitter i belongs to wheel i, and a group emits only where the ground under that wheel has
      // the group's tag. Two wheels on one surface and two on another therefore use two groups at
      // once, and emitters that do not match are switched off.
      if (held && i < wheels.size() && wheels[i].isGrounded) {
        const Collider* ground = wheels[i].ground.get();
        on = ground && ground->gameObject().CompareTag(g.groundTag);
      }
      e->emitting = on;
      e->rateScale = thickness;
    }
  }
}

void VehicleController::UpdateVisuals() {
  UpdateBrakeParticles();
  Engine* e = gameObject().engine();
  const float dt = e ? e->clock().deltaTime : 0.f;
  Transform& t = transform();
  for (const VehicleWheel& w : wheels) {
    GameObject* vis = w.visual.get();
    if (!vis) continue;
    // The wheel hangs below its mount by the travel still free: 0.2 m of travel pressed by 0.05
    // leaves it 0.15 m down.
    const glm::vec3 centre = w.position - glm::vec3(0.f, w.suspensionDistance - w.compression, 0.f);
    // The spin is applied first and the steering to its result, so the axle turns with the
    // steering. In the other order a steered wheel would wobble as it rolled.
    const glm::quat local = glm::angleAxis(glm::radians(w.steerAngle), glm::vec3(0.f, 1.f, 0.f)) *
                            glm::angleAxis(glm::radians(w.spinAngle), glm::vec3(1.f, 0.f, 0.f));
    vis->transform().SetPositionAndRotation(t.TransformPoint(centre), t.rotation() * local);
  }
  const bool lights = lowBeamHeadLightsOn || highBeamHeadLightsOn;
  if (lights != lightsShown_) {
    lightsShown_ = lights;
    for (const Ref<GameObject>& l : headLights) {
      if (GameObject* go = l.get()) go->SetActive(lights);
    }
  }
  // The timer runs only while a change is waiting, so a new dent may show up to 0.1 s late. A
  // repair changes dents every frame but rebuilds the meshes only about ten times a second, which
  // matters because each rebuild copies a whole mesh.
  if (dentsChanged_) {
    if (meshes_.empty()) {
      dentsChanged_ = false;
    } else if ((meshRefreshTimer_ -= dt) <= 0.f) {
      for (VehicleBodyMesh& m : meshes_) m.Refresh(restPoints_, dents_);
      meshRefreshTimer_ = kMeshRefreshInterval;
      dentsChanged_ = false;
    }
  }
}

// ------------------------------------------------------------------ damage

void VehicleController::InitDamage() {
  // Start calls this when damage is on; otherwise the first dent or repair does. A second run
  // would wipe the dents.
  if (damageReady_) return;
  restPoints_.clear();
  meshes_.clear();
  const glm::mat4 carFromWorld = transform().worldToLocal();
  for (const Ref<GameObject>& ref : deformableMeshes) {
    GameObject* go = ref.get();
    if (!go) continue;
    VehicleBodyMesh m;
    // Each mesh adds its points at the end and remembers its slice, so the list must not be
    // reordered or shortened afterwards.
    if (m.Bind(*go, carFromWorld, restPoints_)) {
      meshes_.push_back(std::move(m));
    } else {
      log::Error("VehicleController on '" + gameObject().name + "': deformable mesh object '" + go->name +
                 "' has no MeshRenderer with a mesh");
    }
  }
  if (restPoints_.empty()) {
    // No meshes to dent: a grid over the surface of the body's boxes keeps the damage state.
    const float spacing = std::max(0.75f * damageRadius, 0.1f);
    auto addBox = [&](const glm::mat4& carFromBox, const glm::vec3& centre, const glm::vec3& size) {
      const glm::vec3 half = glm::abs(size) * 0.5f;
      int n[3];
      // With a radius of 0.5 m the spacing is 0.375 m, and a side of 1.8 m gets 5 cells. At least
      // one cell per side keeps a flat box from dividing by zero below.
      for (int a = 0; a < 3; ++a) n[a] = std::max(1, static_cast<int>(std::ceil(2.f * half[a] / spacing)));
      for (int i = 0; i <= n[0]; ++i) {
        for (int j = 0; j <= n[1]; ++j) {
          for (int k = 0; k <= n[2]; ++k) {
            if (i != 0 && i != n[0] && j != 0 && j != n[1] && k != 0 && k != n[2]) continue;  // inside
            const glm::vec3 f(static_cast<float>(i) / n[0], static_cast<float>(j) / n[1], static_cast<float>(k) / n[2]);
            const glm::vec3 p = centre - half + f * 2.f * half;
            restPoints_.push_back(glm::vec3(carFromBox * glm::vec4(p, 1.f)));
          }
        }
      }
    };
    const Rigidbody* rb = rigid();
    for (BoxCollider* box : gameObject().GetComponentsInChildren<BoxCollider>(true)) {
      // Triggers are not solid, and a box held by another body is not part of this car's skin.
      if (box->isTrigger() || (rb && box->attachedRigidbody() && box->attachedRigidbody() != rb)) continue;
      addBox(carFromWorld * box->transform().localToWorld(), box->center(), box->size());
    }
    // With no boxes either, a car-sized box around the origin makes sure there are points to dent.
    if (restPoints_.empty()) addBox(glm::mat4(1.f), glm::vec3(0.f), glm::vec3(1.8f, 1.2f, 4.2f));
  }
  // Entry i belongs to rest point i, and both lists keep the same length from here on.
  dents_.assign(restPoints_.size(), glm::vec3(0.f));
  damageReady_ = true;
}

bool VehicleController::IsDamagingCollision(const Collision& collision) const {
  if (!useDamage || collision.contacts.empty() || !collision.gameObject) return false;
  if (glm::length(collision.relativeVelocity) < minimumCollisionForce) return false;
  // The layer has to be in range before it is used as a shift. Bit n stands for layer n, so a mask
  // of 5 lets layers 0 and 2 do damage.
  const int layer = collision.gameObject->layer;
  if (layer < 0 || layer >= kLayerCount) return false;
  return ((static_cast<std::uint32_t>(damageLayerMask) >> layer) & 1u) != 0;
}

void VehicleController::ApplyCollisionDamage(const Collision& collision) {
  if (!damageReady_) InitDamage();
  const float impact = glm::length(collision.relativeVelocity);
  // A hit at 10 m/s with a multiplier of 1 makes 0.2 m, if maximumDamage allows that much.
  const float depth = std::min(std::max(maximumDamage, 0.f), impact * std::max(damageMultiplier, 0.f) * kDentPerImpact);
  const Transform& t = transform();
  const std::size_t contacts = std::min(collision.contacts.size(), kDentContacts);
  const float radius = std::max(damageRadius, 1e-3f);
  for (std::size_t c = 0; c < contacts; ++c) {
    const ContactPoint& cp = collision.contacts[c];
    const glm::vec3 at = t.InverseTransformPoint(cp.point);
    // The contact normal points into this car: that is the way its skin is pushed.
    const glm::vec3 push = t.InverseTransformDirection(cp.normal);
    // A low-poly mesh may have no vertex near the contact: reach out to the nearest ones then.
    float nearest = std::numeric_limits<float>::max();
    for (const glm::vec3& p : restPoints_) nearest = std::min(nearest, glm::length(p - at));
    // With the nearest point 0.8 m away and a radius of 0.5 the reach becomes 1.6 m, so that point
    // still takes half the depth.
    const float reach = std::max(radius, 2.f * nearest);
    for (std::size_t i = 0; i < restPoints_.size(); ++i) {
      // Measured from the undamaged position, so earlier dents do not change which points a hit
      // reaches.
      const float d = glm::length(restPoints_[i] - at);
      if (d >= reach) continue;
      glm::vec3 dent = dents_[i] + push * (depth * (1.f - d / reach));
      const float len = glm::length(dent);
      // Dents add up over several hits. The cap shortens the sum but keeps its direction.
      if (len > maximumDamage && len > 0.f) dent *= maximumDamage / len;
      dents_[i] = dent;
    }
  }
  dentsChanged_ = true;
  // Lets a repair that had already finished report again once the new dent is gone.
  repairFinished_ = false;
  if (AudioSource* s = crashSound.get(); s && s->clip) s->PlayOneShot(s->clip, Clamp01(impact / 20.f));
}

// The deepest single dent in metres, not a sum; 0 when there are no points.
float VehicleController::deformation() const {
  float worst = 0.f;
  for (const glm::vec3& d : dents_) worst = std::max(worst, glm::length(d));
  return worst;
}

void VehicleController::Repair() {
  if (!damageReady_) InitDamage();
  Engine* e = gameObject().engine();
  // Every dent loses the same length per frame, so shallow ones vanish first: at 0.5 m per second
  // a dent of 0.1 m takes 0.2 s.
  const float step = std::max(repairSpeed, 0.f) * (e ? e->clock().deltaTime : 0.f);
  repairing_ = true;
  bool whole = true;
  for (glm::vec3& d : dents_) {
    const float len = glm::length(d);
    if (len == 0.f) continue;
    dentsChanged_ = true;
    if (len <= step) {
      d = glm::vec3(0.f);
    } else {
      d *= (len - step) / len;
      whole = false;
    }
  }
  // While repairNow stays set this runs every frame, and repairFinished_ limits the callback to
  // one call. A car without dents reports the end on its first call.
  if (whole && !repairFinished_) {
    repairFinished_ = true;
    repairing_ = false;
    OnRepairFinished();
  }
}

void VehicleController::OnRepairFinished() { repairNow = false; }

void VehicleController::OnCollisionEnter(const Collision& collision) {
  // Sparks show for every hit with a contact, even one too weak or on the wrong layer to dent the
  // body.
  if (!collision.contacts.empty()) ShowContactParticles(collision.contacts[0].point);
  if (IsDamagingCollision(collision)) ApplyCollisionDamage(collision);
}

// ------------------------------------------------------------------ fields

void VehicleController::Reflect(Reflector<VehicleController>& r) {
  // StartEngine has two overloads, so its entry near the end picks the bool one with a cast. The
  // wheels are not listed themselves, only their count. The names are plain text, so renaming a
  // member does not rename its entry.
  r.field("throttleInput", &VehicleController::throttleInput)
      .field("brakeInput", &VehicleController::brakeInput)
      .field("steerInput", &VehicleController::steerInput)
      .field("handbrakeInput", &VehicleController::handbrakeInput)
      .field("contactParticles", &VehicleController::contactParticles)
      .field("contactParticleCount", &VehicleController::contactParticleCount)
      .field("fuelInput", &VehicleController::fuelInput)
      .field("inputSensitivity", &VehicleController::inputSensitivity)
      .field("inputGravity", &VehicleController::inputGravity)
      .field("steerSensitivity", &VehicleController::steerSensitivity)
      .field("steerGravity", &VehicleController::steerGravity)
      .field("driveButtons", &VehicleController::driveButtons)
      .field("canControl", &VehicleController::canControl)
      .field("engineRunning", &VehicleController::engineRunning)
      .field("runEngineAtAwake", &VehicleController::runEngineAtAwake)
      .field("engineTorque", &VehicleController::engineTorque)
      .field("minEngineRPM", &VehicleController::minEngineRPM)
      .field("maxEngineRPM", &VehicleController::maxEngineRPM)
      .field("peakTorqueRPM", &VehicleController::peakTorqueRPM)
      .field("launchRPM", &VehicleController::launchRPM)
      .field("engineRPM", &VehicleController::engineRPM)
      .field("maxspeed", &VehicleController::maxspeed)
      .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
      .field("brakeTorque", &VehicleController::brakeTorque)
      .field("handbrakeTorque", &VehicleController::handbrakeTorque)
      .field("speed", &VehicleController::speed)
      .field("gearRatios", &VehicleController::gearRatios)
      .field("finalDriveRatio", &VehicleController::finalDriveRatio)
      .field("gearShiftUpRPM", &VehicleController::gearShiftUpRPM)
      .field("gearShiftDownRPM", &VehicleController::gearShiftDownRPM)
      .field("gearShiftingDelay", &VehicleController::gearShiftingDelay)
      .field("currentGear", &VehicleController::currentGear)
      .field("direction", &VehicleController::direction)
      .field("changingGear", &VehicleController::changingGear)
      .field("steerAngle", &VehicleController::steerAngle)
      .field("orgSteerAngle", &VehicleController::orgSteerAngle)
      .field("highspeedsteerAngle", &VehicleController::highspeedsteerAngle)
      .field("highspeedsteerAngleAtspeed", &VehicleController::highspeedsteerAngleAtspeed)
      .field("forwardFriction", &VehicleController::forwardFriction)
      .field("sidewaysFriction", &VehicleController::sidewaysFriction)
      .field("handbrakeSidewaysGrip", &VehicleController::handbrakeSidewaysGrip)
      .field("rollingResistance", &VehicleController::rollingResistance)
      .field("drivingDrag", &VehicleController::drivingDrag)
      .field("coastingDrag", &VehicleController::coastingDrag)
      .field("antiRollFront", &VehicleController::antiRollFront)
      .field("antiRollRear", &VehicleController::antiRollRear)
      .field("downForce", &VehicleController::downForce)
      .field("centerOfMassOffset", &VehicleController::centerOfMassOffset)
      .field("isGrounded", &VehicleController::isGrounded)
      .field("useDamage", &VehicleController::useDamage)
      .field("maximumDamage", &VehicleController::maximumDamage)
      .field("minimumCollisionForce", &VehicleController::minimumCollisionForce)
      .field("damageMultiplier", &VehicleController::damageMultiplier)
      .field("damageRadius", &VehicleController::damageRadius)
      .field("damageLayerMask", &VehicleController::damageLayerMask)
      .field("repairNow", &VehicleController::repairNow)
      .field("repairSpeed", &VehicleController::repairSpeed)
      .field("deformableMeshes", &VehicleController::deformableMeshes)
      .field("autoReset", &VehicleController::autoReset)
      .field("resetTime", &VehicleController::resetTime)
      .field("overturnResetTime", &VehicleController::overturnResetTime)
      .field("stuckResetTime", &VehicleController::stuckResetTime)
      .field("inWrongWay", &VehicleController::inWrongWay)
      .field("roadDirection", &VehicleController::roadDirection)
      .field("lowBeamHeadLightsOn", &VehicleController::lowBeamHeadLightsOn)
      .field("highBeamHeadLightsOn", &VehicleController::highBeamHeadLightsOn)
      .field("headLights", &VehicleController::headLights)
      .field("engineSound", &VehicleController::engineSound)
      .field("engineStartSound", &VehicleController::engineStartSound)
      .field("crashSound", &VehicleController::crashSound)
      .field("createSounds", &VehicleController::createSounds)
      .field("allAudioSources", &VehicleController::allAudioSources)
      .property("deformation", [](const VehicleController& c) { return c.deformation(); })
      .property("forwardSpeed", [](const VehicleController& c) { return c.forwardSpeed(); })
      .property("isPlayerVehicle", [](const VehicleController& c) { return c.isPlayerVehicle(); })
      .property("wheelCount", [](const VehicleController& c) { return static_cast<int>(c.wheels.size()); })
      .property("groundedWheelCount", [](const VehicleController& c) { return c.groundedWheelCount(); })
      .op("StartEngine", static_cast<void (VehicleController::*)(bool)>(&VehicleController::StartEngine))
      .op("KillEngine", &VehicleController::KillEngine)
      .op("InitDamage", &VehicleController::InitDamage)
      .op("SetInputs", &VehicleController::SetInputs)
      .op("ClearInputs", &VehicleController::ClearInputs);
}

}  // namespace eng
