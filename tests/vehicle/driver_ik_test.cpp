// The driver's hands and feet stay on the wheel grips and pedals: through the car's moves, through
// anything moving inside the car, and after the driver was hidden for the cockpit view.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Engine.h"
#include "vehicle/DriverIk.h"

namespace {

using eng::GameObject;

glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 1.f, 0.f)); }

// A car with a wheel (two grips), pedals and a driver seat with four limbs, laid out like the game's.
class DriverIkTest : public ::testing::Test {
 public:  // the cases below reach in through a plain reference
  void SetUp() override {
    car = &engine.CreateObject("Car");
    GameObject& seat = Child(*car, "Driver", {0.35f, -0.1f, 0.1f});
    wheel = &Child(*car, "SteeringWheel", {0.35f, 0.25f, 0.6f});
    GameObject& pedals = Child(*car, "Pedals", {0.35f, -0.35f, 1.f});
    ik = &seat.AddComponent<DriverIk>();
    ik->ikPoints.rightHand = &Child(*wheel, "GripR", {0.18f, 0.f, 0.f});
    ik->ikPoints.leftHand = &Child(*wheel, "GripL", {-0.18f, 0.f, 0.f});
    ik->ikPoints.rightFoot = &Child(pedals, "Gas", {0.1f, 0.f, 0.f});
    ik->ikPoints.leftFoot = &Child(pedals, "Brake", {-0.1f, 0.f, 0.f});
    ik->limbs.rightHand = &Child(seat, "RightHand");
    ik->limbs.leftHand = &Child(seat, "LeftHand");
    ik->limbs.rightFoot = &Child(seat, "RightFoot");
    ik->limbs.leftFoot = &Child(seat, "LeftFoot");
    Frame();
  }
  static GameObject& Child(GameObject& parent, const char* name, glm::vec3 at = {}) {
    GameObject& go = parent.CreateChild(name);
    go.transform().SetLocalPosition(at);
    return go;
  }
  void Frame() { engine.Tick(1.0 / 60.0); }
  GameObject& seat() const { return ik->gameObject(); }

  // Every limb on its target, in place and in heading.
  void ExpectPinned() const {
    const std::pair<const eng::Ref<GameObject>*, const eng::Ref<GameObject>*> pairs[] = {
        {&ik->limbs.rightHand, &ik->ikPoints.rightHand},
        {&ik->limbs.leftHand, &ik->ikPoints.leftHand},
        {&ik->limbs.rightFoot, &ik->ikPoints.rightFoot},
        {&ik->limbs.leftFoot, &ik->ikPoints.leftFoot}};
    for (const auto& [limb, target] : pairs) {
      const eng::Transform& l = (*limb)->transform();
      const eng::Transform& t = (*target)->transform();
      SCOPED_TRACE((*limb)->name);
      EXPECT_NEAR(glm::distance(l.position(), t.position()), 0.f, 1e-4f);
      EXPECT_NEAR(glm::distance(l.forward(), t.forward()), 0.f, 1e-4f);
    }
  }

  eng::Engine engine;
  GameObject* car = nullptr;
  GameObject* wheel = nullptr;
  DriverIk* ik = nullptr;
};

TEST_F(DriverIkTest, LimbsFollowTheirTargetsWhateverMoves) {
  ExpectPinned();
  struct Case {
    const char* what;
    void (*change)(DriverIkTest& f);
  };
  const Case cases[] = {
      {"the car drives and turns",
       [](DriverIkTest& f) { f.car->transform().SetPositionAndRotation({40.f, 1.f, -3.f}, Yaw(35.f)); }},
      {"the wheel turns inside the car", [](DriverIkTest& f) { f.wheel->transform().Rotate({0.f, 0.f, 30.f}); }},
      {"a grip moves on the wheel",
       [](DriverIkTest& f) { f.ik->ikPoints.leftHand->transform().SetLocalPosition({-0.25f, 0.05f, 0.f}); }},
      {"the seat slides", [](DriverIkTest& f) { f.seat().transform().SetLocalPosition({0.35f, -0.1f, 0.3f}); }},
      {"a hand is moved off the wheel",
       [](DriverIkTest& f) { f.ik->limbs.rightHand->transform().SetPosition({0.f, 5.f, 0.f}); }},
      {"a pedal is hung on the wheel",
       [](DriverIkTest& f) { f.ik->ikPoints.rightFoot->SetParent(f.wheel, false); }},
      {"a foot is given another target",
       [](DriverIkTest& f) { f.ik->ikPoints.leftFoot = f.ik->ikPoints.leftHand; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*this);
    Frame();
    ExpectPinned();
    Frame();  // and it stays so on a frame where nothing moves
    ExpectPinned();
  }
}

TEST_F(DriverIkTest, AfterTheCockpitViewTheLimbsAreBackOnTheirTargets) {
  // The cockpit view hides the driver; meanwhile the car drives on and the wheel turns.
  seat().SetActive(false);
  for (int i = 0; i < 5; ++i) {
    car->transform().SetPositionAndRotation({i * 2.f, 0.f, 0.f}, Yaw(i * 10.f));
    wheel->transform().Rotate({0.f, 0.f, 12.f});
    Frame();
  }
  ik->limbs.leftHand->transform().SetLocalPosition({1.f, 1.f, 1.f});  // posed off the wheel while hidden
  seat().SetActive(true);
  Frame();
  ExpectPinned();
}

}  // namespace
