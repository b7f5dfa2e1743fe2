// Emitters must not take memory from the heap once their pools are made: effects run in the middle
// of a drive, where no frame may allocate. This program counts every operator new (bench's
// HeapCounter), so it is a program of its own rather than part of the shared test binary.
#include <gtest/gtest.h>

#include "bench/HeapCounter.h"
#include "platform/render/Particles.h"
#include "platform/scene/Engine.h"
#include "world/BurstParticles.h"

namespace {

TEST(ParticleHeap, StreamsAndBurstsSpawnAndRecycleWithoutAllocatingAfterWarmUp) {
  eng::Engine engine;
  eng::GameObject& smokeObject = engine.CreateObject("Smoke");
  eng::ParticleEmitter& smoke = smokeObject.AddComponent<eng::ParticleEmitter>();
  smoke.capacity = 40;
  smoke.rate = 60.f;
  smoke.lifetime = 0.5f;
  smoke.emitting = true;
  eng::GameObject& burstObject = engine.CreateObject("Burst");
  burstObject.SetActive(false);
  auto& burst = burstObject.AddComponent<BurstParticles>();
  burst.burstCount = 20;
  burst.lifetime = 0.1f;
  eng::ParticleEmitter& chips = burstObject.AddComponent<eng::ParticleEmitter>();
  chips.capacity = 20;
  chips.lifetime = 0.4f;
  for (int i = 0; i < 120; ++i) engine.Tick(1.0 / 60.0);  // warm up: pools full, dead ones recycled
  burstObject.SetActive(true);
  for (int i = 0; i < 60; ++i) engine.Tick(1.0 / 60.0);

  const std::uint64_t before = bench::HeapAllocations();
  int bursts = 0, smokeSeen = 0;
  for (int i = 0; i < 600; ++i) {
    if (i % 60 == 0 && !burstObject.activeSelf()) {
      burstObject.SetActive(true);
      ++bursts;
    }
    engine.Tick(1.0 / 60.0);
    smokeSeen = std::max(smokeSeen, smoke.aliveCount());
  }
  const std::uint64_t allocations = bench::HeapAllocations() - before;
  // The counter sees this program's allocations at all (a zero above means something).
  const std::uint64_t probe = bench::HeapAllocations();
  int* volatile p = new int(1);
  delete p;
  ASSERT_GT(bench::HeapAllocations(), probe);
  EXPECT_GE(bursts, 5) << "the burst came back and burst again";
  EXPECT_GT(smokeSeen, 20) << "the stream was running";
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
