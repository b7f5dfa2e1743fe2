#pragma once
// One road chunk: its patches in road order and what the road generator needs of them (spawn
// points, respawn triggers, hurdle rows, the two end objects), and what lives in it: the traffic
// paths, the wild animals spawned at the walk points of each patch and the hitch-hiker stops of the
// lift. Only the patch the player is in and its neighbours stay active.
#include <cstdint>
#include <vector>

#include "platform/environment/TrafficPath.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "world/BarrierHandler.h"
#include "world/Bus_Candidates_List.h"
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

  std::vector<eng::Ref<eng::TrafficPath>> _vehicles_Patches;
  eng::Ref<eng::GameObject> Vehicle_patch_0;  // traffic that exists only after the gas-station tutorial
  // Animals: the templates to choose from (each with a ChunkAnimal), per patch the parent of its walk
  // points and how many to spawn there. No templates or no counts: the chunk has no animals.
  std::vector<eng::Ref<eng::GameObject>> animalObject;
  std::vector<eng::Ref<eng::GameObject>> animalWalkPointsParent;
  std::vector<int> animalsInChunk;
  std::vector<eng::Ref<eng::GameObject>> _GeneratedAnimals;
  std::vector<eng::Ref<Bus_Candidates_List>> _bus_Stop_List;

  void Awake() override;
  // The chunk has become active: it opens at the saved patch if it is the saved chunk, else at 0.
  void OnEnable() override;
  // Every path is awake by now: the chunk's traffic sets out.
  void Start() override;

  void ActivateChunks(int _index);
  void CheckForPatch();
  void CheckForHurdle(int index);
  void checkPopulateArea();
  void GenerateChunkAnimals();
  void DisableAnimals();
  void EnableAnimals();
  // The lift's stops: shown and open while a lift is on and nobody is picked up yet, hidden and shut
  // with no lift on, hidden but open while the passengers ride past eight miles.
  void UpdateBusStops();
  // The generator has laid this chunk down again ahead of the player: everything in it goes back to
  // how a new copy of its template would be. Objects the game put into the chunk since (items the
  // player dropped) are destroyed, as they would have been with the chunk.
  void OnChunkPlaced();

  int patchCount() const { return static_cast<int>(_patches.size()); }

  static void Reflect(eng::Reflector<PatchObjects>& r);

 private:
  void OpenAtSavedPatch();
  // What becomes active with the chunk: its tutorial-gated traffic, its animals, its stops.
  void ChunkContents();
  // One error line per kind of bad scene value, the first time it is met.
  enum Fault : std::uint32_t { kNoWalkPoints = 1, kFewFigures = 2, kNoCandidates = 4, kNoAnimalBrain = 8 };
  void ReportOnce(Fault f, const std::string& line);
  std::uint32_t reported_ = 0;

  int nextPatchIndex = 0;
  int previousPatchIndex = 0;
  // What a reused chunk has to put back, found once on the live chunk.
  std::vector<eng::Ref<Destroyable>> destroyables_;
  std::vector<eng::Ref<BarrierHandler>> barriers_;
  std::vector<eng::Ref<SetRandomPosition>> variants_;
  std::vector<char> variantWasActive_;  // scratch of OnChunkPlaced, sized once
  std::vector<eng::Ref<eng::GameObject>> ownChildren_;  // the template's direct children
};
