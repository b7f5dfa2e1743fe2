#pragma once
// Picks one of several scenery variants when it becomes active: either shows only the chosen object
// of randomPositions, or moves itself onto the chosen transform. Until the gas-station lesson is done
// the first variant is always taken, so the lesson always finds the same layout.
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

class SetRandomPosition : public eng::Component {
 public:
  bool isRandomActive = false;
  std::vector<eng::Ref<eng::GameObject>> randomPositions;
  int randValue = 0;

  void OnEnable() override;
  // Chooses again; also run when this object's chunk is laid down again ahead.
  void Choose();

  static void Reflect(eng::Reflector<SetRandomPosition>& r) {
    r.field("isRandomActive", &SetRandomPosition::isRandomActive)
        .field("randomPositions", &SetRandomPosition::randomPositions)
        .field("randValue", &SetRandomPosition::randValue)
        .op("Choose", &SetRandomPosition::Choose);
  }
};
