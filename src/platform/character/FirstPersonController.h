#pragma once
// The player on foot: a kinematic capsule that walks on colliders (snapping to the ground, climbing
// steps and walkable slopes, sliding along walls and off slopes that are too steep; one jump from the
// ground at a time, stopped by what is overhead), looks around (yaw turns the body, pitch tilts the
// camera object), casts a use ray from the camera, and carries hit points, the hunger fields the game
// runs, and weapon slots.
//
// Put it on an object with a CapsuleCollider (its size is the body's) and, so that triggers and animals
// feel the player, a kinematic Rigidbody. A body the game makes non-kinematic meanwhile is made
// kinematic again at the next step: the controller alone moves it, with no gravity, momentum or spin
// from physics. Input is moveInput /
// sprintInput / AddLook(), and, while readDeviceInput is set, the TouchControls joystick, look
// movement, "Sprint", "Use" and "Jump" buttons.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiEvent.h"

namespace eng {

class CapsuleCollider;
class Component;
class Rigidbody;

// A hit by the current weapon, ray or projectile.
struct WeaponHit {
  GameObject* object = nullptr;
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};
  float damage = 0.f;
  bool byProjectile = false;
};

class FirstPersonController : public Component {
 public:
  // ---- walking
  float walkSpeed = 3.25f;    // m/s
  float sprintSpeed = 9.5f;   // m/s
  float hungerSpeedFactor = 1.f;  // the game slows a hungry player with it
  bool canWalk = true;
  bool readDeviceInput = true;
  glm::vec2 moveInput{0.f};  // x right, y forward, each -1..1
  bool sprintInput = false;
  float slopeLimit = 45.f;   // degrees: steeper ground is a wall
  float stepOffset = 0.3f;   // m of step climbed without stopping
  float skinWidth = 0.02f;   // m kept between the body and what it touches
  float groundSnapDistance = 0.3f;  // m the body follows the ground down while walking
  int collisionMask = -1;    // layers (bits) the body stands on and is blocked by
  // The body's own layer, set on its object at Awake and left out of its own sweeps (a sweep that
  // starts inside the body's capsule may report it). Nothing else should use this layer.
  int bodyLayer = 8;
  float radius = 0.4f;       // taken from the CapsuleCollider when there is one
  float height = 1.8f;
  bool isGrounded = false;
  glm::vec3 velocity{0.f};  // of the last step, m/s
  float jumpHeight = 1.f;   // m the feet rise at the top of a jump on level ground
  std::string jumpControl = "Jump";  // TouchControls button that calls Jump(); empty: none
  // Leaves the ground upwards, fast enough to rise jumpHeight against gravity. False (and nothing
  // changes) in the air, dead, while walking is off or with no upward gravity to jump against.
  bool Jump();

  // ---- look
  bool canLook = true;
  float lookSensitivity = 1.f;  // × the degrees given
  float minimumPitch = -80.f;
  float maximumPitch = 80.f;
  float yaw = 0.f;    // degrees, read-out of the body's heading
  float pitch = 0.f;  // degrees up, read-out of the camera's tilt
  Ref<GameObject> cameraObject;  // tilts with pitch; the use ray starts here. Default: the child holding the camera
  void AddLook(glm::vec2 degrees);

  // ---- use
  float reachDistance = 4.f;
  int useLayerMask = -1;
  std::string useControl = "Use";  // TouchControls button that calls Use(); empty: none
  std::string fireControl = "Fire";  // TouchControls button that calls Fire(); empty: none
  Ref<GameObject> useTarget;       // what the use ray hits this frame within reach (empty: nothing)
  bool useTargetUsable = false;    // the target is tagged "Usable"
  glm::vec3 useHitPoint{0.f};
  float useHitDistance = 0.f;
  // True once after the target or its usability changed since the last call.
  bool UseTargetChanged();
  // PickUpItem, then ActivateObject, on every IUsable of the usable target and of its parents. False
  // (nothing sent) when the ray is on nothing usable.
  bool Use();

  // ---- health
  float hitPoints = 100.f;
  float maxHitPoints = 100.f;
  bool isDead = false;
  UiEvent<> onDeath;  // once per death; hit points of 1 or more again bring the player back
  void TakeDamage(float damage);
  void HealPlayer(float amount);  // never beyond maxHitPoints

  // ---- hunger: values only; the game decides how they change
  float hungerPoints = 100.f;
  float maxHungerPoints = 100.f;
  float hungerInterval = 30.f;  // s
  bool usePlayerHunger = true;

  // ---- weapons: slot 0 is the empty hands
  std::vector<Ref<GameObject>> weaponOrder;
  int currentWeapon = 0;
  // Shows slot `index` and hides the others. False (and nothing changes) for a slot out of range or a
  // weapon the player does not have.
  bool SelectWeapon(int index);
  // Fires the current slot's Weapon. False when there is none or it cannot fire now.
  bool Fire();
  std::function<void(const WeaponHit&)> onWeaponHit;
  UiEvent<int> onWeaponSwitched;  // after every switch, with the slot now in hand

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  static void Reflect(Reflector<FirstPersonController>& r);

 protected:
  void UpdateDeviceInput();
  void UpdateLook();
  void UpdateUseRay();
  void UpdateHealth();
  void FixedMove();
  // Hit points fell below 1 (default: isDead, onDeath, no more walking or looking).
  virtual void Die();
  // A weapon switch completed; the game shows its weapon buttons here.
  virtual void OnWeaponSwitched() {}

 private:
  Transform* CameraTransform() const;
  bool IsOwn(const GameObject* go) const;
  bool Sweep(const glm::vec3& origin, const glm::vec3& dir, float distance, RaycastHit& hit);
  void MoveAcross(glm::vec3& pos, glm::vec3 move);
  void MoveVertically(glm::vec3& pos, float dt);
  void CheckDeath();

  Ref<Rigidbody> rigid_;
  Ref<CapsuleCollider> capsule_;
  glm::vec3 centre_{0.f};  // of the capsule, local
  glm::vec2 look_{0.f};    // gathered since the last frame
  std::vector<RaycastHit> rayHits_;
  std::vector<Ref<Component>> receivers_;
  ObjectHandle reportedTarget_{};
  bool reportedUsable_ = false;
  bool badReachLogged_ = false;
};

}  // namespace eng
