/*
 * Moves one car along its path each fixed step and stops it for what stands ahead. A step runs in
 * a fixed order: look for obstacles, settle what happens at the path's end, ease the speed towards
 * its target, advance the distance, place the car there and tell the listener. The path owns the
 * queue: it places and unparks a car to release it, and parks it when the car hands itself back at
 * the end. Distance along the path is the real state; position and heading are computed from it.
 */
#include "platform/environment/TrafficDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/environment/TrafficPath.h"
#include "platform/render/MeshRenderer.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"

namespace eng {

namespace {

// Cars are modelled facing +Z.
glm::quat Heading(const glm::vec3& direction) {
  // The yaw comes from x and z alone, so the car stays level on a slope. A direction of (1, 0, 0)
  // gives atan2(1, 0), a quarter turn about Y, which swings +Z round to +X.
  return glm::angleAxis(std::atan2(direction.x, direction.z), glm::vec3(0.f, 1.f, 0.f));
}

}  // namespace

// A copy drives for whichever path makes it; the listener is the copy's own game side, set when it wakes.
TrafficDriver::TrafficDriver(const TrafficDriver& other)
    : Component(other),
      lookAhead(other.lookAhead),
      lookWidth(other.lookWidth),
      lookHeight(other.lookHeight),
      frontOffset(other.frontOffset),
      lookEvery(other.lookEvery),
      acceleration(other.acceleration),
      braking(other.braking),
      stopForTags(other.stopForTags) {}

void TrafficDriver::Reflect(Reflector<TrafficDriver>& r) {
  using D = TrafficDriver;
  r.field("lookAhead", &D::lookAhead)
      .field("lookEvery", &D::lookEvery)
      .field("temporaryStop", &D::temporaryStop)
      .field("hold", &D::hold)
      .field("acceleration", &D::acceleration)
      .field("braking", &D::braking);
}

void TrafficDriver::Awake() {
  body_ = gameObject().GetComponent<Rigidbody>();
  renderers_ = gameObject().GetComponentsInChildren<MeshRenderer>(true);
  sounds_ = gameObject().GetComponentsInChildren<AudioSource>(true);
}

// Clears the stop flags and the speed so that nothing from the last drive carries over to the
// next. distance_ keeps its old value until PlaceAt sets it at the next release, so check onRoad_
// before relying on it. The listener is told last, when the car is already hidden and moved.
void TrafficDriver::Park(const glm::vec3& where) {
  onRoad_ = false;
  temporaryStop = false;
  hold = false;
  speed_ = 0.f;
  for (MeshRenderer* r : renderers_) r->visible = false;
  for (AudioSource* s : sounds_) s->Stop();
  transform().SetPosition(where);
  if (listener) listener->OnParked(*this);
}

void TrafficDriver::Unpark() {
  onRoad_ = true;
  temporaryStop = false;
  hold = false;
  for (MeshRenderer* r : renderers_) r->visible = true;
  if (listener) listener->OnReleased(*this);
}

// The clamp in FixedUpdate sets distance_ to exactly length() at the end, so >= is met without a
// tolerance. A looping path has no end.
bool TrafficDriver::atPathEnd() const { return path_ && !path_->loop && distance_ >= path_->length(); }

void TrafficDriver::PlaceAt(float distance) {
  distance_ = distance;
  glm::vec3 dir;
  const glm::vec3 p = path_->PointAt(distance_, &dir);
  transform().SetPositionAndRotation(p, Heading(dir));
}

// Casts three parallel rays, the middle one first, and stops at the first hit worth waiting for.
// Each ray reports a single hit, so a harmless object in front hides whatever is behind it on that
// ray.
void TrafficDriver::Look() {
  Engine* engine = gameObject().engine();
  if (!engine) return;
  PhysicsWorld& physics = PhysicsWorld::Of(*engine);
  const glm::vec3 forward = transform().TransformDirection(glm::vec3(0.f, 0.f, 1.f));
  const glm::vec3 side = transform().TransformDirection(glm::vec3(1.f, 0.f, 0.f));
  const glm::vec3 front = transform().position() + forward * frontOffset + glm::vec3(0.f, lookHeight, 0.f);
  GameObject* blocker = nullptr;
  for (float offset : {0.f, -lookWidth, lookWidth}) {
    RaycastHit hit;
    if (!physics.Raycast(front + side * offset, forward, lookAhead, hit)) continue;
    // The car's own colliders must not stop it. The null test comes first so that a hit without a
    // body is not taken for the car's own when body_ is null too.
    if (hit.rigidbody && hit.rigidbody == body_) continue;
    GameObject* what = hit.rigidbody ? &hit.rigidbody->gameObject() : hit.gameObject;
    if (!what) continue;
    // A tag counts on the body's object or on the object that was hit, since a collider may sit on
    // a child of the body.
    const bool tagged = std::any_of(stopForTags.begin(), stopForTags.end(),
                                    [&](const std::string& t) { return what->CompareTag(t) || hit.gameObject->CompareTag(t); });
    // Another car of the traffic ahead: keep behind it. Anything that moves by itself (a car, an
    // animal) is waited for too: a kinematic car would push it along the road.
    const bool traffic = what->GetComponent<TrafficDriver>() != nullptr;
    const bool moving = hit.rigidbody && !hit.rigidbody->isKinematic;
    if (tagged || traffic || moving) {
      blocker = what;
      break;
    }
  }
  temporaryStop = blocker != nullptr;
  if (!listener) return;
  if (blocker) {
    listener->OnObstacle(*this, *blocker);
  } else {
    listener->OnWayClear(*this);
  }
}

void TrafficDriver::FixedUpdate() {
  if (!path_ || !onRoad_ || !path_->awake()) return;
  const float dt = Time::fixedDeltaTime();
  // temporaryStop keeps its last answer between looks. lookPhase_ starts at the car's index, so
  // with lookEvery 8 car 0 first looks on its 8th step and car 1 on its 7th.
  if (lookEvery <= 1 || ++lookPhase_ % lookEvery == 0) Look();
  if (atPathEnd()) {
    const bool keep = listener && listener->HoldAtPathEnd(*this);
    if (!keep) {
      // ReturnCar parks this car, so the step must end here; going on would drive the parked car,
      // and AfterStep is not called for it.
      path_->ReturnCar(*this);
      return;
    }
  }
  const bool standing = temporaryStop || hold || atPathEnd();
  const float target = standing ? 0.f : path_->speed;
  // Speed changes by a limited amount per step and never passes the target. With a step of 0.02 s,
  // acceleration 4 adds 0.08 m/s and braking 9 takes off 0.18.
  speed_ = speed_ < target ? std::min(target, speed_ + acceleration * dt) : std::max(target, speed_ - braking * dt);
  if (speed_ > 0.f) {
    distance_ = std::min(distance_ + speed_ * dt, path_->loop ? distance_ + speed_ * dt : path_->length());
    // Taking the length off once is enough as long as one step is shorter than the whole loop.
    if (path_->loop && path_->length() > 0.f && distance_ >= path_->length()) distance_ -= path_->length();
    glm::vec3 dir;
    const glm::vec3 p = path_->PointAt(distance_, &dir);
    if (body_ && body_->isKinematic) {
      body_->MovePosition(p);
      body_->MoveRotation(Heading(dir));
    } else {
      transform().SetPositionAndRotation(p, Heading(dir));
    }
  }
  if (listener) listener->AfterStep(*this);
}

}  // namespace eng
