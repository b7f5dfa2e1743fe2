// What lives in a chunk of the real road: its traffic, its animals and its hitch-hiker stops, and
// the bad scene values among them that are reported once while the game goes on.
#include <algorithm>
#include <string>

#include "RoadFixture.h"
#include "gameplay/LevelManager.h"
#include "platform/environment/TrafficDriver.h"
#include "platform/environment/TrafficPath.h"
#include "platform/log/Log.h"
#include "world/ChunkAnimal.h"

namespace {

using world_test::RoadFixture;

// An animal as the chunk sees it: it records what the chunk asked of it.
class TestAnimal : public eng::Component, public ChunkAnimal {
 public:
  eng::Ref<eng::GameObject> walkPoints;
  // A count, not a flag, so a test can tell a single start (1) from a repeated one (2) and from
  // none (0).
  int startedMoving = 0;
  void SetWalkPoints(eng::GameObject& parent) override { walkPoints = &parent; }
  void StartMoving() override { ++startedMoving; }
  static void Reflect(eng::Reflector<TestAnimal>& r) { r.field("walkPoints", &TestAnimal::walkPoints); }
};

// Counts lines that contain the text, not occurrences: a line holding it twice still adds 1. The
// report-once tests compare this count with an exact number, so both a missing and a repeated
// report fail.
int Count(const std::vector<std::string>& lines, std::string_view text) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Adds to the road scene through the fixture's beforeStart hook, which runs while the scene is
// being built, before its first frame.
class ChunkContentsTest : public RoadFixture {
 protected:
  // A level manager for the lift's state, and an animal template when asked.
  void WithLevelAndAnimals(bool animals) {
    // The lambda runs inside StartScene, so WithLevelAndAnimals must be called first. It reads
    // edit when it runs, so edit may be set before or after this call, as long as that is before
    // StartScene.
    beforeStart = [this, animals](scenes::RoadScene& s) {
      level = &s.root->parent()->CreateChild("LevelManager").AddComponent<LevelManager>();
      if (animals) {
        eng::GameObject& deer = s.templates->CreateChild("TestDeer");
        deer.AddComponent<TestAnimal>();
        scenes::AddAnimalTemplate(s, deer);
      }
      // Runs last, so an edit sees the level manager and the animal template already in place.
      // Without WithLevelAndAnimals an edit has no effect.
      if (edit) edit(s);
    };
  }
  // Counts filled entries rather than taking the list's size, since an entry may hold no animal.
  int AnimalsIn(PatchObjects& chunk) {
    return static_cast<int>(std::count_if(chunk._GeneratedAnimals.begin(), chunk._GeneratedAnimals.end(),
                                          [](const eng::Ref<eng::GameObject>& a) { return a.get() != nullptr; }));
  }
  // animalsInChunk holds one number per patch, so the sum is what the whole chunk should carry: 1,
  // 0 and 2 would give 3.
  int Expected(const PatchObjects& chunk) {
    int n = 0;
    for (int c : chunk.animalsInChunk) n += c;
    return n;
  }
  // Looks a chunk up by the template it came from, because its place in the slot array need not
  // match that number. Gives null when no laid-down chunk has it; check before dereferencing
  // unless the test guarantees one.
  PatchObjects* ChunkNo(int templateNo) {
    for (int i = 0; i < RoadGenerator::kChunkCount; ++i) {
      if (slot(i)._patch_No == templateNo) return &slot(i);
    }
    return nullptr;
  }

