#pragma once
// The scene's triggers along the road, reacting to the player (on foot, or the car while driven,
// both tagged "Player"):
//   EnterPatch      entering patch `index` of this chunk (PatchObjects.ActivateChunks)
//   CrossIntoChunk  crossing into this chunk (PatchObjects.CheckForPatch, then CheckForHurdle with
//                   this chunk's template number when placeHurdles is set). It only counts when this
//                   chunk really is the next one: driving back over a chunk edge and forward again
//                   must not advance the road a second time, or the chunk under the car would be
//                   taken for the one behind and hidden.
//   SwingBarrier    opens `barrier` while the player is inside, closes it when the last part leaves
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "world/BarrierHandler.h"

class PatchObjects;

enum class RoadTriggerAction { EnterPatch = 0, CrossIntoChunk = 1, SwingBarrier = 2 };

class RoadTrigger : public eng::Component {
 public:
  RoadTriggerAction action = RoadTriggerAction::EnterPatch;
  int index = 0;
  bool placeHurdles = true;
  eng::Ref<BarrierHandler> barrier;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  // What entering does, for code that moves the player without physics.
  void Fire();

  static void Reflect(eng::Reflector<RoadTrigger>& r) {
    r.field("action", &RoadTrigger::action)
        .field("index", &RoadTrigger::index)
        .field("placeHurdles", &RoadTrigger::placeHurdles)
        .field("barrier", &RoadTrigger::barrier)
        .op("Fire", &RoadTrigger::Fire);
  }

 private:
  PatchObjects* Chunk();
  eng::Ref<PatchObjects> chunk_;
  int inside_ = 0;  // colliders of the player inside a barrier zone
};
