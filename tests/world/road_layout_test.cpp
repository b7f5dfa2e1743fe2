// What the road builder lays out for the car to meet: respawn points clear of the hurdles, gate booms
// that swing up and shut without going through the ground, and roadside objects that burst when the
// car runs into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/MeshRenderer.h"
#include "platform/render/Particles.h"
#include "tests/world/RoadFixture.h"
#include "world/BarrierHandler.h"
#include "world/BurstParticles.h"
#include "world/Destroyable.h"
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

TEST_F(RoadLayoutTest, TheCarDrivenThroughARoadsideCrateOrBarrelBurstsItIntoChipsThatFadeAndGoBack) {
  for (const char* kind : {"Crate", "Barrel"}) {
    SCOPED_TRACE(kind);
    StartScene();
    GameObject* patch = slot(0)._patches[1].get();
    GameObject* target = nullptr;
    for (std::size_t i = 0; i < patch->childCount() && !target; ++i) {
      if (patch->child(i)->name == kind) target = patch->child(i);
    }
    ASSERT_NE(target, nullptr);
    Destroyable& d = *target->GetComponent<Destroyable>();
    const glm::vec3 at = target->transform().position();

    // The car drives along the verge through it, as a car run off the road does.
    const std::size_t objectsBefore = engine->objectCount();
    for (float dx = -12.f; dx <= 2.f; dx += 0.5f) {
      car().transform().SetPosition({at.x + dx, 0.8f, at.z});
      Frame();
    }
    ASSERT_TRUE(d.once) << "the car's hit collider never reached it";
    EXPECT_FALSE(target->GetComponent<eng::MeshRenderer>()->enabled()) << "still drawn whole";

    ASSERT_FALSE(d.particleCopies.empty());
    ASSERT_FALSE(d.debrisCopies.empty());
    BurstParticles& burst = *d.particleCopies.front()->GetComponent<BurstParticles>();
    BurstParticles& planks = *d.debrisCopies.front()->GetComponent<BurstParticles>();
    EXPECT_TRUE(burst.bursting());
    EXPECT_TRUE(planks.bursting());
    EXPECT_EQ(patch->GetComponentsInChildren<BurstParticles>().size(), 2u) << "no other effect plays";
    EXPECT_TRUE(Near(burst.transform().position(), d.explode_points.front()->transform().position()));
    const eng::ParticleEmitter& chips = *burst.gameObject().GetComponent<eng::ParticleEmitter>();
    ASSERT_EQ(chips.aliveCount(), burst.burstCount) << "one burst's chips";
    const glm::vec3 from = burst.transform().position();
    const glm::vec4 startColor = chips.ColorOf(chips.particles()[0]);
    const float startSize = chips.SizeOf(chips.particles()[0]);
    for (int f = 0; f < 18; ++f) Frame();  // 0.3 s
    ASSERT_GT(chips.aliveCount(), 0);
    float farthest = 0.f;
    for (int i = 0; i < chips.aliveCount(); ++i) {
      farthest = std::max(farthest, glm::length(chips.particles()[i].position - from));
    }
    EXPECT_GT(farthest, 0.5f) << "the chips are thrown out";
    EXPECT_LT(chips.ColorOf(chips.particles()[0]).a, startColor.a) << "fading";
    EXPECT_LT(chips.SizeOf(chips.particles()[0]), startSize) << "shrinking";

    for (int f = 0; f < 90; ++f) Frame();  // past its lifetime
    EXPECT_FALSE(burst.bursting());
    EXPECT_FALSE(burst.gameObject().activeSelf()) << "the effect puts itself away";
    EXPECT_EQ(chips.aliveCount(), 0) << "back in the pool";
    // The planks have come down round where it stood, on the ground, and lie there a while longer.
    ASSERT_TRUE(planks.bursting());
    for (std::size_t i = 0; i < planks.gameObject().childCount(); ++i) {
      const glm::vec3 p = planks.gameObject().child(i)->transform().position();
      EXPECT_NEAR(p.y, 0.06f, 0.02f) << "a plank lies on the ground";
      EXPECT_LT(glm::length(glm::vec2(p.x - at.x, p.z - at.z)), 8.f);
    }

    // Its pieces were made with the road: bursting creates nothing, now or when it bursts again.
    EXPECT_EQ(engine->objectCount(), objectsBefore);
    d.Restore();
    car().transform().SetPosition({at.x - 12.f, 0.8f, at.z});
    Frame();
    for (float dx = -12.f; dx <= 2.f; dx += 0.5f) {
      car().transform().SetPosition({at.x + dx, 0.8f, at.z});
      Frame();
    }
    EXPECT_TRUE(d.once);
    EXPECT_TRUE(burst.bursting());
    EXPECT_EQ(engine->objectCount(), objectsBefore);
  }
}

}  // namespace
}  // namespace world_test
