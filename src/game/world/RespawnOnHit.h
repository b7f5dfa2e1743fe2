#pragma once
// The stuck detector: while the throttle is held, a car that moves less than stuckDistance in a
// second is put back at its respawn point, and detection pauses for `time` seconds.
//
// Every frame schedules one check a second later. A check compares the car with where it was when
// the check was scheduled, and only counts if the throttle was held then and is held now: comparing
// consecutive checks (one frame apart) would send every car pulling away from a standstill back to
// the respawn point, at a rate that depends on the frame rate.
#include <array>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/time/Routine.h"
#include "vehicle/CarController.h"

class RespawnOnHit : public eng::Component {
 public:
  static constexpr float kCheckDelay = 1.f;

  eng::Ref<CarController> Car;
  glm::vec3 CarPosition{0.f};  // reference position of the latest check
  glm::vec3 currentPos{0.f};   // the car's position this frame
  glm::vec3 Dist{0.f};         // currentPos - CarPosition
  bool stayCollided = false;   // detection armed
  int time = 5;                // seconds of pause after a respawn
  float stuckDistance = 0.5f;

  void Start() override;
  void Update() override;

  // One check against CarPosition; puts the car back when it has not got far enough.
  void Displacement();
  eng::Routine ToGiveDelayToTheCollision(int t);

  static void Reflect(eng::Reflector<RespawnOnHit>& r) {
    using R = RespawnOnHit;
    r.field("Car", &R::Car)
        .field("CarPosition", &R::CarPosition)
        .field("currentPos", &R::currentPos)
        .field("Dist", &R::Dist)
        .field("stayCollided", &R::stayCollided)
        .field("time", &R::time)
        .field("stuckDistance", &R::stuckDistance)
        .op("Displacement", &R::Displacement);
  }

 private:
  struct Check {
    double due = 0.0;
    glm::vec3 from{0.f};
    bool throttleHeld = false;
  };
  // A second of frames at up to 500 frames a second; beyond that, frames share a check.
  std::array<Check, 512> checks_{};
  int head_ = 0;
  int size_ = 0;
  double lastScheduled_ = -1.0;
};
