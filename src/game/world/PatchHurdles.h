#pragma once
// What the road generator places on request: the hurdle templates and the progression of how
// densely they are spread.
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

struct PatchHurdles {
  // At least four; a hurdle's type is drawn from the first four.
  std::vector<eng::Ref<eng::GameObject>> _hurdlesTypes;
  // One entry per step of the progression, each in (0, 1]: p means one hurdle every 1/p hurdle points.
  std::vector<float> probability;
};