  std::function<void(scenes::RoadScene&)> edit;
  // Null until a scene built with WithLevelAndAnimals has loaded. Each load builds a new manager
  // and points this at it, so set its state after StartScene.
  LevelManager* level = nullptr;
};

TEST_F(ChunkContentsTest, EveryChunkHasOncomingTrafficExceptTheStationBeforeItsLessonIsDone) {
  for (int done : {0, 1}) {
    SCOPED_TRACE("Gas_StationTutorial " + std::to_string(done));
    // Stored before the load, because the chunks are filled as they are laid down and a later
    // change would come too late for these checks.
    store->SetInt(PrefKeys::Gas_StationTutorial.key, done);
    StartScene();
    for (int i = 0; i < RoadGenerator::kChunkCount; ++i) {
      PatchObjects& chunk = slot(i);
      ASSERT_EQ(chunk._vehicles_Patches.size(), 1u);
      eng::TrafficPath& path = *chunk._vehicles_Patches[0].get();
      const bool station = chunk._patch_No == 0;
      ASSERT_EQ(station, chunk.Vehicle_patch_0.get() != nullptr);
      // The station with the lesson undone expects a switched-off path with 0 cars; with the
      // lesson done, or in another chunk, an active path with 2.
      const bool running = !station || done == 1;
      EXPECT_EQ(path.gameObject().activeInHierarchy(), running) << chunk.gameObject().name;
      EXPECT_EQ(path.carsOnRoad(), running ? 2 : 0) << chunk.gameObject().name << ": filled when the chunk was laid down";
    }
  }
}

TEST_F(ChunkContentsTest, ARecycledChunksTrafficIsPutBackOnItsNewStretchWithTheSameCars) {
  StartScene();
  PatchObjects& oldest = slot(0);
  eng::TrafficPath& path = *oldest._vehicles_Patches[0].get();
  // Keeps the addresses in order, so the later comparison proves the same cars are reused, not
  // merely as many of them.
  std::vector<eng::TrafficDriver*> before;
  for (const auto& c : path.cars()) before.push_back(c.get());
  const std::size_t objects = engine->objectCount();
  for (int i = 0; i < 3; ++i) CrossIntoNextChunk();  // the oldest chunk is laid down ahead
  Frame();
  EXPECT_EQ(engine->objectCount(), objects);
  ASSERT_EQ(path.cars().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(path.cars()[i].get(), before[i]);
  // Read after the crossings, so the range below belongs to the chunk's new position. Cars not on
  // the road are skipped, and one unit of slack is left at either end.
  const float chunkX = oldest.gameObject().transform().position().x;
  for (const auto& c : path.cars()) {
    if (!c->onRoad()) continue;
    const float x = c->gameObject().transform().position().x;
    EXPECT_GE(x, chunkX - 1.f);
    EXPECT_LE(x, chunkX + values.chunkLength() + 1.f) << "on the chunk's new stretch";
  }
}

TEST_F(ChunkContentsTest, AnimalsAreSpawnedOnceAtTheirWalkPointsOnlyAfterTheStationLesson) {
  WithLevelAndAnimals(true);
  for (int done : {0, 1}) {
    SCOPED_TRACE("Gas_StationTutorial " + std::to_string(done));
    store->SetInt(PrefKeys::Gas_StationTutorial.key, done);
    StartScene();
    for (int i = 0; i < RoadGenerator::kChunkCount; ++i) {
      PatchObjects& chunk = slot(i);
      // Without this, a chunk that wants no animals would pass the check below whether or not the
      // lesson mattered.
      ASSERT_GT(Expected(chunk), 0);
      EXPECT_EQ(AnimalsIn(chunk), done ? Expected(chunk) : 0) << chunk.gameObject().name;
    }
    if (!done) continue;
    PatchObjects& chunk = current();
    // The animals sit in one flat list in patch order, so k runs on across patches while n
    // restarts. With counts 1 and 2, patch 1's animals are entries 1 and 2.
    int k = 0;
    for (int p = 0; p < chunk.patchCount(); ++p) {
      for (int n = 0; n < chunk.animalsInChunk[p]; ++n, ++k) {
        eng::GameObject& animal = *chunk._GeneratedAnimals[k].get();
        EXPECT_EQ(animal.parent(), chunk._patches[p].get()) << "switched off with its patch";
        TestAnimal& brain = *animal.GetComponent<TestAnimal>();
        EXPECT_EQ(brain.walkPoints.get(), chunk.animalWalkPointsParent[p].get());
        EXPECT_EQ(brain.startedMoving, 1);
        const eng::GameObject* walk = chunk.animalWalkPointsParent[p].get();
        // Accepts a match with whichever walk point is nearest, so the test does not depend on how
        // the point is chosen.
        const bool atAPoint = std::any_of(walk->children().begin(), walk->children().end(), [&](const auto& pt) {
          return glm::length(pt->transform().position() - animal.transform().position()) < 1e-3f;
        });
        EXPECT_TRUE(atAPoint);
      }
    }
    // A chunk laid down again keeps the animals it has.
    PatchObjects& oldest = slot(0);
    const int had = AnimalsIn(oldest);
    for (int i = 0; i < 3; ++i) CrossIntoNextChunk();
    Frame();
    EXPECT_EQ(AnimalsIn(oldest), had);
    oldest.DisableAnimals();
    EXPECT_FALSE(oldest._GeneratedAnimals[0].get()->activeSelf());
    oldest.EnableAnimals();
    EXPECT_TRUE(oldest._GeneratedAnimals[0].get()->activeSelf());
  }
}

TEST_F(ChunkContentsTest, APatchWithoutWalkPointsIsReportedOnceAndItsAnimalStandsIdle) {
  edit = [](scenes::RoadScene& s) {
    for (eng::GameObject* chunk : s.chunkTemplates) {
      // The loop that follows takes child 0 until none is left, which relies on Destroy removing
      // the child from its parent at once.
      eng::GameObject& walk = *chunk->FindChild("Patch_0/AnimalWalkPoints");
      while (walk.childCount() > 0) walk.engine()->Destroy(*walk.child(0));
    }
  };
  WithLevelAndAnimals(true);
  store->SetInt(PrefKeys::Gas_StationTutorial.key, 1);
  // Created before the scene starts, so it catches reports made while the chunks are first laid
  // down.
  eng::LogCapture log;
  StartScene();
  for (int i = 0; i < RoadGenerator::kChunkCount; ++i) {
    PatchObjects& chunk = slot(i);
    ASSERT_EQ(chunk.animalsInChunk[0], 1);
    ASSERT_EQ(chunk.animalWalkPointsParent[0]->childCount(), 0u);
    eng::GameObject& animal = *chunk._GeneratedAnimals[0].get();
    // The animal still exists and fills entry 0, so the total below includes it; only its
    // StartMoving call is left out.
    EXPECT_EQ(animal.GetComponent<TestAnimal>()->startedMoving, 0) << "it stands idle";
    EXPECT_EQ(AnimalsIn(chunk), Expected(chunk)) << "the other patches' animals roam";
    EXPECT_EQ(Count(log.errorLines(), chunk.gameObject().name + "': patch 0 has no walk points"), 1);
  }
  // Crossing on lays chunks down again, which gives the report a chance to repeat. The total must
  // stay at one per chunk.
  for (int i = 0; i < 4; ++i) CrossIntoNextChunk();
  Frame();
  EXPECT_EQ(Count(log.errorLines(), "has no walk points"), RoadGenerator::kChunkCount) << "once per chunk";
}

TEST_F(ChunkContentsTest, TheStopsFollowTheLiftState) {
  // The first three fields are the lift state put into the level manager; the last two are the
  // expected visibility of the figures and the trigger.
  struct Case {
    bool started, picked;
    float miles;
    bool people, trigger;
  };
  // From the stops as the road lays them down: people hidden, trigger off.
  const Case cases[] = {
      {false, false, 0.f, false, false},  // no lift
      {true, false, 0.f, true, true},     // waiting to be picked up
      {true, false, 8.f, true, true},     // exactly 8 miles: still shown
      {true, true, 8.5f, false, true},    // riding past eight miles: open to drop
      {true, true, 3.f, false, false},    // riding, not far enough: as laid down
      {false, false, 9.f, false, false},  // a finished lift with miles left over: as laid down
  };
  WithLevelAndAnimals(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.started) + " " + std::to_string(c.picked) + " " + std::to_string(c.miles));
    // Reloads for each case, so the rows that expect no change start from freshly laid stops and
    // not from what the previous row switched on.
    StartScene();
    level->Lift_Quest_Started = c.started;
    level->picked_Candidates = c.picked;
    level->_Check_Miles_For_Dropping_Candidates = c.miles;
    // Proves the inner checks ran: with empty stop lists the loops would pass without testing
    // anything.
    int stops = 0;
    for (int i = 0; i < RoadGenerator::kChunkCount; ++i) {
      PatchObjects& chunk = slot(i);
      chunk.UpdateBusStops();
      for (const auto& ref : chunk._bus_Stop_List) {
        Bus_Candidates_List& stop = *ref.get();
        ++stops;
        EXPECT_EQ(stop.parent_Candidates->childCount(), 3u);
        EXPECT_EQ(stop.parent_Candidates->activeSelf(), c.people) << chunk.gameObject().name;
        EXPECT_EQ(stop._check_Collider->activeSelf(), c.trigger) << chunk.gameObject().name;
      }
    }
    EXPECT_EQ(stops, 3) << "a stop in every chunk but the station's";
  }
}

