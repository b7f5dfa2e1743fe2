#pragma once
// The stuck detector: while the throttle is held, a car that moves less than stuckDistance in a
// second is put back at its respawn point, and detection pauses for `time` seconds.
//
// Every frame schedules one check a second later. A check compares the car with where it was when
// the check was scheduled, and only counts if the throttle was held then and is held now: comparing
// consecutive checks (one frame apart) would send every car pulling away from a standstill back to
// the respawn point, at a rate that depends on the frame rate.
//
// Nor does a check count when the car changed direction within its second (its gear, or the way it
// rolls along its length): a car going from reverse to forward at low speed slows, stops and pulls
// away again, and may end that second close to where it began without being stuck.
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
  // Rolling slower than this (m/s) along its length the car keeps the way it last rolled.
  static constexpr float kRollingSpeed = 0.1f;

  struct Check {
    double due = 0.0;
    glm::vec3 from{0.f};
    bool throttleHeld = false;
    int turns = 0;  // turns_ when the check was scheduled
  };
  void NoteDirection(const CarController& car);
  // A second of frames at up to 500 frames a second; beyond that, frames share a check.
  std::array<Check, 512> checks_{};
  int head_ = 0;
  int size_ = 0;
  double lastScheduled_ = -1.0;
  int turns_ = 0;     // changes of direction seen so far
  int gear_ = 0;      // the car's gear direction last frame, 0 before the first
  int rolling_ = 0;   // the way it last rolled along its length: 1, -1, or 0 not yet
};
