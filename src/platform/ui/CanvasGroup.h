#pragma once
// Fades, disables and hides from touches a whole UI subtree. Groups combine down the tree: alpha
// multiplies, interactable and blocksRaycasts must hold in every group above; a group with
// ignoreParentGroups starts the chain afresh. Disabled CanvasGroup components do not count.
#include <atomic>

#include "platform/scene/GameObject.h"

namespace eng {

struct UiGroupState {
  float alpha = 1.f;
  bool interactable = true;    // selectables below ignore presses when false
  bool blocksRaycasts = true;  // graphics below take no touches when false
};

// Final: the group walk tests a component's exact type.
class CanvasGroup final : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  CanvasGroup() { ++live_; }
  CanvasGroup(const CanvasGroup& o)
      : Component(o),
        alpha(o.alpha),
        interactable(o.interactable),
        blocksRaycasts(o.blocksRaycasts),
        ignoreParentGroups(o.ignoreParentGroups) {
    ++live_;
  }
  CanvasGroup& operator=(const CanvasGroup&) = default;
  ~CanvasGroup() override { --live_; }

  // The combined state of the groups on `go` and above it.
  static UiGroupState StateOf(const GameObject& go);
  // One level down: `inherited` combined with the groups on `go` itself.
  static UiGroupState Combine(const UiGroupState& inherited, const GameObject& go);

  static void Reflect(Reflector<CanvasGroup>& r);

 private:
  // Every control asks for its groups' state every frame; with no group anywhere (the usual case)
  // the answer is known without walking up the tree.
  static inline std::atomic<int> live_{0};
};

}  // namespace eng
