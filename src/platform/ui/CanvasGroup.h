#pragma once
// Fades, disables and hides from touches a whole UI subtree. Groups combine down the tree: alpha
// multiplies, interactable and blocksRaycasts must hold in every group above; a group with
// ignoreParentGroups starts the chain afresh. Disabled CanvasGroup components do not count.
#include "platform/scene/GameObject.h"

namespace eng {

struct UiGroupState {
  float alpha = 1.f;
  bool interactable = true;    // selectables below ignore presses when false
  bool blocksRaycasts = true;  // graphics below take no touches when false
};

class CanvasGroup : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The combined state of the groups on `go` and above it.
  static UiGroupState StateOf(const GameObject& go);
  // One level down: `inherited` combined with the groups on `go` itself.
  static UiGroupState Combine(const UiGroupState& inherited, const GameObject& go);

  static void Reflect(Reflector<CanvasGroup>& r);
};

}  // namespace eng
