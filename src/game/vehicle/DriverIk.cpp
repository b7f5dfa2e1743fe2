/*
 * Pulls four limb ends onto their targets, skipping a limb whose last pin still holds. Pin asks
 * the limb's memo first; when that fails, it moves the limb and then refills the memo from the
 * moved transforms for the next pass.
 */
#include "vehicle/DriverIk.h"

#include <glm/gtc/quaternion.hpp>

bool DriverIk::PinMemo::Holds(const eng::GameObject* l, const eng::GameObject* t) const {
  if (count < 0 || l != limb || t != target) return false;
  for (int i = 0; i < count; ++i) {
    if (chain[static_cast<std::size_t>(i)]->localChanges() != changes[static_cast<std::size_t>(i)]) return false;
  }
  return true;
}

void DriverIk::PinMemo::Remember(const eng::GameObject* l, const eng::GameObject* t) {
  limb = l;
  target = t;
  count = 0;
  // The nearest ancestor (or self) of the limb that the target also sits under; null: none.
  const eng::GameObject* common = l;
  while (common && t != common && !t->IsChildOf(*common)) common = common->parent();
  // With three transforms below the common ancestor on the limb's side and two on the target's,
  // count ends at 5; a ninth entry would not fit.
  for (const eng::GameObject* from : {l, t}) {
    for (const eng::GameObject* o = from; o != common; o = o->parent()) {
      if (count == kMaxChain) {
        count = -1;  // too deep to watch: pinned every frame
        return;
      }
      chain[static_cast<std::size_t>(count)] = &o->transform();
      changes[static_cast<std::size_t>(count)] = o->transform().localChanges();
      ++count;
    }
  }
}

void DriverIk::Pin(const eng::Ref<eng::GameObject>& limb, const eng::Ref<eng::GameObject>& target, PinMemo& memo) {
  eng::GameObject* l = limb.get();
  eng::GameObject* t = target.get();
  if (!l || !t) {
    // Forgets the last pin, so the first pass with both objects present again moves the limb.
    memo.count = -1;
    return;
  }
  if (memo.Holds(l, t)) return;
  eng::Transform& lt = l->transform();
  const eng::Transform& tt = t->transform();
  const glm::vec3 p = glm::mix(lt.position(), tt.position(), kPositionWeight);
  const glm::quat q = glm::slerp(lt.rotation(), tt.rotation(), kRotationWeight);
  lt.SetPositionAndRotation(p, q);
  // Runs after the move, so the counts include the limb's own change; taken earlier, they would
  // already be out of date next frame.
  memo.Remember(l, t);
}

void DriverIk::Start() { animator_ = gameObject().GetComponent<eng::Animator>(); }

// Back from the cockpit view (or any time off): whatever moved meanwhile, pin afresh.
void DriverIk::OnEnable() { memos_ = {}; }

void DriverIk::LateUpdate() { OnAnimatorIK(); }

void DriverIk::OnAnimatorIK() {
  Pin(limbs.rightHand, ikPoints.rightHand, memos_[0]);
  Pin(limbs.leftHand, ikPoints.leftHand, memos_[1]);
  Pin(limbs.rightFoot, ikPoints.rightFoot, memos_[2]);
  Pin(limbs.leftFoot, ikPoints.leftFoot, memos_[3]);
}
