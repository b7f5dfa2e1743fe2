/*
 * Works out each frame on which side of the player's facing the target lies and shows the matching
 * arrow, or neither.
 */
#include "tutorial/TurnToTargetCue.h"

#include <cmath>

#include <glm/glm.hpp>

#include "platform/inspect/Reflect.h"
#include "platform/scene/Transform.h"

namespace {

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  // Only on a change: SetActive runs the enable hooks of the arrow's bob each time.
  if (eng::GameObject* g = go.get(); g && g->activeSelf() != on) g->SetActive(on);
}

}  // namespace

// The offset is split along the player's forward and right axes, so atan2(side, ahead) is the
// signed angle off the facing, positive to the right. Side 1 and ahead 1 give 45 degrees, past the
// default 30, so the result is 1; side 1 and ahead 2 give about 27, so it is 0.
int TurnToTargetCue::Direction() const {
  const eng::GameObject* to = target.get();
  const eng::GameObject* from = player.get();
  if (!to || !from || !to->activeInHierarchy() || !from->activeInHierarchy()) return 0;
  const glm::vec3 d = to->transform().position() - from->transform().position();
  const float ahead = glm::dot(d, from->transform().forward());
  const float side = glm::dot(d, from->transform().right());
  // Standing on the target, or straight above or below it, leaves no direction to name.
  if (std::abs(ahead) < 1e-4f && std::abs(side) < 1e-4f) return 0;
  const float off = glm::degrees(std::atan2(side, ahead));
  if (std::abs(off) <= onScreenAngle) return 0;
  return off > 0.f ? 1 : -1;
}

void TurnToTargetCue::Update() {
  const int dir = Direction();
  Show(left, dir < 0);
  Show(right, dir > 0);
}

void TurnToTargetCue::Reflect(eng::Reflector<TurnToTargetCue>& r) {
  using T = TurnToTargetCue;
  r.field("target", &T::target)
      .field("player", &T::player)
      .field("left", &T::left)
      .field("right", &T::right)
      .field("onScreenAngle", &T::onScreenAngle)
      .property("direction", [](const T& t) { return t.Direction(); });
}
