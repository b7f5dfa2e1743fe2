#pragma once
// The hunting part of the gameplay scene: the player's hunger and death handling, the weapon set,
// the weapons manager, the animal and meat templates with their spawner, and the blood effect.
#include "platform/scene/GameObject.h"

class ReferenceManager;

namespace hunt {

// Animal kinds of the spawner.
inline constexpr int kDeer = 0;
inline constexpr int kBoar = 1;

struct AnimalTemplates {
  eng::GameObject* deer = nullptr;
  eng::GameObject* boar = nullptr;
};
// The templates come back so that the road's chunks can spawn them.
AnimalTemplates BuildHunting(eng::GameObject& root, eng::GameObject& managers, ReferenceManager& refs);

}  // namespace hunt
