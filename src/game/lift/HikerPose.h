#pragma once
// Poses a hitch-hiker's limbs from its animator: legs and arms swing while walking, the right arm
// waves in "Lift" and "Bye", the legs bend forward in "Sit". Each limb's origin is its joint.
#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

class HikerPose : public eng::Component {
 public:
  eng::Ref<eng::Animator> _anim;
  eng::Ref<eng::GameObject> leftArm, rightArm, leftLeg, rightLeg;
  float stride = 0.9f;  // seconds per walking step pair

  void Awake() override;
  void LateUpdate() override;

  static void Reflect(eng::Reflector<HikerPose>& r);
};
