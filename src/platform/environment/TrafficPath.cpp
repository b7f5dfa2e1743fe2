/*
 * Turns a line of points into a measured path and runs a fixed pool of cars on it. Awake measures
 * the points and makes the cars, Start parks those not yet driving, and FixedUpdate then sends
 * queued cars off one at a time. Every car is either on the road or in the queue, told apart by
 * its onRoad_ flag: Release takes it out, and ReturnCar puts it back. The cars drive themselves
 * and ask PointAt where a distance lies, so the measured lengths must be ready before any car is
 * placed.
 */
#include "platform/environment/TrafficPath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/environment/TrafficDriver.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"

namespace eng {

// A copy is a new path: it makes its own cars when it wakes.
TrafficPath::TrafficPath(const TrafficPath& other)
    : Component(other),
      points(other.points),
      carTemplates(other.carTemplates),
      maxCars(other.maxCars),
      spacing(other.spacing),
      speed(other.speed),
      releaseInterval(other.releaseInterval),
      loop(other.loop),
      awakeRadius(other.awakeRadius),
      inArea(other.inArea) {}

void TrafficPath::Reflect(Reflector<TrafficPath>& r) {
  using P = TrafficPath;
  r.field("points", &P::points)
      .field("carTemplates", &P::carTemplates)
      .field("maxCars", &P::maxCars)
      .field("spacing", &P::spacing)
      .field("speed", &P::speed)
      .field("releaseInterval", &P::releaseInterval)
      .field("loop", &P::loop)
      .field("awakeRadius", &P::awakeRadius)
      .field("inArea", &P::inArea)
      .property("carsOnRoad", [](const P& p) { return p.carsOnRoad(); })
      .op("Populate", &P::Populate)
      .op("Clear", &P::Clear);
}

// Stores the points in the path's own space, so the line follows when the path object moves, and
// skips empty references. Points (0,0,0), (30,0,0) and (30,0,40) give cumulative_ 0, 30, 70 and a
// length of 70. A loop adds the closing stretch of 50 to length_ only, making 120, and cumulative_
// still ends at 70.
void TrafficPath::Measure() {
  local_.clear();
  cumulative_.clear();
  const glm::mat4 toLocal = glm::inverse(transform().localToWorld());
  for (const auto& p : points) {
    if (const GameObject* go = p.get()) local_.push_back(glm::vec3(toLocal * glm::vec4(go->transform().position(), 1.f)));
  }
  length_ = 0.f;
  for (std::size_t i = 0; i < local_.size(); ++i) {
    if (i > 0) length_ += glm::length(local_[i] - local_[i - 1]);
    cumulative_.push_back(length_);
  }
  if (loop && local_.size() > 1) length_ += glm::length(local_.front() - local_.back());
}

// Each early return leaves cars_ empty, which is what makes FixedUpdate, Populate and Clear do
// nothing for a path that could not be set up.
void TrafficPath::Awake() {
  Measure();
  if (local_.size() < 2) {
    log::Error("TrafficPath '" + gameObject().name + "' has " + std::to_string(local_.size()) +
               " points; a path needs two or more, so it stays empty");
    return;
  }
  Engine* engine = gameObject().engine();
  std::vector<const GameObject*> kinds;
  for (const auto& t : carTemplates) {
    if (const GameObject* go = t.get()) kinds.push_back(go);
  }
  if (!engine || kinds.empty()) {
    if (kinds.empty()) log::Error("TrafficPath '" + gameObject().name + "' has no car templates; it stays empty");
    return;
  }
  cars_.reserve(static_cast<std::size_t>(std::max(0, maxCars)));
  for (int i = 0; i < maxCars; ++i) {
    // Templates are used in turn: with two of them, car 2 is made from the first again.
    GameObject& car = engine->Instantiate(*kinds[static_cast<std::size_t>(i) % kinds.size()], &gameObject());
    car.name = "TrafficCar_" + std::to_string(i);
    TrafficDriver* driver = car.GetComponent<TrafficDriver>();
    if (!driver) {
      log::Error("TrafficPath '" + gameObject().name + "': car template '" + car.name + "' has no TrafficDriver");
      engine->Destroy(car);
      continue;
    }
    driver->path_ = this;
    // Different starting phases spread the cars' raycasts over different fixed steps.
    driver->lookPhase_ = i;
    cars_.emplace_back(driver);
  }
}

void TrafficPath::Start() {
  // The cars' own Awake has found their parts by now.
  for (std::size_t i = 0; i < cars_.size(); ++i) {
    // A car already released, for example by Populate before this Start, must stay on the road.
    if (TrafficDriver* d = cars_[i].get(); d && !d->onRoad_) d->Park(ParkingPlace(i));
  }
}

glm::vec3 TrafficPath::ParkingPlace(std::size_t car) const {
  // Well below the road at the start, each car on its own so the queue's bodies never touch.
  return PointAt(0.f) + glm::vec3(0.f, -40.f - 6.f * static_cast<float>(car), 0.f);
}

void TrafficPath::OnDisable() {
  // Cars under the path go off with it and come back through the queue.
  Clear();
  // After the path comes back on, a full releaseInterval passes before the first car leaves.
  sinceRelease_ = 0.f;
}

// Brings the distance into range, finds the segment that holds it, and interpolates there. On a
// loop of length 120, a distance of -10 wraps to 110; with the last point at 70 and a closing
// stretch of 50, that is 0.8 of the way back to the first point. With no points it returns the
// path's own position, facing +Z.
glm::vec3 TrafficPath::PointAt(float distance, glm::vec3* direction) const {
  const glm::mat4& m = transform().localToWorld();
  if (local_.empty()) {
    if (direction) *direction = glm::vec3(0.f, 0.f, 1.f);
    return glm::vec3(m[3]);
  }
  if (loop && length_ > 0.f) {
    distance = std::fmod(distance, length_);
    if (distance < 0.f) distance += length_;
  } else {
    distance = std::clamp(distance, 0.f, length_);
  }
  const std::size_t n = local_.size();
  // Starts with the stretch after the last point, because cumulative_ holds no entry for a loop's
  // closing segment and the search below finds nothing for distances in it.
  glm::vec3 a = local_[n - 1], b = loop ? local_[0] : local_[n - 1];
  float start = cumulative_[n - 1];
  for (std::size_t i = 1; i < n; ++i) {
    if (distance <= cumulative_[i]) {
      a = local_[i - 1];
      b = local_[i];
      start = cumulative_[i - 1];
      break;
    }
  }
  if (!loop && distance >= length_ && n > 1) {
    a = local_[n - 2];
    b = local_[n - 1];
    start = cumulative_[n - 2];
  }
  const float span = glm::length(b - a);
  // Two points in the same place give a zero span, which must not be divided by.
  const float t = span > 0.f ? std::clamp((distance - start) / span, 0.f, 1.f) : 0.f;
  if (direction) {
    // The 0 in w leaves out the path's translation, since a direction only turns and scales.
    const glm::vec3 d = glm::vec3(m * glm::vec4(b - a, 0.f));
    *direction = glm::length(d) > 0.f ? glm::normalize(d) : glm::vec3(0.f, 0.f, 1.f);
  }
  return glm::vec3(m * glm::vec4(glm::mix(a, b, t), 1.f));
}

int TrafficPath::carsOnRoad() const {
  int n = 0;
  for (const auto& c : cars_) {
    if (const TrafficDriver* d = c.get(); d && d->onRoad()) ++n;
  }
  return n;
}

// The car starts at full path speed rather than pulling away from rest. It is placed before Unpark
// so that it is in position when it is shown and its listener hears of the release.
void TrafficPath::Release(TrafficDriver& car, float distance) {
  car.speed_ = speed;
  car.PlaceAt(distance);
  car.Unpark();
}

// With a length of 300 and spacing 70, cars go to 265, 195, 125 and 55; the next place would be
// -15, so the remaining cars stay queued.
void TrafficPath::Populate() {
  if (cars_.empty() || length_ <= 0.f) return;
  // From the far end back: the first car is nearly through, the next one spacing behind it.
  float at = length_ - spacing * 0.5f;
  for (const auto& c : cars_) {
    TrafficDriver* d = c.get();
    if (!d || d->onRoad_) continue;
    if (at < 0.f) break;
    Release(*d, at);
    at -= spacing;
  }
  sinceRelease_ = 0.f;
}

void TrafficPath::Clear() {
  for (const auto& c : cars_) {
    if (TrafficDriver* d = c.get(); d && d->onRoad_) ReturnCar(*d);
  }
}

// The car's index in cars_ picks its parking place, so each returns to its own spot.
void TrafficPath::ReturnCar(TrafficDriver& car) {
  std::size_t i = 0;
  while (i < cars_.size() && cars_[i].get() != &car) ++i;
  car.Park(ParkingPlace(i));
}

// Clear means no car within half a spacing of the start, 35 m for a spacing of 70. On a loop this
// includes cars that have just wrapped round.
bool TrafficPath::StartIsClear() const {
  for (const auto& c : cars_) {
    if (const TrafficDriver* d = c.get(); d && d->onRoad_ && d->distance_ < spacing * 0.5f) return false;
  }
  return true;
}

void TrafficPath::FixedUpdate() {
  if (cars_.empty()) return;
  if (awakeRadius > 0.f) {
    // Looking the main camera up lists every camera; keep the one found while it is on.
    static Ref<Camera> viewer;
    if (!viewer.get() || !viewer->isActiveAndEnabled()) viewer = Camera::main();
    const Camera* camera = viewer.get();
    // Distance is measured to the path's middle, and having no camera counts as awake. The drivers
    // read awake_ through awake() and stand still while it is false.
    awake_ = !camera || glm::length(camera->transform().position() - PointAt(length_ * 0.5f)) <= awakeRadius;
    if (!awake_) return;
  }
  sinceRelease_ += Time::fixedDeltaTime();
  // The timer keeps running while the start is blocked or the spawner is outside, so a car that is
  // overdue leaves on the first step that allows it.
  if (!inArea || sinceRelease_ < releaseInterval || !StartIsClear()) return;
  for (const auto& c : cars_) {
    TrafficDriver* d = c.get();
    if (d && !d->onRoad_) {
      Release(*d, 0.f);
      sinceRelease_ = 0.f;
      // One car per step at most; a second would be placed on top of the first.
      return;
    }
  }
}

}  // namespace eng
