#pragma once
// The car: a Rigidbody carried by ray-cast wheels, driven by an engine with a torque curve through an
// automatic gearbox, with input ramps, speed-dependent steering, brakes, drag, body damage with
// gradual repair, and recovery of an overturned or stuck car.
//
// Pedals: throttleInput is always the gas pedal and brakeInput the brake pedal. Holding the brake
// (above 0.9) near standstill engages reverse (direction -1); in reverse the pedals swap roles, so
// the brake pedal drives backwards and the gas pedal brakes. Letting the brake go while rolling back
// slower than 1 m/s returns to the forward gear.
//
// Inputs come, in this order of preference, from SetInputs() (scripts, traffic), from the
// DriveButtons panel (the `driveButtons` field, or the scene manager's panel while this is the
// registered player vehicle), or from the TouchControls buttons "Gas", "Brake", "Left", "Right" while
// this is the player vehicle. Nothing moves while canControl is false or the engine is off.
//
// The per-frame and per-step work is split into protected steps so a subclass can run its own work
// between them; Update() and FixedUpdate() below call them in the default order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"
#include "platform/vehicle/VehicleBodyMesh.h"
#include "platform/vehicle/VehicleWheel.h"

namespace eng {

class AudioSource;
class DriveButtons;
class ParticleEmitter;
struct Collision;
struct RayQuery;
class Rigidbody;
class VehicleSceneManager;

class VehicleController : public Component {
 public:
  // ---- wheels
  std::vector<VehicleWheel> wheels;
  // Four wheels for a car whose origin is the middle of its body: front-left, front-right, rear-left,
  // rear-right. Front wheels steer, rear wheels drive and take the handbrake, all four brake.
  void SetStandardWheels(float halfTrack = 0.8f, float frontAxle = 1.35f, float rearAxle = -1.3f,
                         float mountHeight = -0.2f, float radius = 0.34f);

  // ---- inputs: 0..1 (steerInput -1 left .. 1 right), ramped every frame towards the held controls
  float throttleInput = 0.f;
  float brakeInput = 0.f;
  float steerInput = 0.f;
  float handbrakeInput = 0.f;
  float fuelInput = 0.f;  // follows engineRunning; scales the engine's torque
  float inputSensitivity = 3.f;  // per second towards a held pedal
  float inputGravity = 5.f;      // per second back to 0 when released
  float steerSensitivity = 4.f;
  float steerGravity = 6.f;
  Ref<DriveButtons> driveButtons;  // optional: the panel this car reads even when not registered
  // Scripted driving: these targets replace the controls until ClearInputs().
  void SetInputs(float gas, float brake, float steer, float handbrake = 0.f);
  void ClearInputs();
  bool usesScriptedInputs() const { return scripted_; }

  // ---- engine
  bool canControl = true;
  bool engineRunning = false;
  bool runEngineAtAwake = true;  // instant start at Start
  float engineTorque = 320.f;    // N·m at the peak of the curve
  float minEngineRPM = 800.f;    // idle
  float maxEngineRPM = 6500.f;   // rev limiter
  float peakTorqueRPM = 4200.f;
  float launchRPM = 3200.f;  // the clutch lets the engine rev to this when pulling away at full gas
  float engineRPM = 0.f;
  float maxspeed = 220.f;  // km/h, the engine stops pushing here
  float maxReverseSpeed = 40.f;  // km/h
  float brakeTorque = 2000.f;      // N·m per braked wheel at full pedal
  float handbrakeTorque = 4000.f;  // N·m per handbrake wheel
  float speed = 0.f;  // km/h, always >= 0: body speed in m/s × 3.6

  // ---- gearbox (automatic)
  std::vector<float> gearRatios{3.6f, 2.2f, 1.5f, 1.15f, 0.92f, 0.75f};
  float finalDriveRatio = 3.42f;
  float gearShiftUpRPM = 5600.f;
  float gearShiftDownRPM = 2400.f;
  float gearShiftingDelay = 0.25f;  // s without drive while the clutch is open
  int currentGear = 0;  // index into gearRatios; reverse uses the first ratio
  int direction = 1;    // 1 in a forward gear, -1 in reverse
  bool changingGear = false;

