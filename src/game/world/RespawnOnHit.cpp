/*
 * Runs a ring buffer of delayed position checks: Update retires those that have come due, oldest
 * first, then adds one for the present position. A due check that still counts hands its starting
 * point to Displacement through CarPosition. When that finds the car stuck, stayCollided goes off,
 * which stops new checks until the routine started there sets it again.
 */
#include "world/RespawnOnHit.h"

#include <cstdio>

#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "world/CarLink.h"

void RespawnOnHit::Start() {
  stayCollided = true;
  if (CarController* car = Car.get()) CarPosition = car->transform().position();
}

void RespawnOnHit::Update() {
  CarController* car = Car.get();
  if (!car) return;
  const double now = eng::Time::time();
  currentPos = car->transform().position();
  Dist = currentPos - CarPosition;

  // Comes before the queue is read, so a turn made this frame already rules out the checks due
  // now.
  NoteDirection(*car);

  const int capacity = static_cast<int>(checks_.size());
  // Due times rise along the queue, so the first one still ahead ends the loop.
  while (size_ > 0 && checks_[head_].due <= now) {
    const Check check = checks_[head_];
    head_ = (head_ + 1) % capacity;
    --size_;
    if (!check.throttleHeld || check.turns != turns_) continue;
    CarPosition = check.from;
    Displacement();
  }

  // One check per moment of game time: a paused game (time scale 0) schedules nothing.
  if (stayCollided && now > lastScheduled_ && size_ < capacity) {
    checks_[(head_ + size_) % capacity] = {now + kCheckDelay, currentPos, world::ThrottleInput(*car) > 0.f, turns_};
    ++size_;
    lastScheduled_ = now;
  }
}

void RespawnOnHit::NoteDirection(const CarController& car) {
  if (gear_ != 0 && car.direction != gear_) ++turns_;
  gear_ = car.direction;
  const eng::Rigidbody* body = car.rigid();
  if (!body) return;
  const float along = glm::dot(body->velocity, car.transform().forward());
  // Between -0.1 and 0.1 m/s the last way stands: speeds of 0.3, 0.05, 0.2 make no turn, while
  // 0.3, 0.05, -0.2 make one.
  const int way = along > kRollingSpeed ? 1 : along < -kRollingSpeed ? -1 : rolling_;
  if (rolling_ != 0 && way != rolling_) ++turns_;
  rolling_ = way;
}

void RespawnOnHit::Displacement() {
  CarController* car = Car.get();
  if (!car) return;
  const float throttle = world::ThrottleInput(*car);
  if (throttle <= 0.f) return;
  const glm::vec3 position = car->transform().position();
  const float d = glm::distance(position, CarPosition);
  if (d < stuckDistance) {
    char line[160];
    std::snprintf(line, sizeof line, "RespawnOnHit: car stuck (throttle %.2f, moved %.3f in %.1f s); putting it back",
                  throttle, d, kCheckDelay);
    eng::log::Debug(line);
    stayCollided = false;
    world::ResetCar(*car);
    StartRoutine(ToGiveDelayToTheCollision(time));
  } else {
    CarPosition = position;
  }
}

eng::Routine RespawnOnHit::ToGiveDelayToTheCollision(int t) {
  co_await eng::Wait(static_cast<float>(t));
  stayCollided = true;
}
