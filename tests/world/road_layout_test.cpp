// What the road builder lays out for the car to meet: respawn points clear of the hurdles, and gate
// booms that swing up and shut without going through the ground.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/RoadFixture.h"
#include "world/BarrierHandler.h"
#include "world/StuckCollisionForRespawn.h"

namespace world_test {
namespace {

using eng::GameObject;

class RoadLayoutTest : public RoadFixture {
 protected:
  // The spawn points of every respawn trigger of a live chunk, world x.
  static std::vector<float> SpawnXs(PatchObjects& chunk) {
    std::vector<float> xs;
    for (auto* r : chunk.gameObject().GetComponentsInChildren<StuckCollisionForRespawn>(true)) {
      xs.push_back(r->_spawn_Position->transform().position().x);
    }
    return xs;
  }
};

TEST_F(RoadLayoutTest, NoHurdleTheRoadPlacesStandsJustAheadOfOrUnderARespawnPoint) {
  StartScene();
  ASSERT_TRUE(road.ok()) << road.errors.front();
  RoadGenerator& g = generator();
  // Enough requests to run through the whole density progression on every chunk, the densest last.
  int placed = 0;
  for (int request = 0; request < 12; ++request) {
    const int slotIndex = request % RoadGenerator::kChunkCount;
    g.generateHurdle(slotIndex);
    PatchObjects& chunk = slot(slotIndex);  // before any recycling, slot i holds template i
    const std::vector<float> spawns = SpawnXs(chunk);
    ASSERT_EQ(spawns.size(), 2u * static_cast<std::size_t>(values.patchesPerChunk));
    for (const auto& h : g._generatedObstacles) {
      ++placed;
      const float hx = h->transform().position().x;
      for (float sx : spawns) {
        const bool tooClose = hx > sx - values.respawnClearBehind && hx < sx + values.respawnClearAhead;
        EXPECT_FALSE(tooClose) << "request " << request << ": a hurdle at x " << hx << " is " << hx - sx
                               << " m from the respawn point at x " << sx;
      }
    }
  }
  EXPECT_GT(placed, 20);
}

TEST_F(RoadLayoutTest, HurdlesTooDenseToKeepRespawnPointsClearFailTheBuild) {
  struct Case {
    const char* what;
    std::vector<float> probability;
    float spacing;
  };
  const Case cases[] = {
      {"a hurdle on every point, 12 m apart", {1.f}, 12.f},
      {"on every other point, 16 m apart", {0.5f}, 8.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    values = scenes::DefaultRoadValues();
    values.hurdleProbability = c.probability;
    values.hurdlePointSpacing = c.spacing;
    StartScene();
    ASSERT_FALSE(road.ok());
    bool named = false;
    for (const std::string& e : road.errors) {
      named = named || (e.find("respawn point of Chunk_") != std::string::npos && e.find("clear ahead") != std::string::npos);
    }
    EXPECT_TRUE(named) << road.errors.front();
  }
}

TEST_F(RoadLayoutTest, GateBoomsSwingUpAndCloseLevelAboveTheGround) {
  StartScene();
  std::vector<BarrierHandler*> gates;
  for (int i = 0; i < RoadGenerator::kChunkCount; ++i) {
    for (auto* b : slot(i).gameObject().GetComponentsInChildren<BarrierHandler>(true)) gates.push_back(b);
  }
  ASSERT_GE(gates.size(), 2u) << "the station's gate and the farm gates";
  for (BarrierHandler* gate : gates) {
    SCOPED_TRACE(gate->gameObject().parent()->name);
    for (GameObject* p = gate->gameObject().parent(); p; p = p->parent()) p->SetActive(true);
    GameObject& arm = *gate->gameObject().FindChild("Arm");
    // The free end: the far face of the boom's unit box.
    auto freeEnd = [&] { return arm.transform().TransformPoint({0.f, 0.f, 0.5f}); };
    const float pivotY = gate->transform().position().y;
    EXPECT_NEAR(freeEnd().y, pivotY, 0.05f) << "at rest the boom lies level";

    gate->Open();
    Wait(2.2);
    EXPECT_GT(freeEnd().y, pivotY + 5.f) << "open points up";
    gate->Close();
    Wait(2.2);
    EXPECT_GT(freeEnd().y, 0.3f) << "the closed boom is in the ground";
    EXPECT_NEAR(freeEnd().y, pivotY, 0.5f) << "closed lies about level";
  }
}

}  // namespace
}  // namespace world_test
