// Hunger in the real gameplay scene: the real-time fall, the speed bands, the switch, and the warning
// in the driving pop-up and on foot.
#include <gtest/gtest.h>

#include "gameplay/GameplayFixture.h"
#include "platform/ui/Text.h"
#include "survival/HungerManage.h"
#include "vehicle/CarController.h"

namespace {

using gameplay_test::Gameplay;

// The tests set the player's hunger points and interval directly, then either let frames run or
// call the warning step by hand. Interval tests go through UseInterval first, so that their
// counting starts right at a drop.
class Hunger : public Gameplay {
 protected:
  void SetUp() override {
    Gameplay::SetUp();
    StartGameplay();
    Frame();
  }
  HungerManage& Manage() { return *HungerManage::Instance(); }
  eng::Text* Label(eng::GameObject* go) { return go ? go->GetComponentInChildren<eng::Text>(true) : nullptr; }
  std::string BarText() { return Label(Ui().hungerBarParent->child(1))->text; }
  CarController& Car() { return *Cars().playerCar; }
  // The scene's interval is long; a new one counts from the end of the wait under way.
  void UseInterval(float seconds) {
    auto& fps = Fps();
    fps.hungerInterval = seconds;
    const float h = fps.hungerPoints;
    // Returns on the first frame that shows a drop, so the next full interval starts there. The
    // limit of 2400 frames keeps a hunger that never falls from looping forever.
    for (int i = 0; i < 60 * 40 && fps.hungerPoints == h; ++i) Frame();
    ASSERT_LT(fps.hungerPoints, h);
  }
  void ShowDrivingUi(bool on) {
    Refs().drivingControlsCanvas->SetActive(on);
    Refs().autoDriveControlsCanvas->SetActive(false);
  }
};

TEST(HungerBands, EachLevelHasItsSpeeds) {
  struct Row {
    float hunger, walk, sprint;
  };
  // The rows pin both edges: 29.9 is still slow and 30 is already the middle band, while 50 is
  // still the middle band and 50.5 the fast one.
  const Row rows[] = {{0.f, 2.f, 4.5f},     {29.f, 2.f, 4.5f},    {29.9f, 2.f, 4.5f}, {30.f, 2.75f, 6.5f},
                      {31.f, 2.75f, 6.5f},  {50.f, 2.75f, 6.5f},  {50.5f, 3.25f, 9.5f}, {100.f, 3.25f, 9.5f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.hunger);
    const HungerManage::Speeds s = HungerManage::SpeedsFor(r.hunger);
    EXPECT_FLOAT_EQ(s.walk, r.walk);
    EXPECT_FLOAT_EQ(s.sprint, r.sprint);
  }
}

TEST_F(Hunger, FallsOnePointAnIntervalOfRealTimeAndSlowsThePlayer) {
  auto& fps = Fps();
  EXPECT_FLOAT_EQ(fps.hungerPoints, 100.f);
  EXPECT_EQ(BarText(), "100 / 100");
  UseInterval(0.25f);
  EXPECT_FLOAT_EQ(fps.hungerPoints, 99.f);
  // Paused play stops game time, not hunger.
  eng::Time::SetTimeScale(0.f);
  // 49 intervals of 0.25 seconds take 99 points down to 50; the extra 0.05 keeps the check clear
  // of the moment of the last drop.
  Run(49 * 0.25 + 0.05);
  EXPECT_FLOAT_EQ(fps.hungerPoints, 50.f);
  EXPECT_FLOAT_EQ(fps.walkSpeed, 2.75f);
  EXPECT_FLOAT_EQ(fps.sprintSpeed, 6.5f);
  EXPECT_EQ(BarText(), "50 / 100");
  // 21 more intervals give 50 - 21 = 29, just inside the slowest band.
  Run(21 * 0.25);
  EXPECT_FLOAT_EQ(fps.hungerPoints, 29.f);
  EXPECT_FLOAT_EQ(fps.walkSpeed, 2.f);
  EXPECT_FLOAT_EQ(fps.sprintSpeed, 4.5f);
}

TEST_F(Hunger, AZeroIntervalTakesAPointAFrameAtMostInsteadOfHanging) {
  auto& fps = Fps();
  for (float interval : {0.f, -3.f}) {
    SCOPED_TRACE(interval);
    fps.hungerPoints = 100.f;
    UseInterval(interval);
    fps.hungerPoints = 100.f;
    // Five frames may take five points at most, hence the floor of 95; the upper check shows that
    // hunger still falls.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_GE(fps.hungerPoints, 95.f);
    EXPECT_LT(fps.hungerPoints, 100.f);
  }
}

TEST_F(Hunger, SwitchedOffTheBarHidesAndTheLevelStands) {
  auto& fps = Fps();
  UseInterval(0.1f);
  fps.usePlayerHunger = false;
  // Refilled after the switch goes off, so any drop in the next three seconds would show.
  fps.hungerPoints = 100.f;
  Run(3.0);
  EXPECT_FLOAT_EQ(fps.hungerPoints, 100.f);
  EXPECT_FALSE(Ui().hungerBarParent->activeSelf());
  fps.usePlayerHunger = true;
  Run(1.0);
  EXPECT_TRUE(Ui().hungerBarParent->activeSelf());
  EXPECT_LT(fps.hungerPoints, 100.f);
}

TEST_F(Hunger, WarningInTheCarAndOnFootAndTwentyIsNotHungry) {
  auto& fps = Fps();
  // Long enough that the natural fall does not disturb the levels set by hand below.
  fps.hungerInterval = 1000.f;
  eng::GameObject* inCar = Ui().lubricantTextPopUp.get();
  eng::GameObject* onFoot = Ui().HungerTextPopUp.get();

  ShowDrivingUi(true);
  // The hunger warning and the car's fluid warning share this flag, so it must start clear to show
  // that the hunger step raised it.
  Car()._lubAlert = false;
  fps.hungerPoints = 19.f;
  Manage().HungerWarningStep();
  EXPECT_TRUE(inCar->activeSelf());
  EXPECT_EQ(Label(inCar)->text, HungerManage::kWarningText);
  EXPECT_FLOAT_EQ(Label(inCar)->fontSize, 40.f);
  EXPECT_TRUE(Car()._lubAlert);
  EXPECT_FALSE(onFoot->activeSelf());

  // Eaten back to exactly 20: the warning goes, and its words with it.
  fps.hungerPoints = 20.f;
  Manage().HungerWarningStep();
  EXPECT_FALSE(Car()._lubAlert);
  EXPECT_FALSE(inCar->activeSelf()) << "the cleared warning left its text up";
  // The label is shared too: the hunger text uses size 40, and clearing it must bring back 60.
  EXPECT_FLOAT_EQ(Label(inCar)->fontSize, 60.f);

  // With the driving controls hidden, the same step uses the on-foot label instead.
  ShowDrivingUi(false);
  fps.hungerPoints = 10.f;
  Manage().HungerWarningStep();
  EXPECT_TRUE(onFoot->activeSelf());
  EXPECT_EQ(Label(onFoot)->text, HungerManage::kWarningText);
  fps.hungerPoints = 20.f;
  Manage().HungerWarningStep();
  EXPECT_FALSE(onFoot->activeSelf());
}

TEST_F(Hunger, AFluidWarningOfTheCarIsNotClearedByAFedPlayer) {
  ShowDrivingUi(true);
  Car()._lubAlert = true;  // the car's own low-fluid warning is up
  // Hunger is still near full and no hunger warning was raised before, so the step must leave the
  // flag alone, unlike the clearing at 20 points above.
  Manage().HungerWarningStep();
  EXPECT_TRUE(Car()._lubAlert);
}

}  // namespace
