#pragma once
// A road for traffic: a line of points (the path object's children named "Point_<n>", in order) that
// fills itself with cars driving along it. The cars are made once, when the path wakes, from its car
// templates and kept under the path; a car that reaches the end of a path that does not loop goes
// back to the path's queue and sets off again from the start later. Nothing is made, destroyed or
// switched off while the path runs (a queued car waits hidden below the road), so a path costs no
// allocation however long the drive.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace eng {

class TrafficDriver;

class TrafficPath : public Component {
 public:
  TrafficPath() = default;
  TrafficPath(const TrafficPath& other);

  std::vector<Ref<GameObject>> points;        // in driving order; world positions are read as the path moves
  std::vector<Ref<GameObject>> carTemplates;  // each carries a TrafficDriver (and its body and colliders)
  int maxCars = 2;                            // cars made for this path
  float spacing = 70.f;                       // metres between cars when the path fills
  float speed = 13.f;                         // m/s the cars keep
  float releaseInterval = 5.f;                // game seconds between cars leaving the start
  bool loop = false;
  // A path whose middle is farther than this from the main camera holds its cars where they are and
  // does no work: traffic nobody can see costs nothing. 0: always awake.
  float awakeRadius = 0.f;
  // The path's spawner is inside the path's area (its area triggers keep this up to date). While it
  // is outside, no new car sets off from the start; the cars already on the road drive on.
  bool inArea = true;

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void FixedUpdate() override;

  // Puts every queued car on the path, spaced back from the far end, so a newly laid stretch of road
  // already has traffic on it.
  void Populate();
  // Every car back in the queue, off the road.
  void Clear();
  // A car that has reached the end: off the road and into the queue.
  void ReturnCar(TrafficDriver& car);

  float length() const { return length_; }
  // Position at `distance` metres along the path (clamped, or wrapped when it loops) and the
  // direction of travel there.
  glm::vec3 PointAt(float distance, glm::vec3* direction = nullptr) const;
  int carsOnRoad() const;
  bool awake() const { return awake_; }
  const std::vector<Ref<TrafficDriver>>& cars() const { return cars_; }

  static void Reflect(Reflector<TrafficPath>& r);

 private:
  void Measure();
  void Release(TrafficDriver& car, float distance);
  bool StartIsClear() const;
  glm::vec3 ParkingPlace(std::size_t car) const;

  std::vector<glm::vec3> local_;    // points in the path's own space
  std::vector<float> cumulative_;   // metres from the first point to each point
  float length_ = 0.f;
  std::vector<Ref<TrafficDriver>> cars_;
  float sinceRelease_ = 0.f;
  bool awake_ = true;
};

}  // namespace eng
