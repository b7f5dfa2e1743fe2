/*
 * Eases the lid by blending its present rotation towards a goal every frame. OnEnable captures the
 * angles that Step keeps for x and z, so the goal differs in y alone.
 */
#include "stations/FuelCorkInteraction.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Engine.h"

void FuelCorkInteraction::OnEnable() {
  if (eng::GameObject* cork = corkObj.get()) _currentRot = cork->transform().localEulerAngles();
}

glm::quat FuelCorkInteraction::Step(const glm::quat& from, float dt) const {
  const float y = isOpenfuelCork ? crokFinalOpenPos : crokFinalClosePos;
  glm::quat goal(glm::radians(glm::vec3(_currentRot.x, y, _currentRot.z)));
  // Blend the shortest way round, so a lid past 180 degrees does not swing the long way.
  if (glm::dot(from, goal) < 0.f) goal = -goal;
  // At speed 2 a frame of 0.02 s covers 4% of the remaining turn, so the lid slows as it arrives.
  // The clamp keeps a long frame from overshooting.
  return glm::normalize(glm::lerp(from, goal, glm::clamp(dt * speed, 0.f, 1.f)));
}

void FuelCorkInteraction::Update() {
  eng::GameObject* cork = corkObj.get();
  const eng::Engine* e = gameObject().engine();
  if (!cork || !e) return;
  eng::Transform& t = cork->transform();
  t.SetLocalRotation(Step(t.localRotation(), static_cast<float>(e->clock().deltaTime)));
}
