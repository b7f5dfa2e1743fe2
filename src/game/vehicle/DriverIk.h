#pragma once
// Keeps the driver model's hands on the wheel and feet on the pedals: after the animation has posed
// the body each frame, the four limb ends are pinned to their targets with full weight.
#include <array>
#include <cstdint>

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
  void OnEnable() override;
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
  // What a limb's last pin depended on: the transforms from the limb and from its target up to
  // their nearest common ancestor, with their change counts. While none of them changes, the limb
  // still sits on its target however the car (the ancestor) moves, and the pin is skipped.
  struct PinMemo {
    const eng::GameObject* limb = nullptr;
    const eng::GameObject* target = nullptr;
    static constexpr int kMaxChain = 8;
    std::array<const eng::Transform*, kMaxChain> chain{};
    std::array<std::uint32_t, kMaxChain> changes{};
    int count = -1;  // -1: nothing remembered
    bool Holds(const eng::GameObject* l, const eng::GameObject* t) const;
    void Remember(const eng::GameObject* l, const eng::GameObject* t);
  };
  void Pin(const eng::Ref<eng::GameObject>& limb, const eng::Ref<eng::GameObject>& target, PinMemo& memo);

  eng::Ref<eng::Animator> animator_;
  std::array<PinMemo, 4> memos_;
};
