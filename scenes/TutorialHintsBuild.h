#pragma once
// The tutorial's cues on the screen: the hands (each a bobbing pointer with a pulsing glow on what
// it points at) in the store and on the on-foot buttons, the store's tab and row locks, the
// hunting and camp lock pictures, and the bob of the store's down-arrows.
#include "scenes/GameplayScene.h"
#include "scenes/UiBuild.h"

namespace scenes {

void BuildTutorialHints(const ui::UiLayers& layers, GameplayScene& s);

// A hand over `target`: a pulsing glow on the target and a pointer beside it at `pointer` (from the
// target's `anchor`), bobbing towards it. Hidden until its step shows it. Neither takes touches.
eng::GameObject& TutorialHand(eng::GameObject& target, glm::vec2 pointer, glm::vec2 anchor, glm::vec2 bobTowards);

}  // namespace scenes
