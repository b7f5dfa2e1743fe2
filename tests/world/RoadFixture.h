#pragma once
// A headless scene with just what the road needs: the reference holder with the player on foot, the
// car manager with the player car, and the road built by the game's own road builder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "foundation/PrefKeys.h"
#include "foundation/ReferenceManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "scenes/world/RoadBuild.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "world/PatchObjects.h"
#include "world/RoadGenerator.h"
#include "world/RoadTrigger.h"

namespace world_test {

inline constexpr int kScene = 1;

inline ::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-3f) {
  if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

class RoadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    store = eng::SettingsStore::InMemory();
    engine = std::make_unique<eng::Engine>();
    engine->SetSettings(store.get());
    // The car's fluids as the settings start-up leaves them: a car with all three empty only shows
    // the empty-fluid notice and does nothing else.
    store->SetFloat(PrefKeys::carFuel.key, 62.f);
    store->SetFloat(PrefKeys::carEngineOil.key, 50.f);
    store->SetFloat(PrefKeys::carCoolent.key, 40.f);
    engine->RegisterScene(kScene, "RoadTest", [this](eng::Engine& e) { Build(e); });
  }
  void TearDown() override { engine.reset(); }

  void Build(eng::Engine& e) {
    eng::GameObject& root = e.CreateObject("Gameplay");
    eng::GameObject& managers = root.CreateChild("Managers");
    refs = &managers.CreateChild("ReferenceManager").AddComponent<ReferenceManager>();
    carManager = &managers.CreateChild("CarManager").AddComponent<CarManager>();
    eng::GameObject& player = root.CreateChild("FpsPlayer");
    player.tag = "Player";
    player.transform().SetLocalPosition({0.f, 1.f, -6.f});
    refs->FpsPlayer = &player;
    eng::GameObject& car = root.CreateChild("PlayerCar");
    car.transform().SetLocalPosition({3.f, 0.5f, 0.f});
    // A kinematic body: the road tests place the car themselves and it stays where they put it.
    eng::Rigidbody& body = car.AddComponent<eng::Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    carManager->playerCar = &car.AddComponent<CarController>();
    carManager->playerCar->SetStandardWheels();
    road = scenes::BuildRoad(e, root, *carManager, values);
    if (beforeStart) beforeStart(road);
  }

  // Loads the scene and runs its first frame (every Start).
  void StartScene() {
    ASSERT_TRUE(engine->LoadScene(kScene));
    Frame();
  }
  void Frame(double seconds = 1.0 / 60.0) { engine->Tick(seconds); }
  void Wait(double seconds) {
    for (double t = 0.0; t < seconds; t += 0.1) Frame(0.1);
  }

  RoadGenerator& generator() { return *RoadGenerator::Instance(); }
  PatchObjects& slot(int i) { return *generator()._chunkArray.at(i)->GetComponent<PatchObjects>(); }
  PatchObjects& current() { return slot(generator().currentChunkIndex); }
  eng::GameObject& car() { return carManager->playerCar->gameObject(); }
  eng::GameObject& player() { return *refs->FpsPlayer; }

  static RoadTrigger& TriggerOf(eng::GameObject& go) { return *go.GetComponent<RoadTrigger>(); }
  // The player drives over the start of the chunk ahead.
  void CrossIntoNextChunk() {
    TriggerOf(*slot(generator().currentChunkIndex + 1).startCollider).Fire();
  }
  // The player reaches patch `k` of the chunk they are in.
  void EnterPatch(int k) { TriggerOf(*current()._patches.at(k)->FindChild("EntryTrigger")).Fire(); }

  int Saved(const IntPref& key) const { return store->GetInt(key.key, key.fallback); }

  scenes::RoadValues values = scenes::DefaultRoadValues();
  std::function<void(scenes::RoadScene&)> beforeStart;
  std::unique_ptr<eng::SettingsStore> store;
  std::unique_ptr<eng::Engine> engine;
  ReferenceManager* refs = nullptr;
  CarManager* carManager = nullptr;
  scenes::RoadScene road;
};

}  // namespace world_test
