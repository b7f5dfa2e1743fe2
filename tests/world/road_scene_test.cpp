// The road inside the real gameplay scene, as the gameplay builder wires it: one BuildRoad call after
// the car exists. The managers' start-up and the road's must get along.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "foundation/PrefKeys.h"
#include "foundation/ReferenceManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/DataFolder.h"
#include "platform/store/SettingsStore.h"
#include "scenes/GameplayScene.h"
#include "scenes/world/RoadBuild.h"
#include "tests/world/RoadFixture.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "world/RoadGenerator.h"

namespace world_test {
namespace {

TEST(RoadSceneTest, TheGameplaySceneStartsOnTheRoadAndRestartsWhereThePlayerLeftIt) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("trailmoor-road-scene-" + std::to_string(::getpid()));
  eng::DataFolder folder(dir);
  ASSERT_TRUE(folder.EnsureExists());
  auto store = eng::SettingsStore::InMemory();
  auto engine = std::make_unique<eng::Engine>();
  engine->SetSettings(store.get());
  engine->SetDataFolder(&folder);
  scenes::RoadScene road;
  engine->RegisterScene(kScene, "Gameplay", [&](eng::Engine& e) {
    scenes::GameplayScene s = scenes::BuildGameplayScene(e);
    road = s.road;
  });
  eng::LogCapture logs;
  ASSERT_TRUE(engine->LoadScene(kScene));
  engine->Tick(1.0 / 60.0);
  ASSERT_TRUE(road.ok()) << road.errors.front();
  for (const std::string& line : logs.errorLines()) {
    EXPECT_EQ(line.find("Road"), std::string::npos) << line;
    EXPECT_EQ(line.find("road"), std::string::npos) << line;
  }

  RoadGenerator* g = RoadGenerator::Instance();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(g->isBuilt());
  auto at = [&](int slot) -> PatchObjects& { return *g->_chunkArray[slot]->GetComponent<PatchObjects>(); };
  CarController& car = *CarManager::Instance()->playerCar;
  EXPECT_TRUE(Near(car.transform().position(), at(0)._PlayerPositionToSpawn[0]->transform().position()));
  EXPECT_TRUE(Near(ReferenceManager::Instance()->FpsPlayer->transform().position(),
                   at(0)._CarPositionToSpawn[0]->transform().position()));

  // Drive into chunk 1 and on to its third patch, then restart.
  at(1).startCollider->GetComponent<RoadTrigger>()->Fire();
  for (int k = 0; k <= 2; ++k) at(1)._patches[k]->FindChild("EntryTrigger")->GetComponent<RoadTrigger>()->Fire();
  engine->Tick(1.0 / 60.0);
  EXPECT_EQ(store->GetInt(PrefKeys::ChunkId.key), 1);
  EXPECT_EQ(store->GetInt(PrefKeys::PatchId.key), 2);

  ASSERT_TRUE(engine->LoadScene(kScene));
  engine->Tick(1.0 / 60.0);
  g = RoadGenerator::Instance();
  CarController& again = *CarManager::Instance()->playerCar;
  // The car is a real body: in its first frame its suspension lifts it by a few millimetres.
  EXPECT_TRUE(Near(again.transform().position(), at(1)._PlayerPositionToSpawn[2]->transform().position(), 0.02f));
  engine.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace world_test
