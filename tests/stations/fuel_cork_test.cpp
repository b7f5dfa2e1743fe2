// The fuel-cork lid eases to its open or closed angle about its hinge, keeping its other two angles,
// and using it changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "stations/FuelCorkInteraction.h"

namespace {

// Builds a scene with a single lid for each of the two resting states, compares the swing of the
// first 0.05 s tick with the whole swing, then gives the lid 300 frames, or five seconds, to
// settle. Rotations are compared by the angle between their quaternions, so Euler triples that
// mean the same rotation count as equal.
constexpr int kScene = 1;

float AngleBetween(const glm::quat& a, const glm::quat& b) {
  // The absolute dot makes q and -q, which are one rotation, compare as equal; the clamp keeps a
  // rounded value just above 1 from turning acos into NaN.
  return glm::degrees(2.f * std::acos(std::min(1.f, std::abs(glm::dot(a, b)))));
}
glm::quat Euler(glm::vec3 deg) { return glm::quat(glm::radians(deg)); }

TEST(FuelCork, EasesToItsAngleKeepingTheOtherTwo) {
  struct Case {
    bool open;
    float hinge;  // where the lid comes to rest
  };
  for (const Case c : {Case{true, 90.f}, Case{false, -12.f}}) {
    SCOPED_TRACE(c.open ? "open" : "closed");
    auto store = eng::SettingsStore::InMemory();
    eng::Engine engine;
    engine.SetSettings(store.get());
    FuelCorkInteraction* cork = nullptr;
    eng::GameObject* lid = nullptr;
    engine.RegisterScene(kScene, "Cork", [&](eng::Engine& e) {
      eng::GameObject& filler = e.CreateObject("FuelCork");
      lid = &filler.CreateChild("Lid");
      lid->transform().SetLocalEulerAngles({10.f, 40.f, 5.f});
      cork = &filler.AddComponent<FuelCorkInteraction>();
      cork->corkObj = lid;
      cork->isOpenfuelCork = c.open;
      cork->speed = 2.f;
    });
    ASSERT_TRUE(engine.LoadScene(kScene));
    const glm::quat start = Euler({10.f, 40.f, 5.f});
    const glm::quat goal = Euler({10.f, c.hinge, 5.f});
    // Only the y angle differs, so this is the plain difference: 50 degrees from 40 to 90, 52 from
    // 40 to -12.
    const float whole = AngleBetween(start, goal);
    engine.Tick(0.05);
    const float moved = AngleBetween(start, lid->transform().localRotation());
    EXPECT_GT(moved, 0.f) << "it starts moving at once";
    EXPECT_LT(moved, whole * 0.5f) << "a frame moves it part of the way, not all of it";
    for (int i = 0; i < 300; ++i) engine.Tick(1.0 / 60.0);
    EXPECT_LT(AngleBetween(lid->transform().localRotation(), goal), 0.5f);

    cork->PickUpItem();
    EXPECT_EQ(cork->isOpenfuelCork, c.open) << "using the lid does not flip it";
  }
}

}  // namespace
