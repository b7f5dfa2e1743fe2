#pragma once
// One road chunk: its patches in road order and what the road generator needs of them (spawn
// points, respawn triggers, hurdle rows, the two end objects). Only the patch the player is in and
// its neighbours stay active.
//
// The animals, the traffic paths, the hitch-hiker stops and the tutorial's patch counting of a chunk
// belong to the chunk-contents work and are not here yet.
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "world/BarrierHandler.h"
#include "world/Destroyable.h"
#include "world/ParentRespawnDetection.h"
#include "world/SetRandomPosition.h"

class PatchObjects : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> _patches;
  std::vector<eng::Ref<eng::GameObject>> _PlayerPositionToSpawn;  // per patch: where the car is put back
  std::vector<eng::Ref<eng::GameObject>> _CarPositionToSpawn;     // per patch: where the player on foot is put back
  eng::Ref<eng::GameObject> hurdlePointParent;  // parent of the hurdle rows; may be empty
  eng::Ref<eng::GameObject> startCollider;
  eng::Ref<eng::GameObject> endCollider;
  std::vector<eng::Ref<ParentRespawnDetection>> _Stuck_Collision;  // per patch
  int currentPatchIndex = 0;
  int _patch_No = 0;  // template number 0..3, as "ChunkId" counts

  void Awake() override;
  // The chunk has become active: it opens at the saved patch if it is the saved chunk, else at 0.
  void OnEnable() override;

  void ActivateChunks(int _index);
  void CheckForPatch();
  void CheckForHurdle(int index);
  void checkPopulateArea();
  // The generator has laid this chunk down again ahead of the player: everything in it goes back to
  // how a new copy of its template would be. Objects the game put into the chunk since (items the
  // player dropped) are destroyed, as they would have been with the chunk.
  void OnChunkPlaced();

  int patchCount() const { return static_cast<int>(_patches.size()); }

  static void Reflect(eng::Reflector<PatchObjects>& r);

 private:
  void OpenAtSavedPatch();

  int nextPatchIndex = 0;
  int previousPatchIndex = 0;
  // What a reused chunk has to put back, found once on the live chunk.
  std::vector<eng::Ref<Destroyable>> destroyables_;
  std::vector<eng::Ref<BarrierHandler>> barriers_;
  std::vector<eng::Ref<SetRandomPosition>> variants_;
  std::vector<char> variantWasActive_;  // scratch of OnChunkPlaced, sized once
  std::vector<eng::Ref<eng::GameObject>> ownChildren_;  // the template's direct children
};