  // ---- steering: orgSteerAngle at rest, blending to highspeedsteerAngle at highspeedsteerAngleAtspeed
  float steerAngle = 40.f;  // the current maximum, degrees (written every step)
  float orgSteerAngle = 40.f;
  float highspeedsteerAngle = 15.f;
  float highspeedsteerAngleAtspeed = 100.f;  // km/h
  float SteerAngleAt(float kmh) const;

  // ---- tyres and body
  float forwardFriction = 1.1f;   // grip along the tyre, × load
  float sidewaysFriction = 1.0f;  // grip across the tyre, × load
  float handbrakeSidewaysGrip = 0.5f;  // sideways grip kept by a wheel under the handbrake
  float rollingResistance = 0.015f;    // × load
  float drivingDrag = 0.01f;   // body drag while a pedal is pressed
  float coastingDrag = 0.65f;  // body drag with both pedals released
  float antiRollFront = 5000.f;  // N per unit of travel difference across an axle
  float antiRollRear = 3000.f;
  float downForce = 1.f;  // N per (m/s)² pressing the car down
  glm::vec3 centerOfMassOffset{0.f, -0.35f, 0.f};  // the body's centre of mass, car space; set at Start
  bool isGrounded = false;

  // ---- damage: dents of at most maximumDamage metres, pushed back by Repair() while repairNow
  bool useDamage = false;
  float maximumDamage = 0.5f;
  float minimumCollisionForce = 5.f;  // m/s of impact before a hit dents the body
  float damageMultiplier = 1.f;
  float damageRadius = 0.6f;  // m around a contact that the dent reaches
  int damageLayerMask = -1;   // layers (bits) of the things that can dent the car
  bool repairNow = false;
  float repairSpeed = 0.25f;  // m of dent restored per second
  // Objects whose MeshRenderer is dented with the body; none: the body's boxes keep the damage state.
  std::vector<Ref<GameObject>> deformableMeshes;

  // Builds the deformation points once (meshes, or the box of the car's colliders). Keeps any damage.
  void InitDamage();
  // One frame of repair: every dent moves back by repairSpeed × frame time. On the frame the body is
  // whole again, OnRepairFinished() runs once.
  void Repair();
  // Whether a collision dents the car: useDamage, contacts, impact speed and the other layer.
  bool IsDamagingCollision(const Collision& collision) const;
  // Dents the body at the collision's contacts and plays the crash sound.
  void ApplyCollisionDamage(const Collision& collision);
  float deformation() const;  // largest dent, m
  bool isDamaged() const { return deformation() > 0.f; }
  std::size_t deformationPointCount() const { return restPoints_.size(); }

  // ---- recovery
  bool autoReset = true;
  float resetTime = 0.f;  // s the car has been overturned or stuck
  float overturnResetTime = 3.f;
  float stuckResetTime = 5.f;
  bool IsOverturned() const;  // tilted more than 60° from upright

  // ---- road and lights
  bool inWrongWay = false;
  glm::vec3 roadDirection{0.f};  // world direction of travel on this road; zero leaves inWrongWay alone
  bool lowBeamHeadLightsOn = false;
  bool highBeamHeadLightsOn = false;
  std::vector<Ref<GameObject>> headLights;  // shown while either beam is on

  // ---- effects
  // Brake particles: while the brake button is held, each grounded wheel emits the particles of the
  // ground it stands on (told by the ground object's tag) and no others; otherwise none.
  struct GroundParticles {
    std::string groundTag;
    std::vector<Ref<ParticleEmitter>> wheelEmitters;  // by wheel index
  };
  std::vector<GroundParticles> brakeParticles;
  // Shown where the car runs into something.
  Ref<ParticleEmitter> contactParticles;
  int contactParticleCount = 14;
  void ShowContactParticles(const glm::vec3& point);
  bool brakeButtonHeld() const;

