#pragma once
// An on-screen arrow at the left or right edge that says which way to turn to face a place in the
// world the current step needs (the fuel cork once the nozzle is in hand: it is then behind the
// player). It shows only while `target` is active, the player is on foot, and the target lies
// more than `onScreenAngle` degrees off the player's facing; the target's own marker does the rest.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class TurnToTargetCue : public eng::Component {
 public:
  eng::Ref<eng::GameObject> target;
  eng::Ref<eng::GameObject> player;  // whose facing counts; its forward is +Z
  eng::Ref<eng::GameObject> left;    // the arrow at the left edge
  eng::Ref<eng::GameObject> right;   // the arrow at the right edge
  float onScreenAngle = 30.f;

  void Update() override;
  // -1: turn left, +1: turn right, 0: no cue (no target, target inactive, or already in view).
  int Direction() const;

  static void Reflect(eng::Reflector<TurnToTargetCue>& r);
};
