#include "vehicle/DriverIk.h"

#include <glm/gtc/quaternion.hpp>

namespace {

void Pin(const eng::Ref<eng::GameObject>& limb, const eng::Ref<eng::GameObject>& target) {
  eng::GameObject* l = limb.get();
  eng::GameObject* t = target.get();
  if (!l || !t) return;
  eng::Transform& lt = l->transform();
  const eng::Transform& tt = t->transform();
  const glm::vec3 p = glm::mix(lt.position(), tt.position(), DriverIk::kPositionWeight);
  const glm::quat q = glm::slerp(lt.rotation(), tt.rotation(), DriverIk::kRotationWeight);
  lt.SetPositionAndRotation(p, q);
}

}  // namespace

void DriverIk::Start() { animator_ = gameObject().GetComponent<eng::Animator>(); }

void DriverIk::LateUpdate() { OnAnimatorIK(); }

void DriverIk::OnAnimatorIK() {
  Pin(limbs.rightHand, ikPoints.rightHand);
  Pin(limbs.leftHand, ikPoints.leftHand);
  Pin(limbs.rightFoot, ikPoints.rightFoot);
  Pin(limbs.leftFoot, ikPoints.leftFoot);
}
