#pragma once
// The first-play tutorial's scene objects: the walking lesson's ring, footprints and gating zones by
// the car, the tutorial collider the car carries, and the tutorial station's lesson (arrows, entrance
// and pump triggers, ring, blockers, staged objects, exit).
#include "platform/scene/GameObject.h"

namespace scenes {

struct GameplayScene;

// After the road, the car and the UI are built.
void BuildTutorial(GameplayScene& s);

}  // namespace scenes
