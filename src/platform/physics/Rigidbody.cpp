/*
 * Gathers requests to push, turn, move, wake or put to sleep a body in pending_, and ties the body
 * to a physics world while it is enabled. The force and torque calls check their vectors, bring
 * local ones into world space and end in AddLinear or AddAngular, which sum them by mode. None of
 * these calls changes velocity or the transform on the spot. Enabling registers the body with its
 * engine's world, and later calls reach that world through link_.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace eng {
namespace {

// Guards the running sums in pending_: one NaN added to a sum would stay there whatever was added
// afterwards. A rejected vector is logged and the caller leaves its state unchanged.
bool CheckFinite(const Rigidbody& rb, const char* what, const glm::vec3& v) {
  if (Finite(v)) return true;
  log::Error(std::string("physics: ") + what + " on '" + rb.gameObject().name + "' got a non-finite vector; ignored");
  return false;
}

}  // namespace

Rigidbody::~Rigidbody() {
  if (link_.world) link_.world->impl_->ForgetBody(*this);
}

void Rigidbody::OnEnable() {
  if (Engine* e = gameObject().engine()) PhysicsWorld::Of(*e).impl_->RegisterBody(*this);
}

void Rigidbody::OnDisable() {
  if (link_.world) link_.world->impl_->UnregisterBody(*this);
}

void Rigidbody::SetCenterOfMass(const glm::vec3& local) {
  if (!CheckFinite(*this, "SetCenterOfMass", local)) return;
  customCenterOfMass_ = local;
  hasCustomCenterOfMass_ = true;
}

// Only the flag is cleared; the old vector stays in customCenterOfMass_.
void Rigidbody::ResetCenterOfMass() { hasCustomCenterOfMass_ = false; }

glm::vec3 Rigidbody::worldCenterOfMass() const { return transform().TransformPoint(centerOfMass()); }

// Calls in the same mode add up, so two Force calls of (0, 10, 0) leave (0, 20, 0). Each mode has
// its own sum because mass and time step enter each one differently.
void Rigidbody::AddLinear(const glm::vec3& v, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: pending_.force += v; break;
    case ForceMode::Acceleration: pending_.acceleration += v; break;
    case ForceMode::Impulse: pending_.impulse += v; break;
    case ForceMode::VelocityChange: pending_.velocityChange += v; break;
  }
  pending_.any = true;
}

void Rigidbody::AddAngular(const glm::vec3& v, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: pending_.torque += v; break;
    case ForceMode::Acceleration: pending_.angularAcceleration += v; break;
    case ForceMode::Impulse: pending_.angularImpulse += v; break;
    case ForceMode::VelocityChange: pending_.angularVelocityChange += v; break;
  }
  pending_.any = true;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (CheckFinite(*this, "AddForce", force)) AddLinear(force, mode);
}

// Only the rotation is applied, so the object's scale and position do not alter the force.
void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode) {
  if (CheckFinite(*this, "AddRelativeForce", localForce)) AddLinear(transform().rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPosition, ForceMode mode) {
  if (!CheckFinite(*this, "AddForceAtPosition", force) || !CheckFinite(*this, "AddForceAtPosition", worldPosition)) {
    return;
  }
  // The turning part needs the body's inertia, so mass-free modes are turned into their massive twins.
  const float m = std::isfinite(mass) && mass > 0.f ? mass : 1.f;
  glm::vec3 f = force;
  ForceMode angularMode = mode;
  if (mode == ForceMode::Acceleration) {
    f *= m;
    angularMode = ForceMode::Force;
  } else if (mode == ForceMode::VelocityChange) {
    f *= m;
    angularMode = ForceMode::Impulse;
  }
  // The linear part takes the unscaled vector with its own mode. With mass 2, an Acceleration of
  // (0, 3, 0) applied 1 unit along x from the centre of mass adds that acceleration as it is, plus
  // a torque of (1, 0, 0) x (0, 6, 0) = (0, 0, 6).
  AddLinear(force, mode);
  AddAngular(glm::cross(worldPosition - worldCenterOfMass(), f), angularMode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (CheckFinite(*this, "AddTorque", torque)) AddAngular(torque, mode);
}

void Rigidbody::AddRelativeTorque(const glm::vec3& localTorque, ForceMode mode) {
  if (CheckFinite(*this, "AddRelativeTorque", localTorque)) AddAngular(transform().rotation() * localTorque, mode);
}

// Adds the spin's share, angular velocity x offset: (0, 0, 2) at offset (1, 0, 0) contributes (0,
// 2, 0). Pushes still waiting in pending_ are not counted.
glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
  return velocity + glm::cross(angularVelocity, worldPoint - worldCenterOfMass());
}

// Unlike forces, targets do not add up: a later call replaces the earlier one.
void Rigidbody::MovePosition(const glm::vec3& position) {
  if (!CheckFinite(*this, "MovePosition", position)) return;
  pending_.move = true;
  pending_.movePosition = position;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
  // The dot product is the squared length, so quaternions shorter than about 1e-6 are refused,
  // having no usable direction. Others are stored as given, without normalizing.
  if (!Finite(rotation) || glm::dot(rotation, rotation) < 1e-12f) {
    log::Error("physics: MoveRotation on '" + gameObject().name + "' got an invalid rotation; ignored");
    return;
  }
  pending_.rotate = true;
  pending_.moveRotation = rotation;
}

void Rigidbody::ResetInertiaTensor() {
  if (link_.world) link_.world->impl_->MarkBodyDirty(link_.id);
}

// WakeUp and Sleep clear each other's flag, so the last call wins and both are never pending
// together.
void Rigidbody::WakeUp() {
  pending_.wake = true;
  pending_.sleep = false;
}

void Rigidbody::Sleep() {
  pending_.sleep = true;
  pending_.wake = false;
}

// centerOfMass goes through its setter so that a reflected write gets the finite check and also
// sets the custom flag.
void Rigidbody::Reflect(Reflector<Rigidbody>& r) {
  r.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("velocity", &Rigidbody::velocity)
      .field("angularVelocity", &Rigidbody::angularVelocity)
      .field("constraints", &Rigidbody::constraints)
      .field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
      .property(
          "centerOfMass", [](const Rigidbody& rb) { return rb.centerOfMass(); },
          [](Rigidbody& rb, glm::vec3 v) { rb.SetCenterOfMass(v); })
      .property("sleeping", [](const Rigidbody& rb) { return rb.IsSleeping(); })
      .op("WakeUp", &Rigidbody::WakeUp)
      .op("Sleep", &Rigidbody::Sleep)
      .op("AddForce", &Rigidbody::AddForce)
      .op("AddTorque", &Rigidbody::AddTorque);
}

}  // namespace eng
