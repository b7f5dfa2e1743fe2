/*
 * Eases a barrier's local rotation toward an open or closed angle while a swing is pending. Open
 * and Close set a flag and queue an end time; Update first serves the end times that are due,
 * which clears the flags, then turns the barrier if a flag is still set. The targets reuse the Y
 * and Z angles that Start records.
 */
#include "world/BarrierHandler.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Engine.h"

namespace {

// A normalised linear blend along the shorter arc.
glm::quat Nlerp(const glm::quat& from, glm::quat to, float t) {
  t = std::clamp(t, 0.f, 1.f);
  // A quaternion and its negative are the same rotation; without the flip the blend could take the
  // long way round.
  if (glm::dot(from, to) < 0.f) to = -to;
  return glm::normalize(glm::quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                                  from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}

}  // namespace

void BarrierHandler::Start() {
  _currentRot = MyTransform().localEulerAngles();
  restKnown_ = true;
}

void BarrierHandler::Open() {
  if (isOpen) return;
  isOpen = true;
  ScheduleOff();
}

void BarrierHandler::Close() {
  if (isClose) return;
  isClose = true;
  ScheduleOff();
}

void BarrierHandler::OffAnimation() {
  isOpen = false;
  isClose = false;
}

void BarrierHandler::ScheduleOff() {
  const double due = eng::Time::time() + kSwingSeconds;
  if (offCount_ == static_cast<int>(offDue_.size())) {
    // Only reachable by calling Open and Close many times a second: the earliest swing ends now.
    OffAnimation();
    // Each due time is the current time plus the same 2 s, so the first entry is the earliest.
    std::rotate(offDue_.begin(), offDue_.begin() + 1, offDue_.end());
    --offCount_;
  }
  offDue_[offCount_++] = due;
}

void BarrierHandler::Update() {
  const double now = eng::Time::time();
  int kept = 0;
  for (int i = 0; i < offCount_; ++i) {
    if (offDue_[i] <= now) {
      OffAnimation();
    } else {
      offDue_[kept++] = offDue_[i];
    }
  }
  offCount_ = kept;

  if (!isOpen && !isClose) return;
  const float angle = (isOpen ? OpenPos : ClosePos) * doorDiraction;
  const glm::quat target(glm::radians(glm::vec3(angle, _currentRot.y, _currentRot.z)));
  eng::Transform& t = MyTransform();
  t.SetLocalRotation(Nlerp(t.localRotation(), target, eng::Time::deltaTime() * speed));
}

void BarrierHandler::ResetSwing() {
  offCount_ = 0;
  OffAnimation();
  // Before Start has run, _currentRot is not yet the rest pose, so the transform is left alone.
  if (restKnown_) MyTransform().SetLocalEulerAngles(_currentRot);
}
