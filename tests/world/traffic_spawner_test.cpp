// The road's traffic areas and the car's spawner: every chunk's path knows whether the car (its
// spawner, tagged "Spawn") is inside its area, the flag follows the car in and out as it goes from
// chunk to chunk, and only a path with the car in its area sends new cars off.
#include <gtest/gtest.h>

#include <string>

#include "RoadFixture.h"
#include "foundation/PrefKeys.h"
#include "platform/environment/TrafficPath.h"

namespace {

using world_test::RoadFixture;

class TrafficSpawner : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    // Past the station lesson: every chunk's traffic runs, the station's too.
    store->SetInt(PrefKeys::Gas_StationTutorial.key, 1);
    StartScene();
    Frame();
  }
  eng::TrafficPath& PathOf(int slotIndex) { return *slot(slotIndex)._vehicles_Patches.at(0).get(); }
  float ChunkStartX(int slotIndex) { return slot(slotIndex).transform().position().x; }
  // The car put down in the middle of a chunk, or anywhere along the road, for a few physics steps.
  void PutCarAt(float x) {
    car().transform().SetPosition({x, 0.5f, -values.laneOffset});
    for (int i = 0; i < 3; ++i) Frame(0.02);
  }
  std::string Flags() {
    std::string s;
    for (int i = 0; i < 4; ++i) s += PathOf(i).inArea ? '1' : '0';
    return s;
  }
};

TEST_F(TrafficSpawner, TheInAreaFlagFollowsTheCarFromChunkToChunk) {
  ASSERT_EQ(generator().currentChunkIndex, 0);
  const float L = values.chunkLength(), patch = values.patchLength;
  struct Stop {
    const char* where;
    float x;  // from the start of the first live chunk
    const char* flags;
  };
  const Stop stops[] = {
      {"the middle of the first chunk", 0.5f * L, "1000"},
      {"the middle of the second", 1.5f * L, "0100"},
      {"coming up to the third: the second's and the third's", 2.f * L - 0.5f * patch, "0110"},
      {"back in the first", 0.25f * L, "1000"},
      {"the last chunk's far end", 4.f * L - 5.f, "0001"},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.where);
    PutCarAt(ChunkStartX(0) + s.x);
    EXPECT_EQ(Flags(), s.flags);
  }
}

TEST_F(TrafficSpawner, OnlyThePathWithTheCarInItsAreaSendsNewCars) {
  PutCarAt(ChunkStartX(1) + 0.5f * values.chunkLength());
  for (int i = 0; i < 4; ++i) {
    PathOf(i).Clear();
    PathOf(i).releaseInterval = 0.f;
  }
  for (int i = 0; i < 5; ++i) Frame(0.02);
  EXPECT_GT(PathOf(1).carsOnRoad(), 0) << "the car's chunk sends its cars";
  for (int i : {0, 2, 3}) EXPECT_EQ(PathOf(i).carsOnRoad(), 0) << "chunk slot " << i << " has the spawner away";
}

}  // namespace
