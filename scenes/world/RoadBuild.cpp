#include "scenes/world/RoadBuild.h"
#include "scenes/world/StationBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/environment/TrafficDriver.h"
#include "platform/environment/TrafficPath.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Particles.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "world/BarrierHandler.h"
#include "world/Bus_Candidates_List.h"
#include "scenes/LiftBuild.h"
#include "world/BurstParticles.h"
#include "world/CheckVisibilityToPlayer.h"
#include "world/CarLink.h"
#include "world/Destroyable.h"
#include "world/EnterInAreaScript.h"
#include "world/ExitOutAreaScript.h"
#include "world/ParentRespawnDetection.h"
#include "world/PatchObjects.h"
#include "world/RespawnOnHit.h"
#include "world/RoadGenerator.h"
#include "world/RoadTrigger.h"
#include "world/StuckCollisionForRespawn.h"
#include "world/TrafficCar.h"
#include "world/TrafficSoundScript.h"

namespace scenes {

namespace {

using eng::GameObject;
using MeshPtr = std::shared_ptr<const eng::Mesh>;
using Materials = std::vector<eng::Material>;

constexpr int kChunks = RoadGenerator::kChunkCount;
constexpr float kTau = 6.2831853f;
// The traffic areas and the car's spawner, alone together on their layer: the spawner rides with
// the car through every trigger of the road, and only the areas should hear of it.
constexpr int kTrafficAreaLayer = 14;
constexpr const char* kTrafficSpawnerName = "TrafficSpawner";

// ---------------------------------------------------------------- small helpers

// A fixed little generator, so the scenery is the same on every run whatever the game's seed.
class Scatter {
 public:
  explicit Scatter(unsigned seed) : s_(seed * 2654435761u + 1u) {}
  float Next() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<float>(s_ >> 8) / 16777216.f;
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
  int Pick(int n) { return std::min(n - 1, static_cast<int>(Next() * static_cast<float>(n))); }

