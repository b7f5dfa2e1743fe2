#pragma once
// Drives one traffic car along its TrafficPath: keeps the path's speed, moves its kinematic body
// along the line and stops while something stands in the way (what carries one of stopForTags,
// another traffic car, or any body that moves by itself).
// The game hears about the moments it cares for through a TrafficDriverListener on the same car.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace eng {

class AudioSource;
class MeshRenderer;
class Rigidbody;
class TrafficDriver;
class TrafficPath;

class TrafficDriverListener {
 public:
  // The car has reached the end of a path that does not loop: true keeps it standing there for now
  // (asked again at the next step), false lets it go back to the queue.
  virtual bool HoldAtPathEnd(TrafficDriver&) { return false; }
  // The look ahead found `what` and the car has stopped for it.
  virtual void OnObstacle(TrafficDriver&, GameObject& what) {}
  // The look ahead found nothing to stop for.
  virtual void OnWayClear(TrafficDriver&) {}
  // After the car's work of each fixed step.
  virtual void AfterStep(TrafficDriver&) {}
  // The car has set off from the queue, or gone back into it (parked out of sight, silent).
  virtual void OnReleased(TrafficDriver&) {}
  virtual void OnParked(TrafficDriver&) {}

 protected:
  ~TrafficDriverListener() = default;
};

class TrafficDriver : public Component {
 public:
  TrafficDriver() = default;
  TrafficDriver(const TrafficDriver& other);

  float lookAhead = 20.f;      // length of the three rays
  float lookWidth = 0.8f;      // sideways offset of the outer rays
  float lookHeight = 0.7f;     // height of the rays above the car's origin
  float frontOffset = 2.4f;    // where the rays start, ahead of the car's origin
  int lookEvery = 8;           // fixed steps between looks (0.16 s); cars are spread over them
  float acceleration = 4.f;    // m/s² up to the path's speed
  float braking = 9.f;         // m/s² down to a stop
  std::vector<std::string> stopForTags{"Player", "People"};

  // Set while something blocks the way; the car stands.
  bool temporaryStop = false;
  // Set by the game to hold the car where it is (for example at a path end in view).
  bool hold = false;
  TrafficDriverListener* listener = nullptr;

  void Awake() override;
  void FixedUpdate() override;

  TrafficPath* path() const { return path_; }
  float distance() const { return distance_; }
  float currentSpeed() const { return speed_; }
  bool onRoad() const { return onRoad_; }
  bool atPathEnd() const;

  static void Reflect(Reflector<TrafficDriver>& r);

 private:
  friend class TrafficPath;
  void PlaceAt(float distance);
  void Look();
  // Into the queue: the car stays active (switching a body off and on again rebuilds it in the
  // physics world, which allocates) but is hidden, silent and moved below the road.
  void Park(const glm::vec3& where);
  void Unpark();

  TrafficPath* path_ = nullptr;  // the path that made this car; set before the car wakes
  Rigidbody* body_ = nullptr;
  std::vector<MeshRenderer*> renderers_;  // found once; the car's own children
  std::vector<AudioSource*> sounds_;
  float distance_ = 0.f;
  float speed_ = 0.f;
  int lookPhase_ = 0;
  bool onRoad_ = false;
};

}  // namespace eng
