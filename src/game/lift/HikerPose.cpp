/*
 * Computes limb angles from the animator's current state and its time in that state, and writes
 * them as local rotations after the frame's updates. No pose is kept between frames, so a change
 * of state shows at once.
 */
#include "lift/HikerPose.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace {

constexpr float kTau = 6.2831853f;

void Turn(const eng::Ref<eng::GameObject>& limb, float xDegrees, float zDegrees) {
  eng::GameObject* go = limb.get();
  if (!go) return;
  go->transform().SetLocalRotation(glm::angleAxis(glm::radians(zDegrees), glm::vec3(0.f, 0.f, 1.f)) *
                                   glm::angleAxis(glm::radians(xDegrees), glm::vec3(1.f, 0.f, 0.f)));
}

}  // namespace

void HikerPose::Awake() {
  if (!_anim) _anim = gameObject().GetComponent<eng::Animator>();
}

void HikerPose::LateUpdate() {
  const eng::Animator* anim = _anim.get();
  if (!anim) return;
  const float t = anim->stateTime();
  float legs = 0.f, arms = 0.f, wave = 0.f, sit = 0.f;
  if (anim->IsInState("Walk")) {
    // One full swing takes stride seconds: at 0.9 the peak of 28 degrees comes at 0.225 s.
    legs = 28.f * std::sin(t * kTau / stride);
    arms = -0.7f * legs;
  } else if (anim->IsInState("Lift") || anim->IsInState("Bye")) {
    // Stays between 128 and 172 degrees, so a value above zero can double as the waving flag for
    // the right arm below.
    wave = 150.f + 22.f * std::sin(t * kTau * 1.6f);
  } else if (anim->IsInState("Sit")) {
    sit = -85.f;
  } else {
    arms = 3.f * std::sin(t * kTau * 0.25f);  // breathing
  }
  Turn(leftLeg, legs + sit, 0.f);
  Turn(rightLeg, -legs + sit, 0.f);
  Turn(leftArm, -arms + sit * 0.4f, -4.f);
  Turn(rightArm, wave > 0.f ? 0.f : arms + sit * 0.4f, wave > 0.f ? wave : 4.f);
}

void HikerPose::Reflect(eng::Reflector<HikerPose>& r) {
  using H = HikerPose;
  r.field("_anim", &H::_anim)
      .field("leftArm", &H::leftArm)
      .field("rightArm", &H::rightArm)
      .field("leftLeg", &H::leftLeg)
      .field("rightLeg", &H::rightLeg)
      .field("stride", &H::stride);
}
