#pragma once
// Keeps the driver model's hands on the wheel and feet on the pedals: after the animation has posed
// the body each frame, the four limb ends are pinned to their targets with full weight.
#include "platform/anim/Animator.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

struct IKPoints {
  eng::Ref<eng::GameObject> rightHand, leftHand, rightFoot, leftFoot;
};

class DriverIk : public eng::Component {
 public:
  IKPoints ikPoints;  // the targets: wheel grips and pedals
  IKPoints limbs;     // the model's limb ends that are pinned
  static constexpr float kPositionWeight = 1.f;
  static constexpr float kRotationWeight = 1.f;

  void Start() override;
  void LateUpdate() override;
  // One pinning pass (the engine runs it after every animation update).
  void OnAnimatorIK();

  static void Reflect(eng::Reflector<DriverIk>& r) {
    using D = DriverIk;
    r.property("rightHand", [](const D& d) { return d.ikPoints.rightHand; })
        .property("leftHand", [](const D& d) { return d.ikPoints.leftHand; })
        .property("rightFoot", [](const D& d) { return d.ikPoints.rightFoot; })
        .property("leftFoot", [](const D& d) { return d.ikPoints.leftFoot; })
        .op("OnAnimatorIK", &D::OnAnimatorIK);
  }

 private:
  eng::Ref<eng::Animator> animator_;
};
