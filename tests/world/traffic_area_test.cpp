// A traffic path's area triggers: the spawner (tagged "Spawn") entering and leaving the area switches
// the path's sending of new cars, and nothing else moving through the area does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/ReferenceManager.h"
#include "gameplay/LevelManager.h"
#include "platform/environment/TrafficPath.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "scenes/world/RoadBuild.h"
#include "world/EnterInAreaScript.h"
#include "world/ExitOutAreaScript.h"

namespace {

constexpr int kScene = 1;
const glm::vec3 kInside{0.f, 0.f, 0.f};
const glm::vec3 kOutside{0.f, 0.f, 60.f};

// A scene with one traffic path, one 10 m trigger box at the origin and two tagged bodies that
// start outside it. The tests carry a body in or out with MoveTo, which also runs the frames the
// triggers need, then read inArea and carsOnRoad on the path.
class TrafficArea : public ::testing::Test {
 protected:
  void SetUp() override {
    store = eng::SettingsStore::InMemory();
    engine = std::make_unique<eng::Engine>();
    engine->SetSettings(store.get());
    engine->RegisterScene(kScene, "Area", [this](eng::Engine& e) {
      eng::GameObject& root = e.CreateObject("Root");
      root.CreateChild("ReferenceManager").AddComponent<ReferenceManager>();
      root.CreateChild("LevelManager").AddComponent<LevelManager>();
      eng::GameObject& templates = root.CreateChild("Templates");
      // The template hangs under an inactive parent, so it is there to be copied and takes no part
      // in the scene as a car itself.
      templates.SetActive(false);
      eng::GameObject& car = scenes::MakeTrafficCar(templates, "Car", "traffic_sedan", {1.8f, 1.2f, 4.3f});
      eng::GameObject& pathObject = root.CreateChild("Path");
      pathObject.transform().SetPosition({0.f, 0.f, -200.f});  // far from the area and the movers
      path = &pathObject.AddComponent<eng::TrafficPath>();
      for (int i = 0; i < 2; ++i) {
        eng::GameObject& p = pathObject.CreateChild("Point_" + std::to_string(i));
        p.transform().SetLocalPosition({i == 0 ? 0.f : 100.f, 0.f, 0.f});
        path->points.emplace_back(&p);
      }
      path->carTemplates.emplace_back(&car);
      // With one car and no wait between releases, carsOnRoad reads 0 or 1 and tells within a few
      // frames whether the path is sending.
      path->maxCars = 1;
      path->releaseInterval = 0.f;

      eng::GameObject& area = root.CreateChild("Area");
      area.AddComponent<eng::BoxCollider>(glm::vec3(10.f)).SetIsTrigger(true);
      area.AddComponent<EnterInAreaScript>()._carWalkPath = path;
      area.AddComponent<ExitOutAreaScript>()._carWalkPath = path;

      spawner = &Mover(root, "Spawner", "Spawn");
      stranger = &Mover(root, "Stranger", "Player");
    });
    ASSERT_TRUE(engine->LoadScene(kScene));
    Frames(2);
    // Takes back a car that the first two frames may have let out, so a test starts with an empty
    // road.
    path->Clear();
  }

  static eng::GameObject& Mover(eng::GameObject& root, const char* name, const char* tag) {
    eng::GameObject& go = root.CreateChild(name);
    go.tag = tag;
    go.transform().SetPosition(kOutside);
    // Kinematic, so the body stays where SetPosition puts it instead of falling.
    go.AddComponent<eng::Rigidbody>().isKinematic = true;
    go.AddComponent<eng::BoxCollider>(glm::vec3(1.f));
    return go;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Tick(0.02);
  }
  void MoveTo(eng::GameObject& go, glm::vec3 at) {
    go.transform().SetPosition(at);
    Frames(3);
  }

  // Declared before the engine, which holds a raw pointer to it: members are destroyed in reverse
  // order, so the store outlives the engine.
  std::unique_ptr<eng::SettingsStore> store;
  std::unique_ptr<eng::Engine> engine;
  eng::TrafficPath* path = nullptr;
  eng::GameObject* spawner = nullptr;
  eng::GameObject* stranger = nullptr;
};

TEST_F(TrafficArea, TheSpawnerLeavingStopsNewCarsAndComingBackLetsThemGoAgain) {
  MoveTo(*spawner, kInside);
  EXPECT_TRUE(path->inArea);
  MoveTo(*spawner, kOutside);
  EXPECT_FALSE(path->inArea) << "the spawner left the area";
  // A car may have set off while the spawner was inside. Without this it would still be counted
  // after the 50 frames, which are one second.
  path->Clear();
  Frames(50);
  EXPECT_EQ(path->carsOnRoad(), 0) << "no car sets off while the spawner is away";

  MoveTo(*spawner, kInside);
  EXPECT_TRUE(path->inArea);
  Frames(5);
  EXPECT_EQ(path->carsOnRoad(), 1) << "the queue moves again once the spawner is back";
}

TEST_F(TrafficArea, OnlyTheSpawnerCounts) {
  MoveTo(*spawner, kInside);
  MoveTo(*spawner, kOutside);
  // The spawner has gone in and out first, so the flag is false because of an exit, whatever value
  // it started with.
  ASSERT_FALSE(path->inArea);
  MoveTo(*stranger, kInside);
  EXPECT_FALSE(path->inArea) << "the player walking in is not the spawner";

  MoveTo(*spawner, kInside);
  ASSERT_TRUE(path->inArea);
  MoveTo(*stranger, kOutside);
  EXPECT_TRUE(path->inArea) << "nor is it leaving";
}

}  // namespace
