// The endless road: the start layout, recycling on every crossing, the saved place and its restore.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Prefs.h"
#include "platform/log/Log.h"
#include "platform/render/MeshRenderer.h"
#include "tests/world/RoadFixture.h"
#include "world/BarrierHandler.h"
#include "world/CarLink.h"
#include "world/Destroyable.h"
#include "world/ParentRespawnDetection.h"
#include "world/StuckCollisionForRespawn.h"

namespace world_test {
namespace {

using eng::GameObject;

glm::vec3 WorldOf(const eng::Ref<GameObject>& r) { return r->transform().position(); }

// The place a car is put back to in the given patch: the spawn position of the first respawn
// trigger that patch lists. Both lookups use at(), which throws on a short or empty list, so a
// patch without triggers ends the test instead of reading past the end.
glm::vec3 RestorePointOf(PatchObjects& chunk, int patch) {
  return WorldOf(chunk._Stuck_Collision.at(patch)->_Collision_Detection_To_Respawn.at(0)->_spawn_Position);
}

// Looks at each patch's own active flag and lists the indices in rising order, so a result can be
// compared directly with a literal list such as {0, 1}.
std::vector<int> ActivePatches(PatchObjects& chunk) {
  std::vector<int> out;
  for (int i = 0; i < chunk.patchCount(); ++i) {
    if (chunk._patches[i]->activeSelf()) out.push_back(i);
  }
  return out;
}

class RoadGeneratorTest : public RoadFixture {};

TEST_F(RoadGeneratorTest, FreshStartLaysFourChunksEndToEndAndPutsCarAndPlayerAtTheFirstPatch) {
  StartScene();
  RoadGenerator& g = generator();
  const float chunk = values.chunkLength();
  // An ASSERT, because the loop below indexes all four slots.
  ASSERT_EQ(g._chunkArray.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    GameObject& live = *g._chunkArray[i];
    EXPECT_NE(&live, road.chunkTemplates[i]) << "slot " << i << " is a copy, not the template";
    EXPECT_EQ(live.parent(), road.chunksParent);
    EXPECT_EQ(slot(i)._patch_No, i);
    EXPECT_TRUE(Near(live.transform().position(), {static_cast<float>(i) * chunk, 0.f, 0.f})) << "slot " << i;
  }
  EXPECT_EQ(g.currentChunkIndex, 0);
  EXPECT_TRUE(g.checkChunk);

  PatchObjects& first = slot(0);
  // The two spawn lists are used crosswise: the car stands at _PlayerPositionToSpawn and the
  // player at _CarPositionToSpawn. The restart tests below keep the same pairing, so changing one
  // side to match its name breaks them.
  EXPECT_TRUE(Near(car().transform().position(), WorldOf(first._PlayerPositionToSpawn[0])));
  EXPECT_TRUE(Near(car().transform().forward(), {1.f, 0.f, 0.f})) << "the car faces down the road";
  EXPECT_TRUE(Near(player().transform().position(), WorldOf(first._CarPositionToSpawn[0])));
  EXPECT_TRUE(Near(road.respawnPoint->transform().position(), RestorePointOf(first, 0)));
  EXPECT_EQ(ActivePatches(first), (std::vector<int>{0, 1}));
  EXPECT_EQ(Saved(PrefKeys::ChunkId), 0);
  EXPECT_EQ(Saved(PrefKeys::PatchId), 0);
}

TEST_F(RoadGeneratorTest, EachCrossingLaysTheOldestChunkDownOneCycleAheadAndSavesTheChunk) {
  StartScene();
  RoadGenerator& g = generator();
  const float chunk = values.chunkLength();
  // Counted after the start, so the four chunk copies are already included and any later
  // difference comes from a crossing.
  const std::size_t objects = engine->objectCount();

  struct Step {
    int savedAtCrossing;  // "ChunkId" right after the crossing
    int savedNextFrame;
    bool recycles;
  };
  // The first crossing moves the player from slot 0 to slot 1 and recycles nothing; each later one
  // shifts the array, so the player stays in slot 1. The fourth crossing stores 4 for an instant,
  // and the next frame wraps it to 0, the template the player is then on.
  const Step steps[] = {{1, 1, false}, {2, 2, true}, {3, 3, true}, {4, 0, true}, {1, 1, true}, {2, 2, true}};
  int laidDown = 0;  // chunks moved ahead so far
  for (const Step& step : steps) {
    SCOPED_TRACE("crossing to saved chunk " + std::to_string(step.savedAtCrossing));
    // Taken before the crossing, since recycling shifts the array and slot 0 then holds another
    // chunk.
    GameObject* oldest = g._chunkArray[0].get();
    CrossIntoNextChunk();
    EXPECT_EQ(Saved(PrefKeys::ChunkId), step.savedAtCrossing);
    Frame();
    EXPECT_EQ(Saved(PrefKeys::ChunkId), step.savedNextFrame);
    EXPECT_EQ(Saved(PrefKeys::PatchId), 0);
    EXPECT_EQ(g.currentChunkIndex, 1);
    if (step.recycles) {
      ++laidDown;
      EXPECT_EQ(g._chunkArray[3].get(), oldest) << "the oldest chunk itself is reused at the front";
      PatchObjects& front = slot(3);
      // A chunk laid down ahead needs its crossing trigger on and its end wall off, the reverse of
      // the state a chunk reaches after lying behind the player for a while.
      EXPECT_TRUE(front.startCollider->activeSelf());
      EXPECT_FALSE(front.endCollider->activeSelf());
      EXPECT_EQ(ActivePatches(front), (std::vector<int>{0, 1}));
      EXPECT_EQ(ActivePatches(slot(0)), (std::vector<int>{values.patchesPerChunk - 1}))
          << "behind the player only the chunk's last patch shows";
    }
    for (int i = 0; i < 4; ++i) {
      // After the sixth crossing five chunks have been laid down, so slot 0 holds number 5 of the
      // road: template 5 % 4 = 1, five chunk lengths from the origin. The player's slot 1 is
      // number 6, template 2, which agrees with the saved chunk.
      const int sequence = laidDown + i;  // position of this chunk in the endless road
      EXPECT_EQ(slot(i)._patch_No, sequence % 4) << "the road repeats templates 0, 1, 2, 3";
      EXPECT_TRUE(Near(g._chunkArray[i]->transform().position(), {static_cast<float>(sequence) * chunk, 0.f, 0.f}));
    }
    EXPECT_EQ(engine->objectCount(), objects) << "no object is created or destroyed by a crossing";
  }

  // Five seconds after it fell behind, the chunk behind swaps its crossing trigger for the end wall.
  EXPECT_TRUE(slot(0).startCollider->activeSelf());
  // Slightly more than the five seconds, so the swap does not hang on the exact frame the delay
  // runs out.
  Wait(5.2);
  EXPECT_FALSE(slot(0).startCollider->activeSelf());
  EXPECT_TRUE(slot(0).endCollider->activeSelf());
}

TEST_F(RoadGeneratorTest, DrivingBackOverAChunkEdgeAndForwardAgainDoesNotAdvanceTheRoad) {
  StartScene();
  CrossIntoNextChunk();
  CrossIntoNextChunk();
  Frame();
  RoadGenerator& g = generator();
  // Addresses are kept rather than template numbers, so any shift of the array shows up as a
  // different object in a slot.
  GameObject* before[4];
  for (int i = 0; i < 4; ++i) before[i] = g._chunkArray[i].get();

  // Back into the chunk behind and over its edge into the player's chunk again.
  TriggerOf(*slot(1).startCollider).Fire();
  // Only one frame has passed since the last crossing, so the chunk behind still has its crossing
  // trigger and not yet its end wall.
  TriggerOf(*slot(0).startCollider).Fire();
  Frame();
  EXPECT_EQ(Saved(PrefKeys::ChunkId), 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g._chunkArray[i].get(), before[i]) << "slot " << i;
}

TEST_F(RoadGeneratorTest, SavesThePatchOfThePlayersOwnChunkOnEveryLap) {
  StartScene();
  // The second lap matters because its chunks have been recycled: their patch triggers must still
  // save the right place after being laid down again.
  for (int lap = 0; lap < 2; ++lap) {
    for (int chunk = 0; chunk < 4; ++chunk) {
      SCOPED_TRACE("lap " + std::to_string(lap) + " chunk " + std::to_string(chunk));
      // The scene starts in chunk 0, so only the very first round needs no crossing. Chunk 0 of
      // the second lap is reached by the fourth crossing, whose saved 4 becomes 0 in the frame run
      // here.
      if (lap > 0 || chunk > 0) {
        CrossIntoNextChunk();
        EnterPatch(0);
        Frame();
      }
      for (int k = 1; k < values.patchesPerChunk; ++k) {
        EnterPatch(k);
        Frame();
        EXPECT_EQ(Saved(PrefKeys::ChunkId), chunk);
        EXPECT_EQ(Saved(PrefKeys::PatchId), k);
      }
      EXPECT_EQ(generator()._PatchObject.get(), &current()) << "_PatchObject is the chunk the player is in";
    }
  }
}

TEST_F(RoadGeneratorTest, RestartPutsCarAndPlayerBackAtTheSavedChunkAndPatch) {
  struct Case {
    int chunkId, patchId;
    int slot;        // where the player is put
    int firstSlot0;  // template of slot 0 after the restore: how many chunks it laid down
  };
  // A saved chunk above 0 is restored to slot 1 with one chunk behind it, just as if the player
  // had driven there. Chunk 3 therefore needs two chunks laid down first: slot 0 then holds
  // template 2 and slot 1 holds template 3. Chunk 0 stays in slot 0, with nothing behind it.
  const Case cases[] = {{0, 0, 0, 0}, {1, 2, 1, 0}, {2, 1, 1, 1}, {3, 4, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("ChunkId " + std::to_string(c.chunkId) + ", PatchId " + std::to_string(c.patchId));
    store->SetInt(PrefKeys::ChunkId.key, c.chunkId);
    store->SetInt(PrefKeys::PatchId.key, c.patchId);
    StartScene();
    PatchObjects& at = slot(c.slot);
    EXPECT_EQ(at._patch_No, c.chunkId);
    EXPECT_EQ(slot(0)._patch_No, c.firstSlot0);
    EXPECT_EQ(generator().currentChunkIndex, c.slot);
    EXPECT_TRUE(Near(car().transform().position(), WorldOf(at._PlayerPositionToSpawn[c.patchId])));
    EXPECT_TRUE(Near(player().transform().position(), WorldOf(at._CarPositionToSpawn[c.patchId])));
    EXPECT_TRUE(Near(road.respawnPoint->transform().position(), RestorePointOf(at, c.patchId)));
    EXPECT_EQ(at.currentPatchIndex, c.patchId);
    // Saving goes on during frames, so the stored place is read after one to show that the restore
    // did not replace it with the start.
    Frame();
    EXPECT_EQ(Saved(PrefKeys::ChunkId), c.chunkId) << "the restored place is saved unchanged";
    EXPECT_EQ(Saved(PrefKeys::PatchId), c.patchId);
  }
}

TEST_F(RoadGeneratorTest, ARestartAfterDrivingComesBackWhereThePlayerWas) {
  StartScene();
  CrossIntoNextChunk();
  CrossIntoNextChunk();
  EnterPatch(1);
  EnterPatch(2);
  EnterPatch(3);
  Frame();
  // Kept as a plain position, since the restart builds the road anew. It can be compared across
  // the restart because both roads have the player's chunk in slot 1 after one chunk was laid
  // down, two chunk lengths from the origin.
  const glm::vec3 expected = WorldOf(current()._PlayerPositionToSpawn[3]);

  StartScene();  // the same scene again, as the restart button does
  EXPECT_EQ(current()._patch_No, 2);
  EXPECT_EQ(current().currentPatchIndex, 3);
  EXPECT_TRUE(Near(car().transform().position(), expected));
}

TEST_F(RoadGeneratorTest, ADamagedSavedPlaceIsReportedAndTheRoadStartsAtTheBeginning) {
  struct Case {
    int chunkId, patchId;
    const char* error;  // expected in the error log, or null
  };
  // An unknown chunk falls back to chunk 0, while an unknown patch costs only the patch: {1, 99}
  // still starts in chunk 1, at patch 0. A saved 4 counts as chunk 0 without an error, and the
  // patch saved with it is dropped, so {4, 3} starts at patch 0.
  const Case cases[] = {{7, 0, "\"ChunkId\" 7"}, {-1, 0, "\"ChunkId\" -1"}, {1, 99, "\"PatchId\" 99"},
                        {4, 3, nullptr}};  // 4: saved in the instant after the fourth crossing
  for (const Case& c : cases) {
    SCOPED_TRACE("ChunkId " + std::to_string(c.chunkId) + ", PatchId " + std::to_string(c.patchId));
    store->SetInt(PrefKeys::ChunkId.key, c.chunkId);
    store->SetInt(PrefKeys::PatchId.key, c.patchId);
    // Created before StartScene, because the saved place is read and reported while the scene
    // starts, and anew for each case so that earlier errors do not count.
    eng::LogCapture logs;
    StartScene();
    if (c.error) {
      EXPECT_TRUE(logs.contains(eng::LogLevel::Error, c.error)) << logs.joined(eng::LogLevel::Error);
    } else {
      EXPECT_TRUE(logs.errorLines().empty()) << logs.joined(eng::LogLevel::Error);
    }
    PatchObjects& at = current();
    const int expectedChunk = c.chunkId == 1 ? 1 : 0;
    EXPECT_EQ(at._patch_No, expectedChunk);
    EXPECT_TRUE(Near(car().transform().position(), WorldOf(at._PlayerPositionToSpawn[0])));
    Frame();
    EXPECT_EQ(Saved(PrefKeys::ChunkId), expectedChunk);
    EXPECT_EQ(Saved(PrefKeys::PatchId), 0);
  }
}

TEST_F(RoadGeneratorTest, AChunkLaidDownAgainComesBackAsNew) {
  StartScene();
  // Wreck chunk 1 as the player drives through it: burst its crate, open its gate.
  CrossIntoNextChunk();
  // The reference stays good through the crossings below, since chunks are moved and never remade.
  PatchObjects& chunk1 = current();
  Destroyable* crate = chunk1._patches[0]->FindChild("Crate")->GetComponent<Destroyable>();
  BarrierHandler* gate = chunk1._patches[3]->GetComponentInChildren<BarrierHandler>(true);
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(gate, nullptr);
  // Ten times the crate's full 100, so one blow is enough to burst it.
  crate->Take_Damage(1000.f);
  Frame();
  Frame();
  ASSERT_TRUE(crate->once);
  // The debris is a sibling of the crate, not its child, so making the crate whole again does not
  // by itself hide it.
  GameObject* debris = crate->gameObject().parent()->FindChild("Debris_Crate");
  ASSERT_NE(debris, nullptr);
  GameObject& can = engine->CreateObject("DroppedCan", &chunk1.gameObject());
  eng::AddMesh(can, "can");
  // A Ref turns false once its object is destroyed, which the last check relies on; the plain
  // reference must not be used after that.
  eng::Ref<GameObject> dropped(can);
  EnterPatch(3);
  gate->Open();
  Wait(1.0);
  // Proves the gate has really turned away from its closed rotation, _currentRot; otherwise the
  // check for a closed gate at the end would pass without any reset.
  ASSERT_FALSE(Near(gate->transform().localEulerAngles(), gate->_currentRot, 1.f));

  // One crossing makes chunk 1 the chunk behind, the next lays it down ahead.
  CrossIntoNextChunk();
  CrossIntoNextChunk();
  ASSERT_EQ(&slot(3), &chunk1);
  EXPECT_FALSE(crate->once);
  EXPECT_TRUE(crate->gameObject().GetComponent<eng::MeshRenderer>()->enabled());
  EXPECT_FLOAT_EQ(crate->totalDamageValue, 100.f);
  EXPECT_FALSE(debris->activeSelf()) << "the last lap's debris does not travel with the chunk";
  EXPECT_FALSE(gate->isOpen);
  EXPECT_TRUE(Near(gate->transform().localEulerAngles(), gate->_currentRot, 0.01f));
  // The can is looked for only after a frame, which gives its destruction time to take effect.
  Frame();
  EXPECT_FALSE(dropped) << "what the player left in the chunk went with it";
}

}  // namespace
}  // namespace world_test
