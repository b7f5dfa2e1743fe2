#pragma once
// The endless road of the gameplay scene: the road generator, its four chunk templates (country road
// with verges, terrain, trees, fences, guard rails, bus stops, a swinging gate, destroyable objects
// and, in chunk 0, the gas station), their patches with spawn points, respawn triggers, patch and
// chunk-crossing triggers, hurdle rows, the hurdle and debris templates, the car's respawn point
// and the stuck detector.
//
// The road runs along +X from x = 0, centre line at z = 0; the car drives on the right-hand lane
// (z < 0) facing +X, which is how reset() and the restore turn it.
//
// Hierarchy under the world root:
//   Road/
//     RoadGenerator                 the generator (a scene singleton)
//     Chunks/Chunk_<i>/...          the four live chunks (made when the scene starts)
//     RoadTemplates/ (inactive)     Chunk_0..3, Hurdle_*, Debris_*, Burst_*, Traffic_*: templates, never live
//     RoadStartWall                 closes the road behind the first chunk
//     car_Positioning_Holder        the car's respawn point
//     StuckDetector                 RespawnOnHit for the player car
//   Chunk_<i>/
//     StartTrigger (startCollider), EndWall (endCollider), HurdlePoints/Row_<r>/Point_<j>
//     Patch_<k>/{EntryTrigger, Ground, Road, Terrain, SideWall_L/R, CarSpawn, PlayerSpawn,
//                Respawn/{Respawn_A, Respawn_B}/SpawnPosition, Trees, Fence, GuardRail,
//                Crate_/Barrel_ (destroyables, each with its debris and burst copies, switched
//                off, beside it), AnimalWalkPoints/WalkPoint_<n>,
//                BusStop/{Candidates/Candidate_0..2, StopTrigger}, FarmGate}
//     Traffic/OncomingPath/{Point_0, Point_1, TrafficCar_<n>}   (chunk 0: Vehicle_patch_0)
//     Traffic/Area                  the path's area triggers, on their own layer with the car's spawner
//   PlayerCar/HitCollider           the trigger tagged "Hit_Collider" that the destroyables burst on
//   PlayerCar/TrafficSpawner        the trigger tagged "Spawn" that the traffic areas know the car by
//     Chunk_0/Patch_0/GasStation/{Building, ShopDoorway, ShopDoorFrame_*, ShopDoor, Pump_0, Pump_1,
//                                 Gate/Barrier/Arm, GateZone}
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/Engine.h"

class CarManager;
class RoadGenerator;
class RespawnOnHit;

namespace scenes {

// Every value the road is built from, in one place.
struct RoadValues {
  // Layout: four chunks of patchesPerChunk patches, each patchLength metres of road.
  int patchesPerChunk = 5;
  float patchLength = 80.f;
  float roadWidth = 7.f;
  float laneOffset = 1.75f;      // centre of the right-hand lane from the centre line
  float valleyHalfWidth = 34.f;  // the flat ground either side of the road, closed by side walls
  float terrainWidth = 200.f;

  // Hurdles: the density progression, the stretch of hurdle points they spread over and the rows.
  std::vector<float> hurdleProbability{0.1f, 0.125f, 0.2f, 0.25f};
  float checkMiles = 20.f;
  int hurdleRows = 3;
  float hurdleRowStart = 80.f;    // first hurdle point, from the chunk's start
  float hurdlePointSpacing = 12.f;
  // Respawn points keep this clear of every hurdle point in use, ahead and behind (metres): a car put
  // back just before a hurdle runs into it again before it can steer round it, and is put back again.
  float respawnClearAhead = 15.f;
  float respawnClearBehind = 6.f;

  // The stuck detector.
  float stuckDistance = 0.5f;  // metres the car must make in a second with the throttle held
  int stuckPause = 5;          // seconds without detection after a respawn

  // Barriers, doors and destroyables.
  float barrierSpeed = 2.5f;
  // The shop door's swing blend (per second). Each swing eases towards its angle for the door's two
  // seconds: at 1 it opens to about 78 degrees, and the closing swing, aimed past shut, comes back
  // to about shut just as the door snaps to its start.
  float shopDoorSpeed = 1.f;
  float destroyableReuseSeconds = 100.f;
  float debrisSeconds = 4.f;  // how long a burst's planks lie about

  // Traffic: oncoming cars on the far lane of every chunk.
  int trafficCarsPerChunk = 2;
  float trafficSpeed = 14.f;          // m/s
  float trafficReleaseSeconds = 12.f;  // between cars setting off from a chunk's far end
  // Metres from the camera to the middle of a chunk within which its traffic drives: the chunk the
  // player is in and, past its first stretch, the next one (the one behind while still near it).
  float trafficAwakeRadius = 420.f;

  // Animals spawned per patch, patch k taking entry k (wrapping); the animal templates are added by
  // AddAnimalTemplate.
  std::vector<int> animalsPerPatch{1, 0, 1, 1, 0};

  unsigned scenerySeed = 1977u;

  float chunkLength() const { return static_cast<float>(patchesPerChunk) * patchLength; }
};

const RoadValues& DefaultRoadValues();

// What the builder made, for its caller while the scene is being built.
struct RoadScene {
  eng::GameObject* root = nullptr;
  RoadGenerator* generator = nullptr;
  eng::GameObject* chunksParent = nullptr;
  eng::GameObject* templates = nullptr;
  std::array<eng::GameObject*, 4> chunkTemplates{};
  eng::GameObject* respawnPoint = nullptr;
  RespawnOnHit* stuckDetector = nullptr;
  // One line per value the road cannot run with, naming the object; each is also in the error log.
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

// Builds the road under `worldRoot`. The car manager's playerCar must be set: it is the car the road
// restores, resets and watches. Call once, while the gameplay scene is being built.
RoadScene BuildRoad(eng::Engine& engine, eng::GameObject& worldRoot, CarManager& carManager,
                    const RoadValues& values = DefaultRoadValues());

// A traffic car facing +Z under `holder` (a template holder): its kinematic body on the traffic
// layer, the box collider of `size`, the library mesh `mesh`, its engine, idle and horn sounds, its
// lamps, driver and the game's side of the driver.
eng::GameObject& MakeTrafficCar(eng::GameObject& holder, const std::string& name, const std::string& mesh, glm::vec3 size);

// Makes `animal` (a template, kept inactive by its owner, carrying a ChunkAnimal) one of the kinds
// every chunk spawns at its walk points. Call after BuildRoad, before the scene starts.
void AddAnimalTemplate(RoadScene& road, eng::GameObject& animal);

// The hurdle points one row needs for the densest step of `values`' progression.
int HurdlePointsPerRow(const RoadValues& values);

}  // namespace scenes