TEST_F(ChunkContentsTest, AStopWithFewerThanThreeFiguresIsReportedOnceAndShowsWhoIsThere) {
  edit = [](scenes::RoadScene& s) {
    // Edits template 1 before its chunk is laid down. Removing child 2 of three leaves two
    // figures.
    eng::GameObject& people = *s.chunkTemplates[1]->FindChild("Patch_2/BusStop/Candidates");
    people.engine()->Destroy(*people.child(2));
  };
  WithLevelAndAnimals(false);
  eng::LogCapture log;
  StartScene();
  level->Lift_Quest_Started = true;
  PatchObjects& chunk = *ChunkNo(1);
  // Repeated calls meet the same short stop five times, yet the log must hold one report.
  for (int i = 0; i < 5; ++i) chunk.UpdateBusStops();
  Bus_Candidates_List& stop = *chunk._bus_Stop_List.at(0).get();
  EXPECT_TRUE(stop.parent_Candidates->activeSelf());
  EXPECT_EQ(stop.parent_Candidates->childCount(), 2u);
  EXPECT_TRUE(stop._check_Collider->activeSelf());
  EXPECT_EQ(Count(log.errorLines(), "has 2 waiting figures"), 1);
}

TEST_F(ChunkContentsTest, ASavedPatchOutsideTheChunkIsReportedOnceAndTheChunkOpensAtItsFirstPatch) {
  // The saved chunk is valid and the patch is not: the chunk choice is kept and just the patch
  // falls back to 0.
  store->SetInt(PrefKeys::ChunkId.key, 1);
  store->SetInt(PrefKeys::PatchId.key, 9);
  eng::LogCapture log;
  StartScene();
  EXPECT_EQ(current()._patch_No, 1);
  EXPECT_EQ(current().currentPatchIndex, 0);
  for (int i = 0; i < 5; ++i) CrossIntoNextChunk();  // the saved chunk is laid down again on the way
  Frame();
  EXPECT_EQ(Count(log.errorLines(), "\"PatchId\" 9"), 1);
}

}  // namespace