  // ---- sound. With createSounds and none of the three set, Awake makes them on children of one
  // object named "All Audio Sources" under the car.
  bool createSounds = true;
  Ref<AudioSource> engineSound;       // looped, pitch follows the revs
  Ref<AudioSource> engineStartSound;  // played by StartEngine()
  Ref<AudioSource> crashSound;        // played on a denting hit
  Ref<GameObject> allAudioSources;    // the parent of the sources made at Awake

  // ---- engine start
  // Delayed start: nothing if the engine runs; else the start sound, and after 1 s the engine runs if
  // canControl is set at that moment.
  void StartEngine();
  // true: runs at once (fuelInput 1); false: the delayed start.
  void StartEngine(bool instantStart);
  void KillEngine();
  bool isEngineStarting() const { return startPending_; }

  Rigidbody* rigid() const;
  bool isPlayerVehicle() const { return playerVehicle_; }
  float forwardSpeed() const;  // m/s along the car's forward axis (negative rolling back)
  int groundedWheelCount() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

  static void Reflect(Reflector<VehicleController>& r);

 protected:
  // ---- per frame
  void UpdateInputsAndGear();  // ramps the inputs, reverse <-> forward, engine start timer
  void UpdateSound();
  void UpdateRecovery();  // overturned / stuck: ResetVehicle() after their delays
  void UpdateWrongWay();  // from roadDirection, when set
  void UpdateRepair();    // Repair() while repairNow
  void UpdateVisuals();   // wheel models, lights, dented meshes, brake particles
  void UpdateBrakeParticles();
  // ---- per physics step
  void FixedEngineAndWheels();  // speed, drag, steering, suspension, engine, gearbox, tyres
  void FixedDrivingHelpers();   // anti-roll bars, down force

  // Hooks for the game.
  virtual void OnEngineStarting();  // the delayed start began (default: the start sound)
  virtual void OnRepairFinished();  // the body is whole again (default: repairNow = false)
  virtual void ResetVehicle();      // recovery (default: upright where it is, raised 1 m, at rest)

 private:
  friend class VehicleSceneManager;
  DriveButtons* ActiveButtons() const;
  void CastWheels(const glm::vec3& up);  // every wheel's ray, into rays_
  void SetWheelContact(VehicleWheel& w, const RayQuery& ray, const glm::vec3& up, float dt);
  float TorqueCurve(float rpm) const;
  void Shift(int gear);

  Ref<Rigidbody> rigid_;
  bool makeWheelSounds_ = false;  // Awake made the car's sounds; Start adds the tyres' to them
  Ref<VehicleSceneManager> manager_;
  bool playerVehicle_ = false;
  bool scripted_ = false;
  float scriptGas_ = 0.f, scriptBrake_ = 0.f, scriptSteer_ = 0.f, scriptHandbrake_ = 0.f;
  bool startPending_ = false;
  double startAt_ = 0.0;
  float shiftTimer_ = 0.f;
  // The wheel rays, reused every step. Held by pointer so that this header needs no
  // physics types; a copy of the car starts with an empty buffer of its own.
  struct RayBuffer;
  struct RayBufferHolder {
    RayBufferHolder();
    RayBufferHolder(const RayBufferHolder&);
    RayBufferHolder& operator=(const RayBufferHolder&);
    ~RayBufferHolder();
    std::unique_ptr<RayBuffer> buffer;
  };
  RayBufferHolder rays_;
  std::vector<int> rollPartner_;     // wheel across the axle, or -1
  // Damage: rest positions of the deformation points in the car's local space, and their dents.
  std::vector<glm::vec3> restPoints_;
  std::vector<glm::vec3> dents_;
  std::vector<VehicleBodyMesh> meshes_;
  bool damageReady_ = false;
  bool dentsChanged_ = false;
  bool repairing_ = false;
  bool repairFinished_ = false;
  float meshRefreshTimer_ = 0.f;
  bool lightsShown_ = false;
};

}  // namespace eng