 private:
  unsigned s_;
};

GameObject& Child(GameObject& parent, std::string name, glm::vec3 position = glm::vec3(0.f),
                  glm::vec3 euler = glm::vec3(0.f), glm::vec3 scale = glm::vec3(1.f)) {
  GameObject& go = parent.CreateChild(std::move(name));
  go.transform().SetLocalPosition(position);
  if (euler != glm::vec3(0.f)) go.transform().SetLocalEulerAngles(euler);
  if (scale != glm::vec3(1.f)) go.transform().SetLocalScale(scale);
  return go;
}

void Draw(GameObject& go, MeshPtr mesh, Materials materials) {
  auto& r = go.AddComponent<eng::MeshRenderer>();
  r.mesh = std::move(mesh);
  r.materials = std::move(materials);
}

Materials Paint(const char* name, glm::vec3 rgb) { return {eng::Material{name, glm::vec4(rgb, 1.f)}}; }

// A unit box from the library, placed and sized by the object's transform.
GameObject& Block(GameObject& parent, std::string name, glm::vec3 center, glm::vec3 size, glm::vec3 rgb,
                  glm::vec3 euler = glm::vec3(0.f)) {
  GameObject& go = Child(parent, std::move(name), center, euler, size);
  Draw(go, eng::MeshLibrary::Get("box"), Paint("Paint", rgb));
  return go;
}

eng::BoxCollider& Collider(GameObject& go, glm::vec3 size, glm::vec3 center = glm::vec3(0.f), bool trigger = false) {
  auto& c = go.AddComponent<eng::BoxCollider>();
  c.SetSize(size);
  c.SetCenter(center);
  c.SetIsTrigger(trigger);
  return c;
}

// ---------------------------------------------------------------- terrain

// The ground either side of the road: flat across the valley, hills beyond. Heights repeat every
// full cycle of the four chunks, so patches and laps meet without steps.
struct TerrainShape {
  float startX;  // where this patch starts along the road
  float cycle;
  float flat;
};

float TerrainHeight(float x, float z, void* user) {
  const auto* t = static_cast<const TerrainShape*>(user);
  const float along = kTau * (x + t->startX) / t->cycle;
  const float away = glm::smoothstep(t->flat - 4.f, t->flat + 26.f, std::abs(z));
  const float hills = 5.f * std::sin(4.f * along + 0.7f) * std::cos(z * 0.045f) +
                      2.f * std::sin(10.f * along + z * 0.08f) + 0.8f * std::sin(32.f * along + z * 0.21f);
  return away * (hills + 7.f) - 0.06f;
}

MeshPtr PatchTerrain(const RoadValues& v, float startX) {
  TerrainShape shape{startX, 4.f * v.chunkLength(), v.valleyHalfWidth};
  eng::MeshBuilder mb("terrain_patch");
  constexpr float kCell = 10.f;
  const int cellsX = std::max(1, static_cast<int>(v.patchLength / kCell));
  const float half = v.terrainWidth * 0.5f;
  // The valley floor is flat up to 4 m short of the walls (TerrainHeight): one row of long cells
  // across it, whose corners along its edges are those of the hill cells beside it, so no seam opens.
  const float flat = std::clamp(std::floor((v.valleyHalfWidth - 4.f) / kCell) * kCell, 0.f, half);
  const float hills = half - flat;
  const int cellsHills = static_cast<int>(std::round(hills / kCell));
  // None of the valley floor under the asphalt, which always covers it: a software rasteriser would
  // still test every one of those pixels against the road in front. The ground goes on under the
  // asphalt's edges and the verges, so no seam can show between them.
  const float under = std::clamp(v.roadWidth * 0.5f - 0.25f, 0.f, flat);
  if (flat > under) {
    const float strip = flat - under;
    for (float side : {-1.f, 1.f}) {
      mb.AddGrid({v.patchLength * 0.5f, 0.f, side * (under + strip * 0.5f)}, v.patchLength, strip, cellsX, 1,
                 &TerrainHeight, &shape);
    }
  }
  if (cellsHills > 0) {
    for (float side : {-1.f, 1.f}) {
      mb.AddGrid({v.patchLength * 0.5f, 0.f, side * (flat + hills * 0.5f)}, v.patchLength, hills, cellsX, cellsHills,
                 &TerrainHeight, &shape);
    }
  }
  return mb.Build();
}

// ---------------------------------------------------------------- shared art

struct Art {
  MeshPtr road, guardRail, fence;
  std::array<MeshPtr, 3> pines, rounds;
  Materials roadPaint, pinePaint, roundPaint, fencePaint, groundPaint;
};

Art MakeArt(const RoadValues& v) {
  Art a;
  a.road = eng::meshes::RoadSegment(v.patchLength, v.roadWidth, 2);
  a.roadPaint = eng::MeshLibrary::DefaultMaterials("road");
  for (unsigned i = 0; i < 3; ++i) {
    a.pines[i] = eng::meshes::PineTree(i + 1);
    a.rounds[i] = eng::meshes::RoundTree(i + 1);
  }
  a.pinePaint = eng::MeshLibrary::DefaultMaterials("tree_pine");
  a.roundPaint = eng::MeshLibrary::DefaultMaterials("tree_round");
  a.fence = eng::meshes::Fence(v.patchLength * 0.8f);
  a.fencePaint = eng::MeshLibrary::DefaultMaterials("fence");
  // A guard rail along +X: posts every 4 m under one rail.
  eng::MeshBuilder rail("guard_rail");
  eng::MeshBuilder farRail("guard_rail_far");  // from 60 m: every third post
  const float length = v.patchLength * 0.75f;
  int post = 0;
  for (float x = 0.f; x <= length + 0.01f; x += 4.f, ++post) {
    rail.AddBox({x, 0.35f, 0.f}, {0.12f, 0.7f, 0.12f});
    if (post % 3 == 0) farRail.AddBox({x, 0.35f, 0.f}, {0.14f, 0.7f, 0.14f});
  }
  rail.AddBox({length * 0.5f, 0.62f, 0.08f}, {length, 0.3f, 0.05f});
  farRail.AddBox({length * 0.5f, 0.62f, 0.08f}, {length, 0.3f, 0.05f});
  std::shared_ptr<eng::Mesh> full = rail.Build();
  full->lod = farRail.Build();
  full->lodDistance = 60.f;
  a.guardRail = std::move(full);
  a.groundPaint = Paint("Ground", {0.47f, 0.62f, 0.3f});
  return a;
}

// ---------------------------------------------------------------- templates outside the chunks

// Planks that fly apart when a destroyable bursts, land round where it stood and lie there a while
// before they fade. They move by themselves, with no bodies in the physics world: switching bodies on
// for a burst costs heap allocations in the middle of a drive, and planks lying on the road would trip
// the car.
GameObject& DebrisTemplate(GameObject& holder, const char* name, glm::vec3 rgb, float floorDrop, unsigned seed,
                           const RoadValues& v) {
  GameObject& root = Child(holder, name);
  auto& burst = root.AddComponent<BurstParticles>();
  burst.seed = static_cast<int>(seed);
  burst.lifetime = v.debrisSeconds;
  burst.fadeStart = 0.75f;
  burst.outSpeed = 3.f;
  burst.upSpeed = 3.5f;
  burst.spinSpeed = 300.f;
  burst.floorDrop = floorDrop;
  for (int i = 0; i < 3; ++i) Block(root, "Piece_" + std::to_string(i), {}, {0.9f, 0.12f, 0.3f}, rgb);
  return root;
}

constexpr int kBurstChips = 28;
constexpr std::string_view kHitColliderName = "HitCollider";

// The burst of a destroyable: small chips of its colour, thrown out, fading and shrinking as they fall.
GameObject& BurstTemplate(GameObject& holder, const char* name, glm::vec3 rgb, float floorDrop, unsigned seed) {
  GameObject& root = Child(holder, name);
  auto& burst = root.AddComponent<BurstParticles>();
  burst.seed = static_cast<int>(seed);
  burst.floorDrop = floorDrop;
  burst.burstCount = kBurstChips;
  auto& chips = root.AddComponent<eng::ParticleEmitter>();
  chips.capacity = kBurstChips;
  chips.seed = static_cast<int>(seed);
  chips.lifetime = 1.1f;
  chips.lifetimeJitter = 0.3f;
  chips.shapeRadius = 0.3f;
  chips.velocity = {0.f, 3.5f, 0.f};
  chips.spread = 4.5f;
  chips.gravity = 9.81f;
  chips.drag = 0.4f;
  chips.floorDrop = floorDrop;
  chips.startSize = 0.26f;
  chips.endSize = 0.1f;
  chips.sizeJitter = 0.4f;
  chips.startColor = glm::vec4(rgb, 1.f);
  chips.endColor = glm::vec4(rgb * 0.8f, 0.f);
  return root;
}

struct HurdleSet {
  std::array<GameObject*, 4> types{};
};

HurdleSet HurdleTemplates(GameObject& holder) {
  HurdleSet h;
  // Cones across a lane.
  GameObject& cones = Child(holder, "Hurdle_Cones");
  for (int i = 0; i < 3; ++i) {
    GameObject& cone = Child(cones, "Cone_" + std::to_string(i), {0.f, 0.f, -1.f + static_cast<float>(i)}, {},
                             {0.55f, 0.8f, 0.55f});
    Draw(cone, eng::MeshLibrary::Get("cone"), Paint("Plastic", {0.95f, 0.45f, 0.1f}));
  }
  Collider(cones, {0.6f, 0.8f, 2.6f}, {0.f, 0.4f, 0.f});
  h.types[0] = &cones;
  // Two oil drums.
  GameObject& drums = Child(holder, "Hurdle_Drums");
  for (int i = 0; i < 2; ++i) {
    GameObject& drum = Child(drums, "Drum_" + std::to_string(i), {0.f, 0.f, i == 0 ? -0.6f : 0.6f}, {}, {1.1f, 1.f, 1.1f});
    Draw(drum, eng::MeshLibrary::Get("cylinder"), Paint("Steel", {0.2f, 0.35f, 0.6f}));
  }
  Collider(drums, {1.1f, 1.f, 2.3f}, {0.f, 0.5f, 0.f});
  h.types[1] = &drums;
  // A fallen rock.
  GameObject& rock = Child(holder, "Hurdle_Rock");
  GameObject& stone = Child(rock, "Stone", {}, {0.f, 30.f, 0.f}, glm::vec3(1.6f));
  Draw(stone, eng::MeshLibrary::Get("rock"), eng::MeshLibrary::DefaultMaterials("rock"));
  Collider(rock, {1.8f, 1.2f, 1.8f}, {0.f, 0.6f, 0.f});
  h.types[2] = &rock;
  // Stacked crates.
  GameObject& crates = Child(holder, "Hurdle_Crates");
  Block(crates, "Crate_0", {0.f, 0.5f, -0.6f}, glm::vec3(1.f), {0.6f, 0.45f, 0.25f});
  Block(crates, "Crate_1", {0.f, 0.5f, 0.6f}, glm::vec3(1.f), {0.55f, 0.4f, 0.22f}, {0.f, 12.f, 0.f});
  Block(crates, "Crate_2", {0.f, 1.4f, 0.f}, glm::vec3(0.8f), {0.6f, 0.45f, 0.25f}, {0.f, -8.f, 0.f});
  Collider(crates, {1.2f, 1.8f, 2.4f}, {0.f, 0.9f, 0.f});
  h.types[3] = &crates;
  for (GameObject* t : h.types) t->tag = "Hurdle";
  return h;
}

// ---------------------------------------------------------------- pieces of a patch

// A boom that swings up while the player is near it. The gate is turned a quarter so the boom lies
// along the road and swings about the road's cross axis; its zone covers both sides of the boom.
BarrierHandler& Gate(GameObject& parent, const char* name, glm::vec3 position, float length, const RoadValues& v) {
  GameObject& gate = Child(parent, name, position, {0.f, 90.f, 0.f});
  GameObject& post = Child(gate, "Post", {}, {}, {0.25f, 1.3f, 0.25f});
  Draw(post, eng::MeshLibrary::Get("cylinder"), Paint("Steel", {0.3f, 0.3f, 0.32f}));
  Collider(post, glm::vec3(1.f), {0.f, 0.5f, 0.f});
  GameObject& pivot = Child(gate, "Barrier", {0.f, 1.1f, 0.f});
  auto& barrier = pivot.AddComponent<BarrierHandler>();
  barrier.speed = v.barrierSpeed;
  barrier.doorDiraction = -1.f;  // the boom's free end goes up
  // Shut, the boom lies level. The closed angle swings the other way from the open one, so with the
  // swing turned to lift the boom, a closed angle below level would drive its free end a metre or
  // more into the ground.
  barrier.ClosePos = 0.f;
  GameObject& arm = Block(pivot, "Arm", {0.f, 0.f, length * 0.5f}, {0.12f, 0.12f, length}, {0.9f, 0.15f, 0.12f});
  Collider(arm, glm::vec3(1.f));
  GameObject& zone = Child(gate, "GateZone", {0.f, 2.f, length * 0.5f});
  Collider(zone, {10.f, 4.f, length + 4.f}, {}, true);
  auto& trigger = zone.AddComponent<RoadTrigger>();
  trigger.action = RoadTriggerAction::SwingBarrier;
  trigger.barrier = &barrier;
  return barrier;
}

void GasStation(GameObject& patch, const RoadValues& v) {
  GameObject& station = Child(patch, "GasStation", {45.f, 0.f, -16.f});
  GameObject& building = Child(station, "Building");
  eng::AddMesh(building, "gas_station");
  Collider(building, {9.f, 3.2f, 6.f}, {0.f, 1.6f, -9.f});
  for (int i = 0; i < 2; ++i) {
    GameObject& pump = Child(station, "Pump_" + std::to_string(i), {i == 0 ? -1.8f : 1.8f, 0.f, 0.f});
    Collider(pump, {0.8f, 1.5f, 0.55f}, {0.f, 0.75f, 0.f});
    FitPump(pump);  // scenes/world/StationBuild.cpp
  }
  FitShopDoor(station, v.shopDoorSpeed);  // scenes/world/StationBuild.cpp
  // The forecourt gate across the drive from the road.
  Gate(station, "Gate", {-6.f, 0.f, 8.f}, 10.f, v);
}

Bus_Candidates_List& BusStop(GameObject& patch, const RoadValues& v) {
  const float z = -(v.roadWidth * 0.5f + 3.5f);
  GameObject& stop = Child(patch, "BusStop", {v.patchLength * 0.5f, 0.f, z});
  const glm::vec3 frame{0.35f, 0.38f, 0.42f};
  Block(stop, "Floor", {0.f, 0.07f, 0.f}, {4.f, 0.14f, 2.f}, {0.6f, 0.6f, 0.58f});
  Block(stop, "Back", {0.f, 1.3f, -0.95f}, {4.f, 2.4f, 0.1f}, {0.55f, 0.7f, 0.8f});
  Block(stop, "Roof", {0.f, 2.55f, -0.1f}, {4.4f, 0.12f, 2.4f}, frame);
  Block(stop, "Bench", {0.f, 0.5f, -0.6f}, {3.f, 0.1f, 0.5f}, {0.5f, 0.35f, 0.2f});
  GameObject& pole = Child(stop, "SignPole", {2.6f, 0.f, 0.8f}, {}, {0.1f, 2.8f, 0.1f});
  Draw(pole, eng::MeshLibrary::Get("cylinder"), Paint("Steel", frame));
  Block(stop, "Sign", {2.6f, 2.6f, 0.8f}, {0.7f, 0.45f, 0.05f}, {0.95f, 0.8f, 0.1f});
  Collider(stop, {4.2f, 2.6f, 2.2f}, {0.f, 1.3f, -0.1f});
  // Where the hitch-hikers wait and the stop's trigger, for the lift quest (scenes/LiftBuild.cpp).
  GameObject& people = Child(stop, "Candidates", {0.f, 0.14f, 0.3f});
  people.SetActive(false);
  return FitBusStop(stop, people, Bus_Candidates_List::kFigures);
}

// The chunk's traffic: one path down the far lane, against the player's direction of travel.
eng::TrafficPath& TrafficPathOf(GameObject& chunk, const RoadValues& v, const std::vector<GameObject*>& cars) {
  GameObject& traffic = Child(chunk, "Traffic");
  GameObject& pathObject = Child(traffic, "OncomingPath");
  auto& path = pathObject.AddComponent<eng::TrafficPath>();
  const float ends[] = {v.chunkLength(), 0.f};
  for (int i = 0; i < 2; ++i) {
    path.points.emplace_back(&Child(pathObject, "Point_" + std::to_string(i), {ends[i], 0.f, v.laneOffset}));
  }
  for (GameObject* t : cars) path.carTemplates.emplace_back(t);
  path.maxCars = v.trafficCarsPerChunk;
  path.spacing = v.chunkLength() / static_cast<float>(std::max(1, v.trafficCarsPerChunk));
  path.speed = v.trafficSpeed;
  path.releaseInterval = v.trafficReleaseSeconds;
  path.awakeRadius = v.trafficAwakeRadius;
  // The path's area: its chunk and the patch before it, so the chunk ahead starts sending cars as
  // the car comes up to it and the one behind stops once the car has left it. Outside it the
  // path's spawner (the car's, tagged "Spawn") is away and no new car sets off; the area triggers
  // tell the path when it comes and goes.
  path.inArea = false;
  GameObject& area = Child(traffic, "Area");
  area.layer = kTrafficAreaLayer;
  Collider(area, {v.chunkLength() + v.patchLength, 12.f, 2.f * v.valleyHalfWidth},
           {(v.chunkLength() - v.patchLength) * 0.5f, 4.f, 0.f}, true);
  area.AddComponent<EnterInAreaScript>()._carWalkPath = &path;
  area.AddComponent<ExitOutAreaScript>()._carWalkPath = &path;
  return path;
}

// Per patch: the points its animals walk between, on the meadow beyond the fence.
GameObject& AnimalWalkPoints(GameObject& patch, const RoadValues& v, Scatter& dice) {
  GameObject& parent = Child(patch, "AnimalWalkPoints");
  for (int i = 0; i < 4; ++i) {
    const float x = v.patchLength * (0.15f + 0.23f * static_cast<float>(i));
    const float z = dice.Range(v.roadWidth * 0.5f + 10.f, v.valleyHalfWidth - 5.f);
    Child(parent, "WalkPoint_" + std::to_string(i), {x, 0.f, z}, {0.f, dice.Range(0.f, 360.f), 0.f});
  }
  return parent;
}

struct Bursts {
  eng::Engine* engine = nullptr;
  GameObject* crateDebris = nullptr;
  GameObject* drumDebris = nullptr;
  GameObject* crateBurst = nullptr;
  GameObject* drumBurst = nullptr;
};

void Destroyables(GameObject& patch, const RoadValues& v, const Bursts& bursts, Scatter& dice) {
  const float verge = v.roadWidth * 0.5f + 1.4f;
  auto make = [&](std::string name, glm::vec3 at, bool crate) {
    GameObject& go = Child(patch, std::move(name), at);
    if (crate) {
      go.transform().SetLocalScale(glm::vec3(0.9f));
      go.transform().SetLocalPosition(at + glm::vec3(0.f, 0.45f, 0.f));
      Draw(go, eng::MeshLibrary::Get("box"), Paint("Wood", {0.62f, 0.46f, 0.26f}));
      Collider(go, glm::vec3(1.f), {}, true);
    } else {
      go.transform().SetLocalScale({0.8f, 1.f, 0.8f});
      Draw(go, eng::MeshLibrary::Get("cylinder"), Paint("Steel", {0.75f, 0.2f, 0.15f}));
      Collider(go, glm::vec3(1.f), {0.f, 0.5f, 0.f}, true);
    }
    auto& d = go.AddComponent<Destroyable>();
    d.isReuse = true;
    d.waitForReuse = v.destroyableReuseSeconds;
    d.debrisObjects.emplace_back(crate ? bursts.crateDebris : bursts.drumDebris);
    d.explosion_particles = crate ? bursts.crateBurst : bursts.drumBurst;
    // The middle of the crate (its object is its centre) or of the barrel (its object is its foot).
    GameObject& point = Child(go, "ExplodePoint", {0.f, crate ? 0.f : 0.5f, 0.f});
    d.explode_points.emplace_back(&point);
    // Its pieces are made now, beside it and switched off, and come with every copy of the chunk: a
    // burst while driving then only moves and shows them.
    auto ahead = [&](const GameObject& original, const GameObject& at) -> GameObject& {
      GameObject& copy = bursts.engine->Instantiate(original, at.transform().position(), at.transform().rotation(), &patch);
      copy.SetActive(false);
      return copy;
    };
    d.debrisCopies.emplace_back(&ahead(*d.debrisObjects.front(), go));
    d.particleCopies.emplace_back(&ahead(*d.explosion_particles, point));
  };
  make("Crate", {dice.Range(10.f, v.patchLength - 10.f), 0.f, -verge}, true);
  make("Barrel", {dice.Range(10.f, v.patchLength - 10.f), 0.f, verge}, false);
}

void Trees(GameObject& patch, const Art& art, const RoadValues& v, float startX, Scatter& dice) {
  GameObject& trees = Child(patch, "Trees");
  TerrainShape shape{startX, 4.f * v.chunkLength(), v.valleyHalfWidth};
  auto plant = [&](int i, float x, float z, bool solid) {
    const bool pine = dice.Next() < 0.6f;
    const int kind = dice.Pick(3);
    GameObject& tree = Child(trees, "Tree_" + std::to_string(i), {x, TerrainHeight(x, z, &shape), z},
                             {0.f, dice.Range(0.f, 360.f), 0.f}, glm::vec3(dice.Range(0.85f, 1.3f)));
    Draw(tree, pine ? art.pines[kind] : art.rounds[kind], pine ? art.pinePaint : art.roundPaint);
    if (solid) Collider(tree, {0.5f, 3.f, 0.5f}, {0.f, 1.5f, 0.f});
  };
  int i = 0;
  // A few in the valley, where the car can reach them; more on the hills.
  for (int k = 0; k < 4; ++k, ++i) {
    const float side = k % 2 == 0 ? 1.f : -1.f;
    plant(i, dice.Range(4.f, v.patchLength - 4.f), side * dice.Range(14.f, v.valleyHalfWidth - 6.f), true);
  }
  for (int k = 0; k < 8; ++k, ++i) {
    const float side = k % 2 == 0 ? 1.f : -1.f;
    plant(i, dice.Range(2.f, v.patchLength - 2.f), side * dice.Range(v.valleyHalfWidth + 4.f, v.terrainWidth * 0.45f), false);
  }
}

// ---------------------------------------------------------------- respawn points and hurdles

// Where a respawn trigger's spawn point stands, ahead of the trigger.
constexpr float kSpawnAhead = 8.f;

// Metres into the chunk of every hurdle point a hurdle can stand on.
std::vector<float> HurdlePlaces(const RoadValues& v) {
  std::vector<float> out;
  for (int j : RoadGenerator::HurdlePointsInUse(v.hurdleProbability, v.checkMiles)) {
    out.push_back(v.hurdleRowStart + static_cast<float>(j) * v.hurdlePointSpacing);
  }
  return out;
}

// The hurdle place (chunk metres, the chunks either side counted) too close to a respawn point at
// `x`, or none. The rows are not told apart: a player may drive in any lane.
std::optional<float> HurdleNear(float x, const std::vector<float>& hurdles, const RoadValues& v) {
  for (float h : hurdles) {
    for (float chunk : {-v.chunkLength(), 0.f, v.chunkLength()}) {
      const float hx = h + chunk;
      if (hx > x - v.respawnClearBehind && hx < x + v.respawnClearAhead) return hx;
    }
  }
  return std::nullopt;
}

// The first place at or after `x` that is clear of the hurdles.
float ClearOfHurdles(float x, const std::vector<float>& hurdles, const RoadValues& v) {
  while (const std::optional<float> h = HurdleNear(x, hurdles, v)) x = *h + v.respawnClearBehind;
  return x;
}

// One line per respawn point of the chunk templates that stands too close to a hurdle place.
void CheckRespawnPoints(const RoadScene& s, const std::vector<float>& hurdles, const RoadValues& v,
                        std::vector<std::string>& out) {
  for (const GameObject* chunk : s.chunkTemplates) {
    if (!chunk) continue;
    const float chunkX = chunk->transform().position().x;
    for (const StuckCollisionForRespawn* r : chunk->GetComponentsInChildren<StuckCollisionForRespawn>(true)) {
      const GameObject* spawn = r->_spawn_Position.get();
      if (!spawn) continue;
      const float x = spawn->transform().position().x - chunkX;
      const std::optional<float> h = HurdleNear(x, hurdles, v);
      if (!h) continue;
      char line[320];
      std::snprintf(line, sizeof line,
                    "RoadValues: the respawn point of %s/%s/%s stands %.1f m %s a hurdle place (%.1f m into the "
                    "chunk); respawn points keep %.1f m clear ahead and %.1f m behind",
                    chunk->name.c_str(), r->gameObject().parent()->parent()->name.c_str(), r->gameObject().name.c_str(),
                    std::fabs(*h - x), *h >= x ? "before" : "past", *h, v.respawnClearAhead, v.respawnClearBehind);
      out.emplace_back(line);
    }
  }
}

struct PatchParts {
  GameObject* patch = nullptr;
  GameObject* walkPoints = nullptr;
  GameObject* carSpawn = nullptr;
  GameObject* playerSpawn = nullptr;
  ParentRespawnDetection* respawn = nullptr;
};

PatchParts Patch(GameObject& chunk, int chunkIndex, int k, const Art& art, const RoadValues& v, const Bursts& bursts,
                 const std::vector<float>& hurdles) {
  const float L = v.patchLength;
  const float startX = static_cast<float>(chunkIndex) * v.chunkLength() + static_cast<float>(k) * L;
  Scatter dice(v.scenerySeed + static_cast<unsigned>(chunkIndex * 131 + k * 17));
  PatchParts parts;
  GameObject& patch = Child(chunk, "Patch_" + std::to_string(k), {static_cast<float>(k) * L, 0.f, 0.f});
  parts.patch = &patch;

  GameObject& entry = Child(patch, "EntryTrigger");
  Collider(entry, {2.f, 8.f, 2.f * v.valleyHalfWidth}, {1.f, 4.f, 0.f}, true);
  auto& enter = entry.AddComponent<RoadTrigger>();
  enter.action = RoadTriggerAction::EnterPatch;
  enter.index = k;

  GameObject& ground = Child(patch, "Ground");
  ground.tag = "Ground";
  Collider(ground, {L, 1.f, 2.f * v.valleyHalfWidth}, {L * 0.5f, -0.5f, 0.f});
  GameObject& road = Child(patch, "Road", {}, {0.f, 90.f, 0.f});
  Draw(road, art.road, art.roadPaint);
  GameObject& terrain = Child(patch, "Terrain");
  Draw(terrain, PatchTerrain(v, startX), art.groundPaint);
  for (int side = 0; side < 2; ++side) {
    GameObject& wall = Child(patch, side == 0 ? "SideWall_L" : "SideWall_R",
                             {0.f, 0.f, (side == 0 ? 1.f : -1.f) * v.valleyHalfWidth});
    Collider(wall, {L, 12.f, 1.f}, {L * 0.5f, 6.f, 0.f});
  }

  // Restore points: the car on the right-hand lane, the player on the verge beside it.
  parts.carSpawn = &Child(patch, "CarSpawn", {15.f, 0.6f, -v.laneOffset});
  // On the shoulder, on the road's side of the guard rail's line and ahead of where a patch's rail
  // begins (L / 8), so nothing stands between the player and the car put back at the patch's restore
  // point: from the far side of that line the way to the driver's door grazed the rail's end.
  parts.playerSpawn = &Child(patch, "PlayerSpawn", {std::min(6.f, L * 0.1f), 1.f, -(v.roadWidth * 0.5f + 1.5f)});

  // Two respawn triggers across the valley; the first one's spawn position is the patch's restore
  // point. They reach from wall to wall: a car driven off the road must still carry its respawn point
  // along, or a reset would put it over a patch far behind that has been switched off.
  GameObject& respawn = Child(patch, "Respawn");
  auto& detection = respawn.AddComponent<ParentRespawnDetection>();
  // Each trigger moves on from its usual place until its spawn point is clear of the hurdles; one that
  // would leave the patch stays, and the build reports it.
  const float at[] = {2.f, L * 0.5f};
  const float patchStart = static_cast<float>(k) * L;
  float earliest = 0.f;
  for (int i = 0; i < 2; ++i) {
    const float spawn = ClearOfHurdles(patchStart + std::max(at[i], earliest) + kSpawnAhead, hurdles, v);
    const float x = spawn - kSpawnAhead - patchStart <= L - 1.f ? spawn - kSpawnAhead - patchStart : at[i];
    earliest = x + 1.f;
    GameObject& t = Child(respawn, i == 0 ? "Respawn_A" : "Respawn_B", {x, 0.f, 0.f});
    Collider(t, {1.f, 6.f, 2.f * v.valleyHalfWidth}, {0.f, 3.f, 0.f}, true);
    auto& s = t.AddComponent<StuckCollisionForRespawn>();
    s._spawn_Position = &Child(t, "SpawnPosition", {kSpawnAhead, 0.5f, -v.laneOffset});
    detection._Collision_Detection_To_Respawn.emplace_back(&s);
  }
  parts.respawn = &detection;

  Trees(patch, art, v, startX, dice);
  if (k % 2 == 0) {
    GameObject& fence = Child(patch, "Fence", {L * 0.1f, 0.f, v.roadWidth * 0.5f + 6.f}, {0.f, 90.f, 0.f});
    Draw(fence, art.fence, art.fencePaint);
    Collider(fence, {0.2f, 1.1f, L * 0.8f}, {0.f, 0.55f, L * 0.4f});
  } else {
    GameObject& rail = Child(patch, "GuardRail", {L * 0.125f, 0.f, -(v.roadWidth * 0.5f + 1.9f)});
    Draw(rail, art.guardRail, Paint("Steel", {0.72f, 0.74f, 0.76f}));
    Collider(rail, {L * 0.75f, 0.9f, 0.3f}, {L * 0.375f, 0.45f, 0.f});
  }
  Destroyables(patch, v, bursts, dice);
  parts.walkPoints = &AnimalWalkPoints(patch, v, dice);
  return parts;
}

// ---------------------------------------------------------------- a chunk template

GameObject& ChunkTemplate(GameObject& holder, int i, const Art& art, const RoadValues& v, const Bursts& bursts,
                          const std::vector<float>& hurdles, const std::vector<GameObject*>& trafficCars) {
  const float L = v.patchLength;
  GameObject& chunk = Child(holder, "Chunk_" + std::to_string(i), {static_cast<float>(i) * v.chunkLength(), 0.f, 0.f});
  auto& po = chunk.AddComponent<PatchObjects>();
  po._patch_No = i;

  // Entering the chunk is the crossing; the wall at its last patch closes the road behind the player.
  GameObject& start = Child(chunk, "StartTrigger");
  Collider(start, {2.f, 8.f, 2.f * v.valleyHalfWidth}, {1.f, 4.f, 0.f}, true);
  start.AddComponent<RoadTrigger>().action = RoadTriggerAction::CrossIntoChunk;
  GameObject& end = Child(chunk, "EndWall", {static_cast<float>(v.patchesPerChunk - 1) * L, 0.f, 0.f});
  Collider(end, {0.5f, 12.f, 2.f * v.valleyHalfWidth}, {0.f, 6.f, 0.f});
  end.SetActive(false);
  po.startCollider = &start;
  po.endCollider = &end;

  for (int k = 0; k < v.patchesPerChunk; ++k) {
    PatchParts p = Patch(chunk, i, k, art, v, bursts, hurdles);
    po._patches.emplace_back(p.patch);
    po._PlayerPositionToSpawn.emplace_back(p.carSpawn);
    po._CarPositionToSpawn.emplace_back(p.playerSpawn);
    po._Stuck_Collision.emplace_back(p.respawn);
    po.animalWalkPointsParent.emplace_back(p.walkPoints);
    po.animalsInChunk.push_back(v.animalsPerPatch.empty() ? 0 : v.animalsPerPatch[static_cast<std::size_t>(k) % v.animalsPerPatch.size()]);
  }
  auto patch = [&](int k) -> GameObject& { return *po._patches[std::min(k, v.patchesPerChunk - 1)]; };
  eng::TrafficPath& path = TrafficPathOf(chunk, v, trafficCars);
  po._vehicles_Patches.emplace_back(&path);
  if (i == 0) {
    GasStation(patch(0), v);
    // No cars by the pumps while a new player is still learning them.
    po.Vehicle_patch_0 = &path.gameObject();
  } else {
    po._bus_Stop_List.emplace_back(&BusStop(patch(i == 1 ? 2 : i == 2 ? 4 : 1), v));
    Gate(patch(3), "FarmGate", {v.patchLength * 0.4f, 0.f, v.roadWidth * 0.5f + 9.f}, 8.f, v);
  }

  GameObject& rows = Child(chunk, "HurdlePoints");
  const int points = HurdlePointsPerRow(v);
  const float lanes[] = {-v.laneOffset, v.laneOffset, 0.f};
  for (int r = 0; r < v.hurdleRows; ++r) {
    GameObject& row = Child(rows, "Row_" + std::to_string(r), {v.hurdleRowStart, 0.f, lanes[r % 3]});
    for (int j = 0; j < points; ++j) {
      Child(row, "Point_" + std::to_string(j), {static_cast<float>(j) * v.hurdlePointSpacing, 0.f, 0.f});
    }
  }
  po.hurdlePointParent = &rows;
  return chunk;
}

std::vector<std::string> CheckValues(const RoadValues& v) {
  std::vector<std::string> out;
  if (v.patchesPerChunk < 1) out.push_back("RoadValues.patchesPerChunk is " + std::to_string(v.patchesPerChunk));
  if (!(v.patchLength > 0.f) || !std::isfinite(v.patchLength)) {
    out.push_back("RoadValues.patchLength is " + std::to_string(v.patchLength));
  }
  if (!(v.laneOffset > 0.f && v.laneOffset < v.roadWidth * 0.5f)) {
    out.push_back("RoadValues.laneOffset " + std::to_string(v.laneOffset) + " is not on the right half of the road");
  }
  if (v.hurdleRows < 1) out.push_back("RoadValues.hurdleRows is " + std::to_string(v.hurdleRows));
  const float rowEnd = v.hurdleRowStart + static_cast<float>(HurdlePointsPerRow(v) - 1) * v.hurdlePointSpacing;
  if (rowEnd > v.chunkLength()) {
    out.push_back("RoadValues: hurdle rows end at " + std::to_string(rowEnd) + " m, past the chunk's " +
                  std::to_string(v.chunkLength()) + " m");
  }
  if (!(v.stuckDistance > 0.f)) out.push_back("RoadValues.stuckDistance is " + std::to_string(v.stuckDistance));
  if (v.stuckPause < 0) out.push_back("RoadValues.stuckPause is " + std::to_string(v.stuckPause));
  return out;
}

}  // namespace

// Oncoming cars on the far lane, facing +Z as modelled: a kinematic body that pushes the player's
// car aside, its sounds, its lamps for the night and its driver.
GameObject& MakeTrafficCar(GameObject& holder, const std::string& name, const std::string& mesh, glm::vec3 size) {
  GameObject& root = Child(holder, name);
  root.layer = world::kCarLayer;
  root.tag = "Traffic";
  auto& body = root.AddComponent<eng::Rigidbody>();
  body.isKinematic = true;
  body.useGravity = false;
  body.mass = 1500.f;
  Collider(root, size, {0.f, size.y * 0.5f + 0.2f, 0.f});
  GameObject& shell = Child(root, "Body");
  Draw(shell, eng::MeshLibrary::Get(mesh), eng::MeshLibrary::DefaultMaterials(mesh));
  auto sound = [&](const char* n, const char* clip, bool loop, float pitch, float volume) -> eng::AudioSource& {
    auto& s = Child(root, n).AddComponent<eng::AudioSource>();
    s.SetClip(clip);
    s.loop = loop;
    s.pitch = pitch;
    s.volume = volume;
    s.spatialBlend = 1.f;
    s.minDistance = 4.f;
    s.maxDistance = 80.f;
    return s;
  };
  auto& sounds = root.AddComponent<TrafficSoundScript>();
  sounds.traffic_Sound = &sound("EngineSound", "engine", true, 0.9f, 0.5f);
  sounds.traffic_idle_Sound = &sound("IdleSound", "engine", true, 0.55f, 0.35f);
  sounds.horn_Sound = &sound("HornSound", "horn", false, 1.f, 0.8f);
  GameObject& lamps = Child(root, "Lights", {0.f, 0.8f, size.z * 0.5f + 1.f});
  auto& light = lamps.AddComponent<eng::Light>();
  light.color = glm::vec4(1.f, 0.95f, 0.75f, 1.f);
  light.range = 14.f;
  light.intensity = 1.5f;
  lamps.SetActive(false);
  root.AddComponent<LightReferenceForCar>().Light_Probe = &lamps;
  root.AddComponent<eng::TrafficDriver>();
  auto& car = root.AddComponent<TrafficCar>();
  car.m_Renderer = shell.GetComponent<eng::MeshRenderer>();
  car.soundScript = &sounds;
  return root;
}

const RoadValues& DefaultRoadValues() {
  static const RoadValues v;
  return v;
}

void AddAnimalTemplate(RoadScene& s, eng::GameObject& animal) {
  for (GameObject* chunk : s.chunkTemplates) {
    if (PatchObjects* po = chunk ? chunk->GetComponent<PatchObjects>() : nullptr) po->animalObject.emplace_back(&animal);
  }
}

int HurdlePointsPerRow(const RoadValues& v) {
  return RoadGenerator::DeepestHurdlePoint(v.hurdleProbability, v.checkMiles) + 1;
}

RoadScene BuildRoad(eng::Engine& engine, GameObject& worldRoot, CarManager& carManager, const RoadValues& v) {
  RoadScene s;
  s.errors = CheckValues(v);
  if (v.patchesPerChunk < 1 || !(v.patchLength > 0.f) || v.hurdleRows < 1) {
    for (const auto& e : s.errors) eng::log::Error("road scene: " + e);
    return s;  // nothing sensible can be laid out
  }
  const Art art = MakeArt(v);

  GameObject& road = Child(worldRoot, "Road");
  s.root = &road;
  GameObject& templates = Child(road, "RoadTemplates");
  templates.SetActive(false);  // templates are copied, never run
  s.templates = &templates;
  const glm::vec3 wood{0.62f, 0.46f, 0.26f}, drumRed{0.75f, 0.2f, 0.15f};
  Bursts bursts;
  bursts.engine = &engine;
  // Debris starts where the object stands (a crate's centre, a barrel's foot), the chips from the
  // middle of it; a plank lies with its centre half its thickness above the ground.
  bursts.crateDebris = &DebrisTemplate(templates, "Debris_Crate", wood, 0.45f - 0.06f, v.scenerySeed + 2u, v);
  bursts.drumDebris = &DebrisTemplate(templates, "Debris_Drum", drumRed, -0.06f, v.scenerySeed + 3u, v);
  bursts.crateBurst = &BurstTemplate(templates, "Burst_Crate", wood, 0.45f, v.scenerySeed);
  bursts.drumBurst = &BurstTemplate(templates, "Burst_Drum", drumRed, 0.5f, v.scenerySeed + 1u);
  const HurdleSet hurdles = HurdleTemplates(templates);
  const std::vector<float> hurdlePlaces = HurdlePlaces(v);
  const std::vector<GameObject*> trafficCars{
      &MakeTrafficCar(templates, "Traffic_Sedan", "traffic_sedan", {1.8f, 1.2f, 4.3f}),
      &MakeTrafficCar(templates, "Traffic_Van", "traffic_van", {1.95f, 2.f, 4.6f})};
  for (int i = 0; i < kChunks; ++i) {
    s.chunkTemplates[i] = &ChunkTemplate(templates, i, art, v, bursts, hurdlePlaces, trafficCars);
  }
  CheckRespawnPoints(s, hurdlePlaces, v, s.errors);

  GameObject& chunks = Child(road, "Chunks");
  s.chunksParent = &chunks;
  GameObject& startWall = Child(road, "RoadStartWall", {-0.5f, 0.f, 0.f});
  Collider(startWall, {1.f, 12.f, 2.f * v.valleyHalfWidth}, {0.f, 6.f, 0.f});

  // The car's respawn point; the restore moves it to the saved patch's first respawn trigger.
  GameObject& holder = Child(road, std::string(world::kRespawnPointName), {10.f, 0.5f, -v.laneOffset});
  s.respawnPoint = &holder;
  world::WireRespawnPoint(carManager, holder);

  CarController* car = carManager.playerCar.get();
  if (!car) s.errors.push_back("CarManager.playerCar is not set: the road has no car to restore or watch");
  // What the road's destroyables burst on: a trigger round the car's body. The body's own collider
  // cannot carry the tag, as its tag follows the player getting in and out.
  if (car && !car->gameObject().FindChild(kHitColliderName)) {
    GameObject& hit = Child(car->gameObject(), std::string(kHitColliderName));
    hit.tag = "Hit_Collider";
    Collider(hit, {1.9f, 1.f, 4.4f}, {0.f, 0.1f, 0.f}, true);
  }

  // What the traffic areas know the car by (see TrafficPathOf).
  if (car && !car->gameObject().FindChild(kTrafficSpawnerName)) {
    GameObject& spawner = Child(car->gameObject(), kTrafficSpawnerName);
    spawner.tag = "Spawn";
    spawner.layer = kTrafficAreaLayer;
    Collider(spawner, glm::vec3(0.5f), {}, true);
    eng::PhysicsWorld& physics = eng::PhysicsWorld::Of(engine);
    for (int layer = 0; layer < 32; ++layer) {
      if (layer != kTrafficAreaLayer) physics.IgnoreLayerCollision(kTrafficAreaLayer, layer);
    }
  }

  // Traffic that runs into the car knocks it aside.
  if (car && !car->gameObject().GetComponent<CheckVisibilityToPlayer>()) car->gameObject().AddComponent<CheckVisibilityToPlayer>();

  GameObject& generatorObject = Child(road, "RoadGenerator");
  auto& g = generatorObject.AddComponent<RoadGenerator>();
  s.generator = &g;
  g.parentObject = &chunks;
  for (GameObject* t : s.chunkTemplates) g.roadChunks.emplace_back(t);
  g.newPatchPosition = {4.f * v.chunkLength(), 0.f, 0.f};
  for (GameObject* t : hurdles.types) g._PatchHurdles._hurdlesTypes.emplace_back(t);
  g._PatchHurdles.probability = v.hurdleProbability;
  g.checkMiles = v.checkMiles;
  if (car) g.PlayerCar = &car->gameObject();

  GameObject& detector = Child(road, "StuckDetector");
  auto& stuck = detector.AddComponent<RespawnOnHit>();
  stuck.Car = car;
  stuck.stuckDistance = v.stuckDistance;
  stuck.time = v.stuckPause;
  s.stuckDetector = &stuck;

  for (std::string& e : g.CheckSceneValues()) s.errors.push_back(std::move(e));
  for (const auto& e : s.errors) eng::log::Error("road scene: " + e);
  return s;
}

}  // namespace scenes
