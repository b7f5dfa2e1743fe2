// A long drive: ten thousand chunk crossings, driven through the road's own triggers without
// physics moving anything, must leave the scene with exactly the objects it had after the first lap.
#include <gtest/gtest.h>

#include "platform/scene/Object.h"
#include "tests/world/RoadFixture.h"

namespace world_test {
namespace {

class RoadSoakTest : public RoadFixture {
 protected:
  void DriveThroughNextChunk() {
    CrossIntoNextChunk();
    for (int k = 0; k < values.patchesPerChunk; ++k) EnterPatch(k);
    Frame(0.25);
  }
};

TEST_F(RoadSoakTest, TenThousandCrossingsKeepTheObjectCountFlat) {
  StartScene();
  for (int i = 0; i < 8; ++i) DriveThroughNextChunk();  // two laps: every hurdle and timer has been used
  const std::size_t objects = engine->objectCount();
  const std::size_t live = eng::Object::LiveCount();

  constexpr int kCrossings = 10000;
  for (int i = 0; i < kCrossings; ++i) {
    DriveThroughNextChunk();
    if (i % 1000 == 0) {
      ASSERT_EQ(engine->objectCount(), objects) << "after " << i + 1 << " crossings";
      ASSERT_EQ(eng::Object::LiveCount(), live) << "after " << i + 1 << " crossings";
    }
  }
  EXPECT_EQ(engine->objectCount(), objects);
  EXPECT_EQ(eng::Object::LiveCount(), live);
  const int crossings = 8 + kCrossings;
  EXPECT_EQ(Saved(PrefKeys::ChunkId), crossings % 4);
  EXPECT_EQ(current()._patch_No, crossings % 4);
  EXPECT_TRUE(Near(current().transform().position(), {static_cast<float>(crossings) * values.chunkLength(), 0.f, 0.f}))
      << "the player's chunk lies where the road has got to";
  EXPECT_EQ(Saved(PrefKeys::PatchId), values.patchesPerChunk - 1);
}

}  // namespace
}  // namespace world_test
