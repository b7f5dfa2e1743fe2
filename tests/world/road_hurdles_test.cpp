// Hurdles placed along a chunk on request, and the checks on the scene values the road runs with.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "tests/world/RoadFixture.h"
#include "world/Destroyable.h"

namespace world_test {
namespace {

using eng::GameObject;

// The row of `chunk` whose points k·step (k = 1..n) are exactly where `hurdles` stand, or -1.
int RowHolding(PatchObjects& chunk, const std::vector<eng::Ref<GameObject>>& hurdles, int step) {
  GameObject& rows = *chunk.hurdlePointParent;
  for (std::size_t r = 0; r < rows.childCount(); ++r) {
    GameObject& row = *rows.child(r);
    bool all = true;
    for (std::size_t k = 0; k < hurdles.size() && all; ++k) {
      // Point 0 is never used: with a step of 4 the first hurdle is compared with child 4 and the
      // fifth with child 20. A row too short to have that child does not match.
      GameObject* point = row.child((k + 1) * static_cast<std::size_t>(step));
      all = point && Near(hurdles[k]->transform().position(), point->transform().position());
    }
    // An empty hurdle list matches the first row, because nothing contradicts it. Callers
    // therefore check the number of hurdles as well.
    if (all) return static_cast<int>(r);
  }
  return -1;
}

// Walks the scene's root objects only, which is enough because placed hurdles have no parent.
// Hurdles that are switched off for reuse are left out, and one hung under a chunk would be
// missed.
int ActiveHurdles(eng::Engine& engine) {
  int n = 0;
  for (const auto& root : engine.roots()) {
    if (root->CompareTag("Hurdle") && root->activeSelf()) ++n;
  }
  return n;
}

class RoadHurdlesTest : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    // The first request reads entry 1: one hurdle every 4 points over 20 points.
    values.hurdleProbability = {1.f, 0.25f};
    // A probability of 0.25 means a step of 1 / 0.25 = 4 points, and 20 points then hold 20 / 4 =
    // 5 hurdles. The tests below expect both numbers. They are set before StartScene, which builds
    // the road from these values.
    values.checkMiles = 20.f;
  }
};

TEST_F(RoadHurdlesTest, OneRequestPlacesAHurdleAtEveryStepOfOneRow) {
  StartScene();
  RoadGenerator& g = generator();
  g.generateHurdle(1);
  // Stops here on a wrong count, since RowHolding would accept an empty list.
  ASSERT_EQ(g._generatedObstacles.size(), 5u) << "20 points / a step of 4";
  EXPECT_GE(RowHolding(slot(1), g._generatedObstacles, 4), 0) << "at points 4, 8, 12, 16 and 20 of one row";
  for (const auto& h : g._generatedObstacles) {
    EXPECT_TRUE(h->activeSelf());
    EXPECT_EQ(h->transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(h->parent(), nullptr);
  }
  EXPECT_EQ(ActiveHurdles(*engine), 5);
}

TEST_F(RoadHurdlesTest, ANewRequestTakesAwayThePreviousChunksHurdles) {
  StartScene();
  RoadGenerator& g = generator();
  g.generateHurdle(1);
  // Counted after the first request, so whatever that request had to create is already included.
  const std::size_t objects = engine->objectCount();

  g.generateHurdle(2);
  EXPECT_EQ(g._generatedObstacles.size(), 5u) << "the progression stays on its last entry";
  EXPECT_GE(RowHolding(slot(2), g._generatedObstacles, 4), 0);
  EXPECT_EQ(ActiveHurdles(*engine), 5) << "chunk 1's hurdles are gone";
  EXPECT_EQ(engine->objectCount(), objects) << "hurdles are reused, not made anew";

  // A chunk without hurdle rows gets none, and still loses the earlier ones.
  slot(3).hurdlePointParent = nullptr;
  g.generateHurdle(3);
  EXPECT_TRUE(g._generatedObstacles.empty());
  EXPECT_EQ(ActiveHurdles(*engine), 0);
}

TEST_F(RoadHurdlesTest, CrossingIntoAChunkPlacesItsHurdles) {
  StartScene();
  // No direct request is made: the crossing itself asks for the hurdles. It is the first request
  // of this scene, so it also reads entry 1 and places five.
  CrossIntoNextChunk();
  RoadGenerator& g = generator();
  ASSERT_EQ(g._generatedObstacles.size(), 5u);
  EXPECT_GE(RowHolding(current(), g._generatedObstacles, 4), 0);
}

TEST_F(RoadHurdlesTest, AnUnknownChunkIsReportedAndChangesNothing) {
  StartScene();
  RoadGenerator& g = generator();
  g.generateHurdle(1);
  eng::LogCapture logs;
  // Slots run from 0 to 3, so 4 is the first one past the end. The request must be refused before
  // the old hurdles are cleared, unlike one for a chunk without rows, which does clear them.
  g.generateHurdle(4);
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "generateHurdle(4)"));
  EXPECT_EQ(ActiveHurdles(*engine), 5);
}

