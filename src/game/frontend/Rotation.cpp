/*
 * Adds a small turn to the object's local rotation each frame, scaled by frame time.
 */
#include "frontend/Rotation.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/inspect/Reflect.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

void Rotation::Update() {
  const float length = glm::length(diraction);
  if (length <= 0.f) return;  // no axis: nothing to turn about
  const float degrees = speed * eng::Time::deltaTime();
  eng::Transform& t = transform();
  // Multiplying on the right turns about the object's own axis. Dividing by the length gives
  // angleAxis the unit vector it needs, so the length of diraction does not affect the speed.
  t.SetLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(degrees), diraction / length));
}

void Rotation::Reflect(eng::Reflector<Rotation>& r) {
  r.field("speed", &Rotation::speed).field("diraction", &Rotation::diraction);
}
