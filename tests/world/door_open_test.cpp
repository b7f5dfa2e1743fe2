// The station shop's door (a DoorOpen of type HomeDoor as the station build makes it): its swings
// and their sounds, the use ignored mid-swing, the snap back to its start when it has closed, the
// collider the use ray finds, and a station copied with its chunk whose door is its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "foundation/GameFixture.h"
#include "foundation/GameManager.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "scenes/MainMenuScene.h"
#include "scenes/world/StationBuild.h"
#include "world/DoorOpen.h"

namespace {

using eng::GameObject;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kSpeed = 1.f;  // the road's shop door speed

// The door's turn about its hinge (Y), in degrees.
float Swing(const DoorOpen& door) {
  const glm::quat q = door.transform().localRotation();
  return glm::degrees(2.f * std::atan2(q.y, q.w));
}

class ShopDoor : public foundation_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    GameManager::Instance().isSoundMute = false;
    GameObject& root = engine().CreateObject("Root");
    scenes::BuildSoundManager(root, "SfxVolume");
  }
  // A station with its door, as the road builds it.
  DoorOpen& Station(GameObject& parent, glm::vec3 at) {
    GameObject& station = parent.CreateChild("GasStation");
    station.transform().SetLocalPosition(at);
    return scenes::FitShopDoor(station, kSpeed);
  }
  void Run(double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += kFrame) engine().Tick(kFrame);
  }
  static eng::AudioSource& Audio(DoorOpen& door) { return *door.gameObject().GetComponent<eng::AudioSource>(); }
};

struct SwingStep {
  const char* what;
  double after;  // seconds run before the check
  bool use;      // then the use action
  bool open, swinging;
  float minSwing, maxSwing;  // degrees, checked before the use
  bool soundStarts;          // the use starts the door's sound
};

TEST_F(ShopDoor, SwingsOpenAndShutOnUseIgnoringUsesMidSwing) {
  DoorOpen& door = Station(engine().CreateObject("Road"), {0.f, 0.f, 0.f});
  Run(DoorOpen::kSwingTime + 0.1);  // AddComponents has run
  const glm::quat start = door.transform().localRotation();
  const SwingStep steps[] = {
      {"closed at rest, used", 0.0, true, false, false, -0.01f, 0.01f, true},
      {"opening halfway, used again", 1.0, true, false, true, 40.f, 75.f, false},
      {"open: the swing ended once", 1.1, false, true, false, 70.f, 85.f, false},
      {"still open a while later (the ignored use queued nothing)", 1.0, true, true, false, 70.f, 85.f, true},
      {"closing halfway", 1.0, false, true, true, 5.f, 45.f, false},
      {"shut", 1.1, false, false, false, -0.01f, 0.01f, false},
  };
  for (const SwingStep& s : steps) {
    SCOPED_TRACE(s.what);
    Run(s.after);
    EXPECT_EQ(door.isOpen, s.open);
    EXPECT_EQ(door.playDoorAnimation, s.swinging);
    EXPECT_GE(Swing(door), s.minSwing);
    EXPECT_LE(Swing(door), s.maxSwing);
    if (!s.use) continue;
    Audio(door).Stop();
    door.PickUpItem();
    EXPECT_EQ(Audio(door).isPlaying(), s.soundStarts);
    const SoundManager& board = *SoundManager::Instance();
    if (s.soundStarts) EXPECT_EQ(Audio(door).clip, s.open ? board.doorCloseAudioClip : board.doorOpenAudioClip);
  }
  // Back exactly where it started, not a blend's remainder off it.
  const glm::quat end = door.transform().localRotation();
  EXPECT_FLOAT_EQ(end.w, start.w);
  EXPECT_FLOAT_EQ(end.y, start.y);
  EXPECT_TRUE(door.isDoorOpnedFirstTime);
}

TEST_F(ShopDoor, TheUseRayFindsTheDoorThroughItsCollider) {
  DoorOpen& door = Station(engine().CreateObject("Road"), {0.f, 0.f, 0.f});
  Run(DoorOpen::kSwingTime + 0.1);
  ASSERT_NE(door.gameObject().GetComponent<eng::Collider>(), nullptr);
  EXPECT_TRUE(door.gameObject().CompareTag("Usable"));
  eng::PhysicsWorld& physics = eng::PhysicsWorld::Of(engine());
  physics.SyncTransforms();
  // From the forecourt, at eye height, straight at the middle of the closed door.
  const glm::vec3 middle = door.transform().TransformPoint({-0.63f, 1.2f, 0.f});
  eng::RaycastHit hit;
  ASSERT_TRUE(physics.Raycast(middle + glm::vec3(0.f, 0.f, 3.f), {0.f, 0.f, -1.f}, 5.f, hit));
  EXPECT_EQ(hit.gameObject, &door.gameObject());
  // The drawn leaf's face is 2.5 cm out of the hinge line; the collider stands out of it by its skin.
  EXPECT_LE(hit.distance, 3.f - 0.025f - DoorOpen::kColliderSkin + 1e-3f);
}

TEST_F(ShopDoor, ACopiedStationsDoorOpensByItselfAtItsOwnPlace) {
  GameObject& templates = engine().CreateObject("RoadTemplates");
  templates.SetActive(false);
  DoorOpen& original = Station(templates, {45.f, 0.f, -16.f});
  GameObject& station = *original.gameObject().parent();
  const glm::vec3 offset = original.transform().localPosition();
  GameObject& road = engine().CreateObject("Chunks");
  GameObject& first = engine().Instantiate(station, &road);
  first.transform().SetPosition({445.f, 0.f, -16.f});
  GameObject& second = engine().Instantiate(station, &road);
  second.transform().SetPosition({2045.f, 0.f, -16.f});
  DoorOpen& a = *first.FindChild("ShopDoor")->GetComponent<DoorOpen>();
  DoorOpen& b = *second.FindChild("ShopDoor")->GetComponent<DoorOpen>();
  Run(DoorOpen::kSwingTime + 0.1);
  EXPECT_NEAR(glm::length(a.transform().position() - (glm::vec3(445.f, 0.f, -16.f) + offset)), 0.f, 1e-3f);
  ASSERT_NE(a.gameObject().GetComponent<eng::Collider>(), nullptr) << "the copy brings the template's collider";
  EXPECT_EQ(a.gameObject().GetComponents<eng::Collider>().size(), 1u) << "and makes no second one";

  a.PickUpItem();
  Run(DoorOpen::kSwingTime + 0.1);
  EXPECT_TRUE(a.isOpen);
  EXPECT_GT(Swing(a), 70.f) << "the used copy swung";
  EXPECT_FALSE(b.isOpen);
  EXPECT_NEAR(Swing(b), 0.f, 1e-3f) << "the other copy did not";
  EXPECT_NEAR(Swing(original), 0.f, 1e-3f) << "nor did the template";
  EXPECT_FALSE(original.playDoorAnimation);
}

}  // namespace
