#pragma once
// What a chunk needs of an animal it spawns: the walk points to roam between and the start of its
// roaming. The animal's own behaviour implements this on the animal template's object.
#include "platform/scene/GameObject.h"

class ChunkAnimal {
 public:
  virtual void SetWalkPoints(eng::GameObject& parent) = 0;
  virtual void StartMoving() = 0;

 protected:
  ~ChunkAnimal() = default;
};
