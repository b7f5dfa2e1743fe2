#pragma once
// What the tutorial's trigger components share: showing a scene object that may be missing, a
// standing hint, the player's character, the door glow and one gating collider by index. None of
// them fails when the scene lacks the object; a missing gating collider is logged, since a tutorial
// that silently skips a cue leaves the player stuck.
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace eng {
class FirstPersonController;
class Collider;
}  // namespace eng

namespace tutorialsteps {

void Show(const eng::Ref<eng::GameObject>& go, bool on);
// Shows hint k on the strip and makes it the standing hint.
void StandingInstruction(int k);
eng::FirstPersonController* Player();
// The first-person player walks and looks again (the walking lesson holds it still).
void EnablePlayer();
void SetPlayerLook(bool on);
// The driver's door glows: the car is the next thing to use.
void DoorGlow();
// Activates entry `index` of the gating colliders; a shorter list (not an empty one: no gating at
// all) is logged, not indexed.
void ActivateCollider(const std::vector<eng::Ref<eng::GameObject>>& colliders, std::size_t index,
                      std::string_view who);
// The collider belongs to an object (or a body) with this tag.
bool Tagged(const eng::Collider& other, std::string_view tag);

}  // namespace tutorialsteps
