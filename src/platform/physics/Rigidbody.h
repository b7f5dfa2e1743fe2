#pragma once
// A simulated body. Its colliders are the enabled colliders on its object and on children that have
// no nearer Rigidbody. A dynamic body writes its pose to the Transform after every step; setting the
// Transform from code teleports it. A kinematic body follows its Transform (a teleport) or
// MovePosition/MoveRotation (a sweep that pushes dynamic bodies out of the way).
//
// The plain fields are read by the world before each step, so writing them is cheap and takes
// effect at the next step. Forces accumulate here and are applied at the next step too.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

namespace eng {

class Rigidbody final : public Component {
 public:
  // Enabled before the colliders of the same object, so they join the body directly instead of
  // being created static first.
  static constexpr int kExecutionOrder = -100;

  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = default;
  ~Rigidbody() override;

  float mass = 1.f;           // kg; a bad value is logged and 1 is used
  float drag = 0.f;           // linear damping, 1/s
  float angularDrag = 0.05f;  // 1/s
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  // Of the centre of mass, world space. Written back after every step; a write from code replaces
  // the body's velocity at the next step (ignored for kinematic bodies).
  glm::vec3 velocity{0.f};
  glm::vec3 angularVelocity{0.f};  // rad/s

  // In the object's local space. Computed from the colliders (by volume) unless set.
  glm::vec3 centerOfMass() const { return hasCustomCenterOfMass_ ? customCenterOfMass_ : computedCenterOfMass_; }
  void SetCenterOfMass(const glm::vec3& local);
  void ResetCenterOfMass();
  glm::vec3 worldCenterOfMass() const;
  // Diagonal of the inertia tensor about the centre of mass, body axes, kg·m². Valid once the body is
  // in the world.
  glm::vec3 inertiaTensor() const { return inertiaTensor_; }
  // Works the mass properties out again from the current colliders at the next step: the tensor (and
  // the computed centre of mass) then match the body as it is now. Pose and velocities are kept.
  void ResetInertiaTensor();

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPosition, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const glm::vec3& localTorque, ForceMode mode = ForceMode::Force);
  // Velocity of a world point moving with the body (as of the last step).
  glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

  // Kinematic bodies: where to be after the next step, reached by moving (so contacts see a
  // velocity). On a dynamic body this is a teleport at the next step.
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);

  void WakeUp();
  void Sleep();
  bool IsSleeping() const { return sleeping_; }

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Reflector<Rigidbody>& r);

 private:
  friend struct PhysicsWorldImpl;
  // Requests waiting for the next step. A copy of the component starts with none.
  struct Pending {
    glm::vec3 force{0.f}, impulse{0.f}, acceleration{0.f}, velocityChange{0.f};
    glm::vec3 torque{0.f}, angularImpulse{0.f}, angularAcceleration{0.f}, angularVelocityChange{0.f};
    glm::vec3 movePosition{0.f};
    glm::quat moveRotation{1.f, 0.f, 0.f, 0.f};
    bool any = false, move = false, rotate = false, wake = false, sleep = false;
    Pending() = default;
    Pending(const Pending&) {}
    Pending& operator=(const Pending&) = default;
  };
  void AddLinear(const glm::vec3& v, ForceMode mode);
  void AddAngular(const glm::vec3& v, ForceMode mode);

  Pending pending_;
  glm::vec3 customCenterOfMass_{0.f};
  bool hasCustomCenterOfMass_ = false;
  glm::vec3 computedCenterOfMass_{0.f};
  glm::vec3 inertiaTensor_{1.f};
  bool sleeping_ = false;
  physics_detail::Link link_;
};

}  // namespace eng
