// The first-person character: walking on colliders, walls, steps and slopes, look, the use ray,
// health and death, weapon slots, weapons and projectiles. All on the real physics world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/character/FirstPersonController.h"
#include "platform/character/IUsable.h"
#include "platform/character/Projectile.h"
#include "platform/character/Weapon.h"
#include "platform/input/TouchControls.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"

using namespace eng;

namespace {

// 50 frames a second; distances in the tests are worked out from it, such as 0.065 m per frame at
// the walking speed of 3.25 m/s.
constexpr double kFrame = 0.02;
constexpr float kStandY = 0.9f;  // capsule centre of a 1.8 m body standing on y = 0

// Points at the running fixture's list. SetUp sets it and TearDown clears it, so UseRecorder may
// only be called between the two.
std::vector<std::string>* g_calls = nullptr;

// Records the use messages it hears, tagged with its object's name.
class UseRecorder : public Component, public IUsable {
 public:
  void PickUpItem() override { g_calls->push_back(name() + ".PickUpItem"); }
  void ActivateObject() override { g_calls->push_back(name() + ".ActivateObject"); }
};

// Makes the protected weapon-switch hook countable from a test.
class CountingPlayer : public FirstPersonController {
 public:
  int switches = 0;

 protected:
  void OnWeaponSwitched() override { ++switches; }
};

class CharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = &calls;
    GameObject& ground = engine.CreateObject("Ground");
    // A 1 m thick slab centred at -0.5 has its top at y = 0, the level kStandY is measured from.
    ground.transform().SetPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<BoxCollider>(glm::vec3(100.f, 1.f, 100.f));
  }
  void TearDown() override { g_calls = nullptr; }

  // Starts 5 cm above standing height, which is why the tests run for a moment before they expect
  // him grounded.
  CountingPlayer& MakePlayer(glm::vec3 position = {0.f, kStandY + 0.05f, 0.f}) {
    GameObject& p = engine.CreateObject("Player");
    p.transform().SetPosition(position);
    p.AddComponent<Rigidbody>().isKinematic = true;
    p.AddComponent<CapsuleCollider>(0.4f, 1.8f);
    GameObject& look = p.CreateChild("PlayerCamera");
    // The eye is 0.9 + 0.7 = 1.6 m above the ground; things meant to be looked at or shot are
    // centred at that height.
    look.transform().SetLocalPosition({0.f, 0.7f, 0.f});
    look.CreateChild("Camera").AddComponent<Camera>();
    CountingPlayer& c = p.AddComponent<CountingPlayer>();
    // Tests write moveInput and call the methods themselves; those about the touch controls switch
    // this back on.
    c.readDeviceInput = false;
    return c;
  }
  // The default rotation is the identity; glm takes w first.
  GameObject& Box(const char* name, glm::vec3 position, glm::vec3 size, glm::quat rotation = glm::quat(1.f, 0.f, 0.f, 0.f)) {
    GameObject& b = engine.CreateObject(name);
    b.transform().SetPositionAndRotation(position, rotation);
    b.AddComponent<BoxCollider>(size);
    return b;
  }
  void Run(double seconds) {
    // Rounded rather than cut off, since a quotient that falls just below a whole number would
    // lose a frame.
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
  }
  static glm::vec3 Pos(const Component& c) { return c.transform().position(); }

  // Declared before the engine and so destroyed after it: the list outlives the components that
  // write to it.
  std::vector<std::string> calls;
  Engine engine;
};

// ------------------------------------------------------------------ walking

struct WalkCase {
  const char* name;
  glm::vec2 input;
  bool sprint;
  // Scales the walking speed: 0.5 turns 3.25 m/s into 1.625.
  float hungerFactor;
  float yawDegrees;
  // In world axes, not the player's: at 90 degrees of yaw walking forward goes along +X.
  glm::vec3 expectedPerSecond;
};

class CharacterWalkTest : public CharacterTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(CharacterWalkTest, CoversTheDistanceOfItsSpeedOnFlatGround) {
  const WalkCase& wc = GetParam();
  CountingPlayer& p = MakePlayer();
  // The heading is given through the transform before the first frame, and the walk has to follow
  // it.
  p.transform().SetRotation(glm::angleAxis(glm::radians(wc.yawDegrees), glm::vec3(0.f, 1.f, 0.f)));
  p.hungerSpeedFactor = wc.hungerFactor;
  Run(0.5);  // lands
  ASSERT_TRUE(p.isGrounded);
  // Taken after the landing, so the short fall at the start is not part of the distance.
  const glm::vec3 start = Pos(p);
  EXPECT_NEAR(start.y, kStandY, 0.03f);
  p.moveInput = wc.input;
  p.sprintInput = wc.sprint;
  Run(2.0);
  const glm::vec3 moved = Pos(p) - start;
  EXPECT_NEAR(moved.x, 2.f * wc.expectedPerSecond.x, 0.05f);
  EXPECT_NEAR(moved.z, 2.f * wc.expectedPerSecond.z, 0.05f);
  EXPECT_NEAR(Pos(p).y, start.y, 0.01f);
  EXPECT_TRUE(p.isGrounded);
  p.moveInput = {0.f, 0.f};
  // `moved` was measured when the input was let go, so any coasting would show as a difference.
  Run(0.5);
  EXPECT_NEAR(glm::length(Pos(p) - start - moved), 0.f, 1e-3f);  // stops at once
}

