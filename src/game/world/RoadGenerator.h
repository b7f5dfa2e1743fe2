#pragma once
// The endless road: four chunks, one per template, laid end to end. When the player crosses into
// the chunk two slots past the oldest one, the oldest is laid down again one full cycle ahead, so the
// road repeats templates 0, 1, 2, 3 forever with the player always in slot 1 (one chunk behind, two
// ahead). It keeps the player's chunk and patch in the settings store, rebuilds the road around them
// on the next start, and places a chunk's hurdles on request.
//
// Chunks and hurdles are reused, never re-created: the oldest chunk is moved and put back into the
// state of a new copy, and hurdles come from copies made once at start, so driving any distance
// neither allocates nor adds objects.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "foundation/PrefKeys.h"
#include "foundation/Singleton.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "world/PatchHurdles.h"
#include "world/PatchObjects.h"

class RoadGenerator : public Singleton<RoadGenerator> {
 public:
  // After the settings start-up, before the gameplay controller's start-up.
  static constexpr int kExecutionOrder = -10;
  static constexpr int kChunkCount = 4;
  static constexpr int kHurdleTypes = 4;
  static constexpr float kColliderSwitchDelay = 5.f;
  static constexpr float kRoadYaw = 90.f;  // the road runs along +X

  eng::Ref<eng::GameObject> parentObject;
  std::vector<eng::Ref<eng::GameObject>> roadChunks;  // the four templates, in road order
  int currentChunkIndex = 0;                          // queue slot of the player's chunk
  glm::vec3 newPatchPosition{0.f};                    // length of one full cycle of the four chunks
  PatchHurdles _PatchHurdles;
  std::vector<eng::Ref<eng::GameObject>> _generatedObstacles;  // hurdles placed now
  std::vector<eng::Ref<eng::GameObject>> _chunkArray;          // the queue, oldest first
  eng::Ref<PatchObjects> _PatchObject;  // between frames: the chunk the player is in
  eng::Ref<eng::GameObject> PlayerCar;
  int chunkId = 0;  // template of the player's chunk; 4 for a moment after the fourth crossing
  bool checkChunk = false;
  float checkMiles = 0.f;  // stretch of hurdle points the hurdles are spread over
  eng::Material Trees_Shader, Trees_Shader_Night, Trees_Day;  // held for the scene

  static inline std::string chunkID{PrefKeys::ChunkId.key};
  static inline std::string patchID{PrefKeys::PatchId.key};
  static inline std::string playerInCar{PrefKeys::PlayerInCar.key};

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  void InitializeChunksList();
  void CheckCurrentChunk(int _index);
  void ActivateChunks();
  // Starts the 5 s wait after which the chunk then in slot 0 swaps its start and end objects.
  void previousPatchCollider();
  void generateHurdle(int patchCounter);
  void DeleteObstacles();
  void checkPopulate();
  void savePlayerPositionData();
  void setPlayerPositionData();
  void PlayerSet();

  // Whether `chunk` is the one right after the player's chunk, i.e. entering it is a crossing.
  bool IsNextChunk(const PatchObjects& chunk) const;
  // The scene values the road relies on, one message per problem naming the object; empty when the
  // road can be built.
  std::vector<std::string> CheckSceneValues() const;
  // Hurdle copies made at start per type: enough for the densest step of the progression.
  int HurdlesPerType() const;
  // The farthest hurdle point (n·s) any step of `probability` reaches over `checkMiles` points; a row
  // needs one more point than this.
  static int DeepestHurdlePoint(const std::vector<float>& probability, float checkMiles);
  // Every point index k·s (k = 1..n) that some step of `probability` can put a hurdle on, ascending:
  // the places along a row that the road builder keeps its respawn points clear of.
  static std::vector<int> HurdlePointsInUse(const std::vector<float>& probability, float checkMiles);
  bool isBuilt() const { return ready_; }
  // The chunk the player is in (slot currentChunkIndex of the queue); null before the road is built.
  // What the player puts down belongs here: it goes when this chunk is laid down again ahead.
  eng::GameObject* PlayerChunk() const;
  // The saved "PatchId" if it is a patch of `chunk`, else 0 (a damaged value is reported once).
  int SavedPatch(const PatchObjects& chunk) const;

  static void Reflect(eng::Reflector<RoadGenerator>& r);

 private:
  PatchObjects* ChunkAt(int slot) const;
  void RebuildChunkArray();
  void SwitchPreviousPatchColliders();
  void PlaceHurdle(int type, const glm::vec3& position);
  void PlayerSetAt(int patch);
  mutable int badPatchReported_ = 0;  // the damaged "PatchId" already reported (0: none)

  // The queue of live chunks, oldest first, as a ring.
  std::array<eng::Ref<eng::GameObject>, kChunkCount> chunks{};
  int chunksHead_ = 0;
  std::array<eng::Ref<PatchObjects>, kChunkCount> slotChunks_{};  // PatchObjects of _chunkArray
  std::vector<eng::Ref<eng::GameObject>> generatedChunks;  // by template: its latest instance
  int count = 0;  // template of the next chunk laid down
  int _HMDiffer = 0;
  int _numOfHurdles = 0;
  int counter = 0;
  int hurdlepoint = 0;
  int checkChunkArea = 0;
  std::array<std::vector<eng::Ref<eng::GameObject>>, kHurdleTypes> hurdlePool_;
  // Pending start/end switches of previousPatchCollider, as due game times.
  std::array<double, 8> switchDue_{};
  int switchCount_ = 0;
  bool ready_ = false;
};