// ---------------------------------------------------------------- scene values

class RoadBuildTest : public RoadFixture {};

TEST_F(RoadBuildTest, TheGameplayValuesBuildARoadWithNoComplaints) {
  eng::LogCapture logs;
  StartScene();
  // The message is evaluated only when the check fails, so front() is not called on the empty
  // error list of a good road.
  EXPECT_TRUE(road.ok()) << road.errors.front();
  EXPECT_TRUE(logs.errorLines().empty()) << logs.joined(eng::LogLevel::Error);
  EXPECT_TRUE(generator().isBuilt());
}

TEST_F(RoadBuildTest, ValuesTheRoadCannotRunWithAreReportedAtBuildTimeNamingTheObject) {
  using ValueTweak = std::function<void(scenes::RoadValues&)>;
  using SceneTweak = std::function<void(scenes::RoadScene&)>;
  // A case changes either the values before the road is built or the templates afterwards; a null
  // function leaves that side alone. Each text in mentions must occur somewhere in the errors.
  // roadRuns is true for a problem that is reported but does not stop the road.
  struct Case {
    const char* what;
    ValueTweak values;
    SceneTweak scene;  // applied to the built templates before the scene starts
    std::vector<std::string> mentions;
    bool roadRuns;
  };
  // Reaches into the templates, not the live slots, because the edits are made before the scene
  // starts and copies them.
  auto chunk = [](scenes::RoadScene& s, int i) -> PatchObjects& { return *s.chunkTemplates[i]->GetComponent<PatchObjects>(); };
  const Case cases[] = {
      {"a probability above 1", [](scenes::RoadValues& v) { v.hurdleProbability = {0.2f, 1.5f}; }, nullptr,
       {"_PatchHurdles.probability[1]", "(0, 1]"}, false},
      {"a patch without its player spawn", nullptr,
       [&](scenes::RoadScene& s) { chunk(s, 2)._CarPositionToSpawn.pop_back(); },
       {"'Chunk_2'", "_CarPositionToSpawn has 4 entries for 5 patches"}, false},
      {"a patch without respawn triggers", nullptr,
       [&](scenes::RoadScene& s) { chunk(s, 1)._Stuck_Collision[3]->_Collision_Detection_To_Respawn.clear(); },
       {"'Chunk_1'", "_Stuck_Collision[3]", "no StuckCollisionForRespawn"}, false},
      {"three templates", nullptr, [](scenes::RoadScene& s) { s.generator->roadChunks.pop_back(); },
       {"roadChunks holds 3 templates"}, false},
      {"a hurdle row too short", nullptr,
       [&](scenes::RoadScene& s) { chunk(s, 0).hurdlePointParent->CreateChild("Row_short").CreateChild("Point_0"); },
       {"'Chunk_0'", "hurdle row 'Row_short' has 1 points"}, false},
      {"a destroyable that removes itself", nullptr,
       [&](scenes::RoadScene& s) {
         // A recycled chunk makes its destroyables whole again, which cannot work for one that has
         // removed itself, so the flag is refused on the road.
         chunk(s, 3)._patches[2]->FindChild("Barrel")->GetComponent<Destroyable>()->removeAfterUse = true;
       },
       {"'Chunk_3'", "destroyable 'Barrel' has removeAfterUse"}, false},
      {"rows longer than the chunk", [](scenes::RoadValues& v) { v.hurdlePointSpacing = 40.f; }, nullptr,
       {"RoadValues: hurdle rows end at"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts again from the defaults, so one case's change does not carry over into the next.
    values = scenes::DefaultRoadValues();
    if (c.values) c.values(values);
    // The hook holds c by reference, which works because StartScene runs it within the same round
    // of the loop and the next round replaces it.
    beforeStart = [&](scenes::RoadScene& s) {
      // Changed values were already checked when the road was built; checking again here would
      // list their errors twice.
      if (!c.scene) return;
      c.scene(s);
      // BuildRoad checked what it built; these edits came after it.
      for (std::string& e : s.generator->CheckSceneValues()) s.errors.push_back(std::move(e));
    };
    // Something other than 0, so that a road that wrongly saved a fresh start would be noticed
    // below.
    store->SetInt(PrefKeys::ChunkId.key, 2);
    eng::LogCapture logs;
    StartScene();
    std::string all;
    for (const std::string& e : road.errors) all += e + "\n";
    for (const std::string& m : c.mentions) EXPECT_NE(all.find(m), std::string::npos) << m << " not in:\n" << all;
    EXPECT_EQ(generator().isBuilt(), c.roadRuns);
    if (!c.roadRuns) {
      EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "the road is not built"));
      EXPECT_EQ(road.chunksParent->childCount(), 0u);
      // Saving happens during frames, so one is run before the stored chunk is checked.
      Frame();
      EXPECT_EQ(Saved(PrefKeys::ChunkId), 2) << "the saved place is kept";
    }
  }
}

}  // namespace
}  // namespace world_test