// For the diagonal the input (1, 1) is cut to length 1, which gives 3.25 · 0.7071 = 2.298 m/s on
// each axis instead of 3.25.
INSTANTIATE_TEST_SUITE_P(
    Speeds, CharacterWalkTest,
    ::testing::Values(WalkCase{"Walk", {0.f, 1.f}, false, 1.f, 0.f, {0.f, 0.f, 3.25f}},
                      WalkCase{"Sprint", {0.f, 1.f}, true, 1.f, 0.f, {0.f, 0.f, 9.5f}},
                      WalkCase{"Hungry", {0.f, 1.f}, false, 0.5f, 0.f, {0.f, 0.f, 1.625f}},
                      WalkCase{"Backwards", {0.f, -1.f}, false, 1.f, 0.f, {0.f, 0.f, -3.25f}},
                      WalkCase{"StrafeRight", {1.f, 0.f}, false, 1.f, 0.f, {3.25f, 0.f, 0.f}},
                      WalkCase{"FacingEast", {0.f, 1.f}, false, 1.f, 90.f, {3.25f, 0.f, 0.f}},
                      WalkCase{"DiagonalIsNotFaster", {1.f, 1.f}, false, 1.f, 0.f, {2.298f, 0.f, 2.298f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, CharacterIsStoppedByAWallAndSlidesAlongIt) {
  Box("Wall", {0.f, 1.f, 3.f}, {20.f, 2.f, 1.f});  // face at z = 2.5
  CountingPlayer& p = MakePlayer();
  Run(0.5);
  p.moveInput = {0.f, 1.f};
  // Without the wall 3 s would carry him 9.75 m, well past it.
  Run(3.0);
  // The capsule's radius of 0.4 puts the centre at z = 2.1 at the closest; he may stop up to 6 cm
  // short of that but not sink in.
  EXPECT_LT(Pos(p).z, 2.5f - 0.4f + 0.001f);
  EXPECT_GT(Pos(p).z, 2.5f - 0.4f - 0.06f);
  EXPECT_NEAR(Pos(p).x, 0.f, 1e-3f);
  // Pushing into it at an angle slides along it at the speed's sideways part.
  const float x0 = Pos(p).x;
  // Of the 3.25 m/s only the part along the wall is left, 2.298 m in the second that follows.
  p.moveInput = glm::normalize(glm::vec2(1.f, 1.f));
  Run(1.0);
  EXPECT_NEAR(Pos(p).x - x0, 3.25f * 0.7071f, 0.1f);
  EXPECT_LT(Pos(p).z, 2.5f - 0.4f + 0.001f);
  EXPECT_TRUE(p.isGrounded);
}

TEST_F(CharacterTest, CharacterFallsAndLandsOnTheGround) {
  // 3.1 m above standing height, enough for him to be still falling at the first check.
  CountingPlayer& p = MakePlayer({0.f, 4.f, 0.f});
  Run(0.2);
  EXPECT_FALSE(p.isGrounded);
  EXPECT_LT(p.velocity.y, -1.f);
  Run(1.5);
  EXPECT_TRUE(p.isGrounded);
  EXPECT_NEAR(Pos(p).y, kStandY, 0.03f);
}

// ------------------------------------------------------------------ jumping

struct JumpCase {
  const char* name;
  float dropFrom;    // m above standing height the player starts (0: on the ground)
  float ceilingGap;  // m between the head and a ceiling (0: none)
  bool walking;
  bool canWalk;
  bool dynamicBody;  // the game has made the body non-kinematic, as it does while play runs
  bool accepted;     // what Jump() answers
  float minApex, maxApex;  // m the body rises above standing height after an accepted press
};

class CharacterJumpTest : public CharacterTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(CharacterJumpTest, JumpsOnceFromTheGroundAndLandsAgain) {
  const JumpCase& jc = GetParam();
  // The ceiling is 1 m thick, so its centre is half a metre above its underside, which hangs
  // `ceilingGap` over the head of a 1.8 m body.
  if (jc.ceilingGap > 0.f) Box("Ceiling", {0.f, 1.8f + jc.ceilingGap + 0.5f, 0.f}, {20.f, 1.f, 20.f});
  CountingPlayer& p = MakePlayer();
  Run(0.5);
  if (jc.dynamicBody) {
    // From here the physics step may move the body as well; the extra half second shows that it
    // does not pull him into the ground.
    p.gameObject().GetComponent<Rigidbody>()->isKinematic = false;
    Run(0.5);
    EXPECT_NEAR(Pos(p).y, kStandY, 0.03f) << "standing, he does not sink";
  }
  const float yawBefore = p.yaw;
  ASSERT_TRUE(p.isGrounded);
  if (jc.dropFrom > 0.f) {
    // Lifted only after he has stood, so that `isGrounded` has to turn false again. After 0.1 s he
    // is still well above the ground.
    p.transform().SetPosition({0.f, kStandY + jc.dropFrom, 0.f});
    Run(0.1);
    ASSERT_FALSE(p.isGrounded);
  }
  // Set right before the press, so landing and settling happen the same way in each case.
  p.canWalk = jc.canWalk;
  p.moveInput = jc.walking ? glm::vec2(0.f, 1.f) : glm::vec2(0.f);
  // In the InTheAir case he is already falling here, so a refused jump must never bring him above
  // this point.
  const glm::vec3 start = Pos(p);
  const float vyBefore = p.velocity.y;
  EXPECT_EQ(p.Jump(), jc.accepted);
  if (!jc.accepted) EXPECT_FLOAT_EQ(p.velocity.y, vyBefore) << "a refused jump changes nothing";
  float apex = start.y;
  double airborne = 0.0;
  // 150 frames are 3 s, time for the jump and the landing; stepping one frame at a time catches
  // the highest point.
  for (int i = 0; i < 150; ++i) {
    Run(kFrame);
    apex = std::max(apex, Pos(p).y);
    if (!p.isGrounded) airborne += kFrame;
    // A second press in the air is ignored.
    if (i == 10 && jc.accepted) EXPECT_FALSE(p.Jump()) << "no jumping again in the air";
  }
  if (jc.accepted) {
    EXPECT_GE(apex - kStandY, jc.minApex);
    EXPECT_LE(apex - kStandY, jc.maxApex);
  } else {
    EXPECT_LE(apex, start.y + 1e-3f) << "never rose";
  }
  EXPECT_TRUE(p.isGrounded) << "landed again";
  EXPECT_NEAR(Pos(p).y, kStandY, 0.03f);
  EXPECT_NEAR(p.yaw, yawBefore, 0.01f) << "and faces the way he did";
  if (jc.walking && jc.accepted) {
    // Walking keeps its speed through the jump.
    EXPECT_NEAR(Pos(p).z - start.z, 3.25f * 150.f * static_cast<float>(kFrame), 0.1f);
    // Shows that a good part of that distance was covered in the air.
    EXPECT_GT(airborne, 0.7);
  }
}

// The low ceiling caps the rise at its 0.4 m gap. The last two cases are refused, so their apex
// limits of 0 are not looked at.
INSTANTIATE_TEST_SUITE_P(
    Jumps, CharacterJumpTest,
    ::testing::Values(JumpCase{"FromTheGround", 0.f, 0.f, false, true, false, true, 0.9f, 1.02f},
                      JumpCase{"WhileWalking", 0.f, 0.f, true, true, false, true, 0.9f, 1.02f},
                      JumpCase{"WithAMovingBody", 0.f, 0.f, true, true, true, true, 0.9f, 1.02f},
                      JumpCase{"UnderALowCeiling", 0.f, 0.4f, false, true, false, true, 0.3f, 0.4f},
                      JumpCase{"InTheAir", 2.f, 0.f, false, true, false, false, 0.f, 0.f},
                      JumpCase{"WhileWalkingIsOff", 0.f, 0.f, false, false, false, false, 0.f, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

struct JumpOntoCase {
  const char* name;
  float boxHeight;  // m, a box 1.2 m ahead of the player's front
  bool landsOnTop;
};

class CharacterJumpOntoTest : public CharacterTest, public ::testing::WithParamInterface<JumpOntoCase> {};

// A running jump at a box: one lower than the jump is climbed, one higher (a car's body, 1.05 m) is
// not, however the body meets its top edge: the feet only step up while on the ground, and an edge
// touched beside the body on the way down is slid off, not stood on.
TEST_P(CharacterJumpOntoTest, AJumpReachesNoHigherThanItsHeight) {
  const JumpOntoCase& jc = GetParam();
  // The z of the box's near face: the body's radius plus the 1.2 m gap. The box is 10 m long, so
  // its centre lies 5 m further on.
  const float front = 0.4f + 1.2f;
  Box("Box", {0.f, jc.boxHeight * 0.5f, front + 5.f}, {4.f, jc.boxHeight, 10.f});
  CountingPlayer& p = MakePlayer();
  Run(0.5);
  ASSERT_TRUE(p.isGrounded);
  p.moveInput = {0.f, 1.f};
  // A short run-up of 0.325 m, which leaves about 0.9 m between body and box at take-off.
  Run(0.1);
  ASSERT_TRUE(p.Jump());
  // At most 4.9 m of travel, enough to come down on the box but not to run off its far end.
  Run(1.5);
  p.moveInput = {0.f, 0.f};
  Run(0.5);
  EXPECT_TRUE(p.isGrounded);
  if (jc.landsOnTop) {
    EXPECT_NEAR(Pos(p).y, kStandY + jc.boxHeight, 0.03f) << "stands on the box";
    EXPECT_GT(Pos(p).z, front);
  } else {
    EXPECT_NEAR(Pos(p).y, kStandY, 0.03f) << "still on the ground";
    EXPECT_LT(Pos(p).z, front - 0.4f + 0.05f) << "stopped at the box's face";
  }
}

// The jump rises between 0.9 and 1.02 m, so the two heights lie just below and just above what it
// can reach.
INSTANTIATE_TEST_SUITE_P(Boxes, CharacterJumpOntoTest,
                         ::testing::Values(JumpOntoCase{"LowerThanTheJump", 0.8f, true},
                                           JumpOntoCase{"CarBodyHigh", 1.05f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, CharacterJumpsWithTheJumpControl) {
  TouchControls& controls = engine.system<TouchControls>();
  CountingPlayer& p = MakePlayer();
  p.readDeviceInput = true;
  Run(0.5);
  // Pressed for a single frame: a tap has to be enough for a full jump.
  controls.Press(controls::kJump, InputSource::Touch);
  Run(kFrame);
  controls.Release(controls::kJump, InputSource::Touch);
  Run(0.2);
  EXPECT_FALSE(p.isGrounded);
  EXPECT_GT(Pos(p).y, kStandY + 0.5f);
}

struct ObstacleCase {
  const char* name;
  float rise;       // m: step height, or slope angle in degrees when slope is set
  bool slope;
  bool climbs;
};

class CharacterObstacleTest : public CharacterTest, public ::testing::WithParamInterface<ObstacleCase> {};

// Checks where the player is after walking straight at the obstacle: past z = 5 and raised, or
// still at its foot.
TEST_P(CharacterObstacleTest, ClimbsLowStepsAndGentleSlopesOnly) {
  const ObstacleCase& oc = GetParam();
  float topAt5m = 0.f;  // height of the obstacle's surface 5 m along it
  if (oc.slope) {
    // A long ramp rising along +Z from z = 2.
    const float a = glm::radians(oc.rise);
    const float length = 12.f;
    // Half the ramp's length along the incline, lowered by half its thickness, so the upper face
    // starts at ground level just short of z = 2 and leaves no edge to step over.
    const glm::vec3 centre(0.f, std::sin(a) * length * 0.5f - 0.25f * std::cos(a), 2.f + std::cos(a) * length * 0.5f);
    // A negative angle about X lifts the +Z end, so he walks uphill.
    Box("Ramp", centre, {6.f, 0.5f, length}, glm::angleAxis(-a, glm::vec3(1.f, 0.f, 0.f)));
    // At z = 5 he is 3 m into the ramp: tan 25° · 3 = 1.4 m up for the gentle slope.
    topAt5m = std::tan(a) * 3.f;
  } else {
    Box("Step", {0.f, oc.rise * 0.5f, 6.f}, {6.f, oc.rise, 8.f});  // from z = 2 to 10
    topAt5m = oc.rise;
  }
  CountingPlayer& p = MakePlayer();
  Run(0.5);
  p.moveInput = {0.f, 1.f};
  // 2.5 s would take him 8.1 m on flat ground: beyond z = 5, but not off the step's far end at z =
  // 10.
  Run(2.5);
  if (oc.climbs) {
    EXPECT_GT(Pos(p).z, 5.f);
    // Half the surface height is enough as proof of climbing and leaves room for where exactly he
    // stands.
    EXPECT_GT(Pos(p).y, kStandY + 0.5f * topAt5m);
  } else {
    EXPECT_LT(Pos(p).z, 2.1f);
    // He may creep up the foot of the steep ramp a little, but must not gain real height.
    EXPECT_LT(Pos(p).y, kStandY + 0.35f);
  }
}

// The cases enclose the limits: the step limit lies between 0.2 and 0.6 m, the slope limit between
// 25 and 60 degrees.
INSTANTIATE_TEST_SUITE_P(Ground, CharacterObstacleTest,
                         ::testing::Values(ObstacleCase{"LowStep", 0.2f, false, true},
                                           ObstacleCase{"HighStep", 0.6f, false, false},
                                           ObstacleCase{"GentleSlope", 25.f, true, true},
                                           ObstacleCase{"SteepSlope", 60.f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, CharacterWalksDownASlopeWithoutLeavingIt) {
  const float a = glm::radians(20.f);
  // Ramp falling along +Z from a 2 m high platform.
  Box("Platform", {0.f, 1.f, -3.f}, {6.f, 2.f, 6.f});
  // Chosen so that the ramp drops exactly the platform's 2 m: 2 / sin 20° = 5.85 m along the
  // slope, about 5.5 m over the ground.
  const float length = 2.f / std::sin(a);
  const glm::vec3 centre(0.f, 1.f - 0.25f * std::cos(a), std::cos(a) * length * 0.5f);
  // A positive angle about X lowers the +Z end.
  Box("Ramp", centre, {6.f, 0.5f, length}, glm::angleAxis(a, glm::vec3(1.f, 0.f, 0.f)));
  CountingPlayer& p = MakePlayer({0.f, 2.f + kStandY + 0.05f, -2.f});
  Run(0.5);
  ASSERT_TRUE(p.isGrounded);
  p.moveInput = {0.f, 1.f};
  bool leftTheGround = false;
  // Checked every frame, because a short hop off the slope would not show in the final position. 3
  // s from z = -2 reach the flat ground beyond the ramp.
  for (int i = 0; i < 150; ++i) {
    engine.Tick(kFrame);
    // The platform's edge and the ramp's foot are left out; only the stretch between them has to
    // keep contact.
    if (Pos(p).z > 0.5f && Pos(p).z < 5.f && !p.isGrounded) leftTheGround = true;
  }
  EXPECT_FALSE(leftTheGround);
  EXPECT_GT(Pos(p).z, 6.f);  // down at the bottom
  EXPECT_NEAR(Pos(p).y, kStandY, 0.03f);
}

// ------------------------------------------------------------------ look

TEST_F(CharacterTest, CharacterLooksWithYawOnTheBodyAndClampedPitchOnTheCamera) {
  CountingPlayer& p = MakePlayer();
  Run(0.1);
  // Look input is in degrees and takes effect with the next frame. A yaw of 90 turns forward from
  // +Z to +X.
  p.AddLook({90.f, 0.f});
  Run(kFrame);
  EXPECT_NEAR(p.yaw, 90.f, 1e-3f);
  EXPECT_NEAR(p.transform().forward().x, 1.f, 1e-4f);
  p.AddLook({0.f, 30.f});
  Run(kFrame);
  const Transform& cam = p.cameraObject->transform();
  EXPECT_NEAR(p.pitch, 30.f, 1e-3f);
  // Positive pitch looks up: sin 30° = 0.5 upwards.
  EXPECT_NEAR(cam.forward().y, std::sin(glm::radians(30.f)), 1e-4f);
  EXPECT_NEAR(p.transform().up().y, 1.f, 1e-5f);  // the body stays upright
  // Far beyond both limits, here and below, so the result is the limit itself and not the sum.
  p.AddLook({0.f, 200.f});
  Run(kFrame);
  EXPECT_NEAR(p.pitch, p.maximumPitch, 1e-3f);
  p.AddLook({0.f, -500.f});
  Run(kFrame);
  EXPECT_NEAR(p.pitch, p.minimumPitch, 1e-3f);

  // With looking off the input is dropped: yaw stays at the earlier 90 and pitch at its minimum.
  p.canLook = false;
  p.AddLook({45.f, 10.f});
  Run(kFrame);
  EXPECT_NEAR(p.yaw, 90.f, 1e-3f);
  EXPECT_NEAR(p.pitch, p.minimumPitch, 1e-3f);
}

TEST_F(CharacterTest, CharacterReadsTheJoystickLookAndUseControls) {
  TouchControls& controls = engine.system<TouchControls>();
  CountingPlayer& p = MakePlayer();
  p.readDeviceInput = true;
  // Centred at eye height with its near face 2.5 m away, within the use ray's reach.
  GameObject& crate = Box("Crate", {0.f, 1.6f, 3.f}, {1.f, 1.f, 1.f});
  crate.tag = "Usable";
  crate.AddComponent<UseRecorder>();
  Run(0.5);
  const glm::vec3 start = Pos(p);
  controls.SetJoystick(InputSource::Gamepad, {0.f, 1.f});
  Run(0.2);
  controls.SetJoystick(InputSource::Gamepad, {0.f, 0.f});
  Run(kFrame);
  // 0.2 s at 3.25 m/s is 0.65 m; the tolerance is about one frame of walking.
  EXPECT_NEAR(Pos(p).z - start.z, 3.25f * 0.2f, 0.07f);
  // One press gives one pair of calls, the pick-up before the activation, however many frames
  // follow.
  controls.Press(controls::kUse, InputSource::Keyboard);
  Run(kFrame);
  controls.Release(controls::kUse, InputSource::Keyboard);
  Run(kFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"Crate.PickUpItem", "Crate.ActivateObject"}));
  controls.AddLook({-90.f, 0.f});
  Run(kFrame);
  EXPECT_NEAR(p.yaw, -90.f, 1e-3f);
}

// ------------------------------------------------------------------ use ray

TEST_F(CharacterTest, CharacterUseRayFindsUsableThingsWithinReachOnly) {
  CountingPlayer& p = MakePlayer();
  GameObject& shelf = engine.CreateObject("Shelf");
  // The shelf has no collider, so the ray cannot hit it; it hears the messages only as the parent
  // of the can.
  shelf.AddComponent<UseRecorder>();
  GameObject& can = engine.CreateObject("Can", &shelf);
  can.transform().SetPosition({0.f, 1.6f, 3.f});
  can.AddComponent<BoxCollider>(glm::vec3(1.f));
  can.AddComponent<UseRecorder>();
  can.tag = "Usable";
  Run(0.5);
  EXPECT_EQ(p.useTarget.get(), &can);
  EXPECT_TRUE(p.useTargetUsable);
  // From the eye at z = 0 to the near face of a 1 m box centred at z = 3.
  EXPECT_NEAR(p.useHitDistance, 2.5f, 0.01f);
  EXPECT_TRUE(p.UseTargetChanged());
  EXPECT_FALSE(p.UseTargetChanged());  // reported once

  EXPECT_TRUE(p.Use());
  // Each message goes to the object hit and then to its parent, and the first message is finished
  // before the second begins.
  EXPECT_EQ(calls, (std::vector<std::string>{"Can.PickUpItem", "Shelf.PickUpItem", "Can.ActivateObject",
                                             "Shelf.ActivateObject"}));

  // Without the tag the can is still the target but no longer usable. That alone counts as a
  // change, and Use() then sends nothing.
  can.tag = "Untagged";
  Run(kFrame);
  EXPECT_EQ(p.useTarget.get(), &can);
  EXPECT_FALSE(p.useTargetUsable);
  EXPECT_TRUE(p.UseTargetChanged());
  calls.clear();
  EXPECT_FALSE(p.Use());
  EXPECT_TRUE(calls.empty());

  can.tag = "Usable";
  // The near face is now 5.5 m away, so target and usable flag are both cleared.
  can.transform().SetPosition({0.f, 1.6f, 6.f});  // beyond the 4 m reach
  Run(2 * kFrame);
  EXPECT_FALSE(p.useTarget);
  EXPECT_FALSE(p.useTargetUsable);
  EXPECT_TRUE(p.UseTargetChanged());
  EXPECT_FALSE(p.Use());

  // The longer reach finds the same can again at its 5.5 m.
  p.reachDistance = 10.f;
  Run(kFrame);
  EXPECT_EQ(p.useTarget.get(), &can);
  EXPECT_NEAR(p.useHitDistance, 5.5f, 0.01f);
}

TEST_F(CharacterTest, CharacterUseRayHonoursItsLayerMaskAndBadReach) {
  CountingPlayer& p = MakePlayer();
  GameObject& glass = Box("Glass", {0.f, 1.6f, 2.f}, {2.f, 2.f, 0.2f});
  // The untagged pane stands in front of the can and takes the ray until its layer is masked out.
  glass.layer = 7;
  GameObject& can = Box("Can", {0.f, 1.6f, 3.f}, {1.f, 1.f, 1.f});
  can.tag = "Usable";
  Run(0.5);
  EXPECT_EQ(p.useTarget.get(), &glass);
  // All bits set except that of layer 7.
  p.useLayerMask = ~(1 << 7);
  Run(kFrame);
  EXPECT_EQ(p.useTarget.get(), &can);

  LogCapture log;
  // A negative reach finds nothing and clears the earlier target.
  p.reachDistance = -1.f;
  Run(3 * kFrame);
  EXPECT_FALSE(p.useTarget);
  EXPECT_EQ(log.errorLines().size(), 1u);  // said once, not every frame
  EXPECT_TRUE(log.contains(LogLevel::Error, "reachDistance"));
}

// ------------------------------------------------------------------ health

TEST_F(CharacterTest, CharacterDiesOnceWhenHitPointsFallBelowOne) {
  CountingPlayer& p = MakePlayer();
  int deaths = 0;
  p.onDeath.AddListener([&] { ++deaths; });
  Run(0.5);
  p.TakeDamage(60.f);
  // 100 - 60 - 39.5 leaves 0.5, above zero but below the limit of 1 at which he dies.
  p.TakeDamage(39.5f);
  EXPECT_FLOAT_EQ(p.hitPoints, 0.5f);
  EXPECT_TRUE(p.isDead);
  EXPECT_EQ(deaths, 1);
  p.TakeDamage(10.f);
  Run(0.5);
  EXPECT_EQ(deaths, 1);
  // A dead player does not walk.
  const glm::vec3 at = Pos(p);
  p.moveInput = {0.f, 1.f};
  // The input stays set after this, so the walk below resumes without a new command once he is
  // alive again.
  Run(0.5);
  EXPECT_NEAR(glm::length(Pos(p) - at), 0.f, 1e-4f);

  // Restored by the game: alive and walking again, and a new death is reported again.
  p.hitPoints = 100.f;
  // The update notices the restored points and revives him; half a second of walking is about 1.6
  // m.
  Run(0.5);
  EXPECT_FALSE(p.isDead);
  EXPECT_GT(Pos(p).z, at.z + 1.f);
  // No TakeDamage call is involved, so it is the next frame that has to notice and report the
  // death.
  p.hitPoints = 0.f;  // written directly, as the car's crashes do
  Run(kFrame);
  EXPECT_EQ(deaths, 2);
}

TEST_F(CharacterTest, CharacterRejectsBadDamageAndHealsOnlyToFull) {
  CountingPlayer& p = MakePlayer();
  LogCapture log;
  // Negative and NaN damage are each refused with an error; otherwise one would heal him and the
  // other would spoil the hit points.
  p.TakeDamage(-5.f);
  p.TakeDamage(std::nanf(""));
  EXPECT_FLOAT_EQ(p.hitPoints, 100.f);
  EXPECT_EQ(log.errorLines().size(), 2u);
  p.TakeDamage(30.f);
  p.HealPlayer(5.f);
  EXPECT_FLOAT_EQ(p.hitPoints, 75.f);
  // 75 + 50 stops at the maximum of 100.
  p.HealPlayer(50.f);
  EXPECT_FLOAT_EQ(p.hitPoints, 100.f);
  p.hitPoints = 120.f;  // above the maximum by the game's choice: healing does not take it away
  p.HealPlayer(5.f);
  EXPECT_FLOAT_EQ(p.hitPoints, 120.f);
}

// ------------------------------------------------------------------ weapons

class CharacterWeaponTest : public CharacterTest {
 protected:
  // Slots: 0 empty hands (no object), 1 knife (owned), 2 rifle (not owned), 3 blowgun (owned, darts).
  void Arm(CountingPlayer& p) {
    GameObject& weapons = engine.CreateObject("fpsWeapons");
    // An empty entry keeps the index in this list equal to the slot number.
    p.weaponOrder.emplace_back();
    knife = &AddWeapon(weapons, "Knife", true, 2.f);
    rifle = &AddWeapon(weapons, "Rifle", false, 200.f);
    blowgun = &AddWeapon(weapons, "Blowgun", true, 0.f);
    // This order fixes the slot numbers 1, 2 and 3 that the tests select by.
    for (Weapon* w : {knife, rifle, blowgun}) p.weaponOrder.emplace_back(&w->gameObject());

    dart = std::make_unique<GameObject>("Dart");  // a template, outside the scene
    // Without gravity the dart flies straight along the line of sight, so a target at eye height
    // is hit at any distance.
    dart->AddComponent<Projectile>().gravityScale = 0.f;
    blowgun->projectileTemplate = dart.get();
    blowgun->projectileSpeed = 30.f;
  }
  // Every weapon starts with three rounds, 25 damage and half a second between shots; only
  // ownership and range differ.
  Weapon& AddWeapon(GameObject& parent, const char* name, bool owned, float range) {
    GameObject& go = engine.CreateObject(name, &parent);
    Weapon& w = go.AddComponent<Weapon>();
    w.haveWeapon = owned;
    w.ammo = 3;
    w.range = range;
    w.damage = 25.f;
    w.fireInterval = 0.5f;
    return w;
  }
  Weapon* knife = nullptr;
  Weapon* rifle = nullptr;
  Weapon* blowgun = nullptr;
  // Held by the fixture because the blowgun is only given its address and needs the template
  // whenever it fires.
  std::unique_ptr<GameObject> dart;
};

TEST_F(CharacterWeaponTest, CharacterSelectsOnlyOwnedSlotsAndShowsTheSelectedOne) {
  CountingPlayer& p = MakePlayer();
  Arm(p);
  Run(kFrame);
  EXPECT_FALSE(knife->gameObject().activeSelf());  // empty hands at start
  EXPECT_TRUE(p.SelectWeapon(1));
  EXPECT_EQ(p.currentWeapon, 1);
  EXPECT_TRUE(knife->gameObject().activeSelf());
  EXPECT_FALSE(blowgun->gameObject().activeSelf());
  EXPECT_FALSE(p.SelectWeapon(2));  // not bought
  EXPECT_EQ(p.currentWeapon, 1);
  EXPECT_FALSE(rifle->gameObject().activeSelf());
  LogCapture log;
  // Slots outside the list are refused with an error for each call, and the knife stays selected.
  EXPECT_FALSE(p.SelectWeapon(7));
  EXPECT_FALSE(p.SelectWeapon(-1));
  EXPECT_EQ(log.errorLines().size(), 2u);
  EXPECT_TRUE(p.SelectWeapon(0));
  EXPECT_FALSE(knife->gameObject().activeSelf());
  // Only the changes to 1 and back to 0 count; the refused calls and the empty hands at the start
  // do not.
  EXPECT_EQ(p.switches, 2);
}

TEST_F(CharacterWeaponTest, CharacterRayWeaponHitsWithinRangeAtItsRateUntilEmpty) {
  CountingPlayer& p = MakePlayer();
  Arm(p);
  // The near face is 1 m away, inside the knife's 2 m.
  GameObject& deer = Box("Deer", {0.f, 1.6f, 1.5f}, {1.f, 1.f, 1.f});
  std::vector<WeaponHit> hits;
  p.onWeaponHit = [&](const WeaponHit& h) { hits.push_back(h); };
  Run(0.5);
  EXPECT_FALSE(p.Fire());  // empty hands
  ASSERT_TRUE(p.SelectWeapon(1));
  EXPECT_TRUE(p.Fire());
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object, &deer);
  EXPECT_FLOAT_EQ(hits[0].damage, 25.f);
  EXPECT_FALSE(hits[0].byProjectile);
  EXPECT_NEAR(hits[0].point.z, 1.f, 0.01f);
  EXPECT_FALSE(p.Fire());  // within the fire interval
  // As long as the fire interval, so the next shot is allowed again.
  Run(0.5);
  deer.transform().SetPosition({0.f, 1.6f, 4.f});  // out of the knife's 2 m
  Run(kFrame);
  // A miss is still a shot: it returns true and spends a round but reports no hit.
  EXPECT_TRUE(p.Fire());
  EXPECT_EQ(hits.size(), 1u);
  Run(0.5);
  EXPECT_TRUE(p.Fire());
  Run(0.5);
  // The interval has passed, so it is the empty magazine that refuses.
  EXPECT_FALSE(p.Fire());  // three rounds spent
  EXPECT_EQ(knife->ammo, 0);
}

TEST_F(CharacterWeaponTest, CharacterProjectileWeaponHitsOnceAndIsGone) {
  CountingPlayer& p = MakePlayer();
  Arm(p);
  GameObject& deer = Box("Deer", {0.f, 1.6f, 9.f}, {2.f, 2.f, 1.f});
  std::vector<WeaponHit> hits;
  p.onWeaponHit = [&](const WeaponHit& h) { hits.push_back(h); };
  Run(0.5);
  ASSERT_TRUE(p.SelectWeapon(3));
  // Counted before the shot, to see the dart appear as one new object and disappear again after
  // its hit.
  const std::size_t before = engine.objectCount();
  ASSERT_TRUE(p.Fire());
  Run(kFrame);
  EXPECT_EQ(engine.objectCount(), before + 1);
  EXPECT_TRUE(hits.empty());  // in flight: 30 m/s over 8 m
  // 8.5 m at 30 m/s take about 0.28 s, so the dart has arrived by now.
  Run(0.4);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object, &deer);
  EXPECT_TRUE(hits[0].byProjectile);
  EXPECT_FLOAT_EQ(hits[0].damage, 25.f);
  EXPECT_NEAR(hits[0].point.z, 8.5f, 0.01f);
  EXPECT_EQ(engine.objectCount(), before);
  // A further second shows that the dart does not report the same deer again.
  Run(1.0);
  EXPECT_EQ(hits.size(), 1u);
}

TEST_F(CharacterTest, CharacterProjectileFollowsABallisticPathAndSkipsItsOwner) {
  GameObject& shooter = Box("Shooter", {0.f, 1.f, 0.f}, {1.f, 1.f, 1.f});
  GameObject& arrow = engine.CreateObject("Arrow");
  arrow.transform().SetPosition({0.f, 1.f, 0.f});  // inside the shooter's box
  Projectile& proj = arrow.AddComponent<Projectile>();
  proj.velocity = {0.f, 0.f, 20.f};
  // The flight starts inside this box; unless the owner is skipped, the arrow would hit it at
  // once.
  proj.owner = &shooter;
  int hitCount = 0;
  RaycastHit last;
  proj.onHit = [&](Projectile&, const RaycastHit& h) {
    ++hitCount;
    last = h;
  };
  // Kept after the hit so that its flag and resting place can still be read.
  proj.destroyOnHit = false;
  Run(1.0);
  // Dropped 1 m under 9.81 m/s²: lands after 0.45 s, 9.0 m out.
  EXPECT_EQ(hitCount, 1);
  EXPECT_TRUE(proj.hasHit);
  ASSERT_NE(last.gameObject, nullptr);
  EXPECT_EQ(last.gameObject->name, "Ground");
  // 20 · 0.45 = 9.03 m. The tolerance is smaller than the 0.4 m flown in a frame, so the hit must
  // be found within the step and not at its end.
  EXPECT_NEAR(last.point.z, 20.f * std::sqrt(2.f / 9.81f), 0.25f);
  EXPECT_NEAR(arrow.transform().position().y, 0.f, 0.01f);
}

TEST_F(CharacterTest, CharacterFieldsAreRegisteredUnderTheirNames) {
  const TypeInfo& t = TypeInfo::Of<FirstPersonController>();
  // Looked up by text, so renaming a registered field fails here even though the code still
  // compiles.
  for (const char* name : {"walkSpeed", "sprintSpeed", "hitPoints", "reachDistance", "hungerPoints", "maxHungerPoints",
                           "hungerInterval", "usePlayerHunger", "currentWeapon", "useTargetUsable", "moveInput"}) {
    EXPECT_NE(t.field(name), nullptr) << name;
  }
  EXPECT_NE(t.op("SelectWeapon"), nullptr);
  EXPECT_NE(TypeInfo::Of<Projectile>().field("velocity"), nullptr);
  EXPECT_NE(TypeInfo::Of<Weapon>().field("haveWeapon"), nullptr);
}

}  // namespace
