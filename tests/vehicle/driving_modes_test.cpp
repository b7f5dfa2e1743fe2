// Driving modes in the real gameplay scene: self-driving and its brake hand-over on the real car,
// the steering reduction with speed, the driving buttons' pressed look and first-drive events, and
// the car lesson's steps once the lesson is over.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <string>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Ui.h"
#include "platform/services/Analytics.h"
#include "services/AnalyticsInitialize.h"
#include "tests/foundation/GameFixture.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/Auto_Manual.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/DriveButton.h"

namespace {

// Simulated seconds per tick, so fifty ticks make a second. The time limits and waits below count
// this simulated time, not the wall clock.
constexpr double kFrame = 0.02;

// Tests use the helpers in a fixed order: GetIn seats the player, then SelfDriveUpTo brings the
// car to speed. A failed ASSERT inside a helper returns from that helper alone, and the test body
// carries on after it.
class DrivingModesTest : public foundation_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartGameplay();
    cm = CarManager::Instance();
    ASSERT_NE(cm, nullptr);
    car = cm->playerCar.get();
    ASSERT_NE(car, nullptr);
    Run(0.5);  // the button caches and the routines are up
    // Gas() and Brake() dereference these without a check, so an unfilled button has to stop the
    // test here.
    ASSERT_TRUE(cm->GasButton && cm->BrakeButton && cm->LeftButton && cm->RightButton);
  }

  // Past the car lesson, seated, with a full tank and a car that can reach the speeds under test.
  void GetIn() {
    // Set before the car is registered, because the lesson state decides which buttons getting in
    // brings up. Tests that need the lesson unfinished therefore register the car themselves
    // instead of calling GetIn.
    Prefs::Set(PrefKeys::Car_Tutorials, 1);
    // Past the refuel lesson too: its quest offer hides the pedals until the quest is taken.
    Prefs::Set(PrefKeys::Gas_StationTutorial, 1);
    cm->registerRCCCar(0);
    ASSERT_TRUE(LevelManager::Instance()->isPlayerInCar);
    car->fuelTank = car->fuelTankCapacity;
    // Leaves room above 170 km/h, the highest speed a case below asks for.
    car->maxspeed = 200.f;
    Run(1.5);  // the engine starts and the car settles
  }

  // Rounds to the nearest whole number of ticks: 0.5 s is 25 ticks and 1.5 s is 75. Plain
  // truncation could drop a tick when the division lands just under a whole number.
  void Run(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) engine().Tick(kFrame);
  }
  // Ticks until the condition holds or `limit` simulated seconds have passed. The condition is
  // tested before each tick, so one that is already true costs no time, and the final call counts
  // a change made by the very last tick.
  template <class F>
  bool RunUntil(double limit, F done) {
    for (double t = 0.0; t < limit; t += kFrame) {
      if (done()) return true;
      engine().Tick(kFrame);
    }
    return done();
  }

  // Presses go through the scene's event system, as a finger's would, so the button's own handlers
  // run instead of its fields being set by the test.
  eng::EventSystem& events() { return eng::EventSystem::Of(engine()); }
  DriveButton& Gas() { return *cm->GasButton; }
  DriveButton& Brake() { return *cm->BrakeButton; }

  // Automatic mode, engine button on, self-driving up to `kmh`.
  void SelfDriveUpTo(float kmh) {
    // Two steps in this order: AutoDriving selects the automatic mode, then AutoDriveCar acts as
    // the engine button. The second is a toggle, so call this helper while self-driving is off, or
    // it would stop the car.
    cm->AutoDriving();
    cm->AutoDriveCar();
    ASSERT_TRUE(cm->AutoDrive);
    ASSERT_TRUE(RunUntil(40.0, [&] { return car->speed >= kmh; })) << "self-driving reached " << car->speed;
    ASSERT_TRUE(Gas().pressing);
  }

  // Borrowed from the scene and looked up anew in SetUp for each test; the fixture does not own or
  // delete them.
  CarManager* cm = nullptr;
  CarController* car = nullptr;
};

// ------------------------------------------------------------------ self-driving and the brake

TEST_F(DrivingModesTest, BrakingToAStandstillWhileSelfDrivingLetsGoOfTheBrakeAndDrivesOn) {
  GetIn();
  SelfDriveUpTo(60.f);
  // The press clears AutoDrive within the call itself. The pedals are checked after a few more
  // ticks, which gives the gas time to be released.
  ASSERT_TRUE(events().PointerDown(Brake().gameObject()));
  EXPECT_FALSE(cm->AutoDrive);
  Run(0.1);
  EXPECT_FALSE(Gas().pressing) << "self-driving let go of the gas";
  EXPECT_TRUE(Brake().pressing);

  // The finger stays on the brake; at walking pace the assist swaps the pedals back.
  ASSERT_TRUE(RunUntil(20.0, [&] { return car->speed <= 1.f; })) << "the brake never stopped the car";
  // Both pedals must have swapped at the same tick. No PointerUp has been sent yet, so the brake's
  // `pressing` goes false although the finger is still down.
  ASSERT_TRUE(RunUntil(0.5, [&] { return Gas().pressing && !Brake().pressing; }));
  EXPECT_TRUE(Brake().enabled()) << "the brake is armed again for the next stop";
  const glm::vec3 stoppedAt = car->transform().position();
  Run(3.0);
  EXPECT_EQ(car->direction, 1) << "a forward gear, not reverse from the held brake";
  EXPECT_GT(car->speed, 10.f);
  // The dot product is the signed distance travelled along the car's heading. Six metres forward
  // gives 6 and passes, while six metres backward gives -6 and fails, which a plain distance would
  // miss.
  EXPECT_GT(glm::dot(car->transform().position() - stoppedAt, car->transform().forward()), 5.f);

  // Lifting the finger hands the car back to self-driving.
  events().PointerUp(Brake().gameObject());
  EXPECT_TRUE(cm->AutoDrive);
}

// Unlike the test above, the finger lifts while the car is still rolling, so the release itself
// has to resume self-driving, with no pedal swap at standstill.
TEST_F(DrivingModesTest, LettingGoOfTheBrakeResumesSelfDrivingBeforeTheCarStops) {
  GetIn();
  SelfDriveUpTo(60.f);
  DriveButton& brake = Brake();
  ASSERT_TRUE(events().PointerDown(brake.gameObject()));
  Run(0.6);
  const float braked = car->speed;
  // Braking from 60 km/h for 30 ticks must land between 10 and 55: slow enough to prove that the
  // brake worked, fast enough that the swap at walking pace has not come into play.
  ASSERT_LT(braked, 55.f);
  ASSERT_GT(braked, 10.f) << "the test needs the car still rolling";

  events().PointerUp(brake.gameObject());
  EXPECT_TRUE(cm->AutoDrive);
  EXPECT_TRUE(brake.oneTime);
  EXPECT_FALSE(brake.pressing);
  Run(2.0);
  EXPECT_TRUE(Gas().pressing);
  EXPECT_GT(car->speed, braked + 5.f) << "the car accelerates again by itself";
}

TEST_F(DrivingModesTest, StoppingSelfDrivingLetsGoOfTheGasEvenWhileThePedalIsHidden) {
  // Before the car lesson is done the gas pedal is not shown at all.
  Prefs::Set(PrefKeys::Car_Tutorials, 0);
  // Registered directly, since GetIn would mark the car lesson as done and bring the pedal up.
  cm->registerRCCCar(0);
  car->fuelTank = car->fuelTankCapacity;
  Run(1.5);
  // Guards the premise: with the pedal visible, the rest could pass without ever covering the
  // hidden case.
  ASSERT_FALSE(Gas().gameObject().activeInHierarchy());
  cm->AutoDriving();
  cm->AutoDriveCar();
  ASSERT_TRUE(RunUntil(10.0, [&] { return car->speed > 20.f; })) << "self-driving reached " << car->speed;

  cm->AutoDriveCar();  // the engine button again: stop
  Run(0.1);
  EXPECT_FALSE(Gas().pressing);
  // Taken after the gas is released, so the drop below is measured from the start of coasting.
  // From 20 km/h, for example, the car must be under 15 two seconds later.
  const float atStop = car->speed;
  Run(2.0);
  EXPECT_LT(car->speed, atStop - 5.f) << "the car coasts down instead of driving on";
}

TEST_F(DrivingModesTest, ReverseBacksTheCarUpAndForwardDrivesItOnAgain) {
  GetIn();
  SelfDriveUpTo(20.f);
  // Reverse holds the brake down by itself, with no finger involved; the car first slows to a stop
  // and then backs up on that same held pedal.
  cm->Reverse();
  EXPECT_TRUE(Brake().pressing);
  // forwardSpeed() is signed, so a value below -1 proves that the car rolls backward and has not
  // merely stopped.
  ASSERT_TRUE(RunUntil(15.0, [&] { return car->forwardSpeed() < -1.f; })) << "the car never backed up";
  EXPECT_EQ(car->direction, -1);
  EXPECT_TRUE(cm->ReverseCar);

  cm->Forward();
  EXPECT_TRUE(cm->AutoDrive);
  EXPECT_FALSE(Brake().pressing);
  EXPECT_FALSE(Brake().enabled()) << "the brake stays off until the car has settled";
  ASSERT_TRUE(RunUntil(15.0, [&] { return car->forwardSpeed() > 3.f; })) << "the car never drove forward again";
  EXPECT_EQ(car->direction, 1);
  // The brake comes back after a delay, not within Forward(), so it is awaited here rather than
  // checked at once.
  ASSERT_TRUE(RunUntil(3.0, [&] { return Brake().enabled(); }));
}

TEST_F(DrivingModesTest, ModeSwitchesMoveTheButtonsToTheirLayoutAndSetTheEngineButton) {
  GetIn();
  Auto_Manual& am = *Auto_Manual::Instance();
  UIManager& ui = *UIManager::Instance();
  // These two rects are the ones that get moved. Each mode switch is expected to give them the
  // placement of another rect, so the same references are compared with the automatic layout first
  // and the manual one later.
  eng::RectTransform& brake = *am.brakeBtnManual;
  eng::RectTransform& right = *am.RightButtonManual;
  eng::GameObject& engineButton = am.start_Stop_Engine->gameObject();

  cm->AutoDriving();
  EXPECT_TRUE(cm->AutoDriveSelection);
  EXPECT_EQ(brake.anchoredPosition, am.brakeButtonAuto->anchoredPosition);
  EXPECT_EQ(right.anchoredPosition, am.RightButtonAuto->anchoredPosition);
  // anchoredPosition is measured from the anchor, so equal positions alone do not prove equal
  // places. Automatic mode ties the arrow to the parent's bottom right corner; manual mode ties
  // its centre to the bottom left.
  EXPECT_EQ(right.anchorMin, glm::vec2(1.f, 0.f));
  EXPECT_EQ(right.pivot, glm::vec2(1.f, 0.f));
  EXPECT_EQ(am.GetOutManual->anchoredPosition, am.GetOutAuto->anchoredPosition);
  EXPECT_EQ(brake.gameObject().GetComponent<eng::Image>()->sprite, am.BrakeImgForAuto);
  EXPECT_FALSE(Brake().enabled()) << "no braking before the engine button";
  EXPECT_FALSE(Gas().gameObject().child(0)->activeSelf());
  EXPECT_TRUE(engineButton.activeSelf());
  // The button of the mode in use is locked and the other one stays open, so the player can switch
  // only to the other mode.
  EXPECT_FALSE(am.AutoBtnSelection->interactable);
  EXPECT_TRUE(am.ManualBtnSelection->interactable);
  ASSERT_TRUE(ui.ForwardButton->activeSelf() && ui.ReverseButton->activeSelf());
  // Forward is the direction marked as chosen on entering automatic mode: its first child is shown
  // and its label is yellow, while the Reverse label stays white.
  EXPECT_TRUE(ui.ForwardButton->child(0)->activeSelf());
  EXPECT_EQ(ui.ForwardButton->child(1)->GetComponent<eng::Text>()->color, glm::vec4(1.f, 234.f / 255.f, 0.f, 1.f));
  EXPECT_EQ(ui.ReverseButton->child(1)->GetComponent<eng::Text>()->color, glm::vec4(1.f));

  cm->AutoDriveCar();
  EXPECT_EQ(am.start_Stop_Engine->sprite, am.EngineStopImg);
  EXPECT_TRUE(Brake().enabled());

  cm->ManualDriving();
  // Leaving automatic mode has to clear all four flags; one left set makes the whole expression
  // true and fails the check.
  EXPECT_FALSE(cm->AutoDriveSelection || cm->AutoDrive || cm->first || cm->notReversing);
  EXPECT_EQ(brake.anchoredPosition, am.brakeButtonAutoToManual->anchoredPosition);
  EXPECT_EQ(right.anchoredPosition, am.RightButtonAutoToManual->anchoredPosition);
  EXPECT_EQ(right.anchorMin, glm::vec2(0.f, 0.f));
  EXPECT_EQ(right.pivot, glm::vec2(0.5f, 0.5f));
  EXPECT_EQ(brake.gameObject().GetComponent<eng::Image>()->sprite, am.BrakeImageForManual);
  EXPECT_TRUE(Brake().enabled());
  EXPECT_TRUE(Gas().gameObject().child(0)->activeSelf());
  EXPECT_FALSE(engineButton.activeSelf());
  // The engine button showed the stop image a moment ago. It must be back to start even though it
  // is now hidden, ready for the next switch to automatic.
  EXPECT_EQ(am.start_Stop_Engine->sprite, am.EngineStartImg);
  EXPECT_FALSE(ui.ForwardButton->activeSelf() || ui.ReverseButton->activeSelf());
  Run(0.5);
  EXPECT_FALSE(Gas().pressing) << "manual mode leaves the gas to the player";
}

// ------------------------------------------------------------------ steering with speed

TEST_F(DrivingModesTest, SteeringAnglesFollowTheSpeedBandsAndHoldBetween140And150) {
  GetIn();
  car->canControl = false;  // the speed is set on the body below; no pedal should fight it
  // The base angles. Each expected angle is a share of its base, so at 85 km/h the first should
  // read 0.95 * S.
  const float S = CarManager::HandleStaticUpgrades, H = CarManager::HighSteerAngle;
  ASSERT_GT(S, 0.f);
  eng::Rigidbody& body = *car->gameObject().GetComponent<eng::Rigidbody>();
  // Holds the body at `kmh` along the car for longer than one pass of the steering routine.
  auto cruise = [&](float kmh) {
    // Twenty ticks are 0.4 s. The velocity is written again before each tick so that drag and
    // tyres cannot slow the body, and 3.6 turns km/h into m/s: 90 km/h is 25 m/s.
    for (int i = 0; i < 20; ++i) {
      body.velocity = car->transform().forward() * (kmh / 3.6f);
      engine().Tick(kFrame);
    }
  };
  struct Case {
    float kmh, org, high;
  };
  // Mid-band speeds, and the hold entered from below (accelerating through 140) and from above.
  const Case cases[] = {{60.f, 1.f, 1.f},      {85.f, 0.95f, 0.95f}, {95.f, 0.9f, 0.85f},  {105.f, 0.85f, 0.8f},
                        {115.f, 0.8f, 0.75f},  {125.f, 0.75f, 0.7f}, {135.f, 0.7f, 0.65f}, {145.f, 0.7f, 0.65f},
                        {170.f, 0.65f, 0.6f},  {145.f, 0.65f, 0.6f}, {135.f, 0.7f, 0.65f}};
  // The order of the cases matters, because the car keeps its state between them. 145 km/h appears
  // twice: reached from 135 it keeps the 0.7 share, reached from 170 it keeps 0.65. Reordering the
  // cases would break those expectations.
  for (const Case& c : cases) {
    cruise(c.kmh);
    SCOPED_TRACE("at " + std::to_string(c.kmh) + " km/h (car reads " + std::to_string(car->speed) + ")");
    EXPECT_NEAR(car->orgSteerAngle, c.org * S, 1e-4f);
    EXPECT_NEAR(car->highspeedsteerAngle, c.high * H, 1e-4f);
  }
}

// ------------------------------------------------------------------ the buttons

TEST_F(DrivingModesTest, FirstDrivingPressesAreReportedOncePerInstallation) {
  GetIn();
  struct Case {
    bool analytics;
    int followUpKey;  // "Tutorial_Meat_After_Driving" afterwards
  };
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.analytics ? "with analytics" : "without analytics");
    // The first case leaves this key at 1, so it is cleared for the next one to count as a first
    // drive again.
    Prefs::Set(PrefKeys::Car_T_Driving, 0);
    Prefs::Set(PrefKeys::Tutorial_Meat, 1);
    Prefs::Set(PrefKeys::Tutorial_Meat_After_Driving, 0);
    eng::GameObject* service = nullptr;
    // Brings the service into the state the case needs, whatever the scene started with. `service`
    // stays null if nothing had to change, so the cleanup undoes just what was done here.
    if (c.analytics && !AnalyticsInitialize::Instance()) {
      service = &engine().CreateObject("Analytics");
      service->AddComponent<AnalyticsInitialize>();
    } else if (!c.analytics && AnalyticsInitialize::Instance()) {
      service = &AnalyticsInitialize::Instance()->gameObject();
      service->SetActive(false);
    }
    ASSERT_EQ(AnalyticsInitialize::Instance() != nullptr, c.analytics);

    // The log keeps growing over the test, so the difference is compared, not the total.
    const std::size_t before = eng::AnalyticsService::Of(engine()).CountLogged("T_3_DrivingStarted");
    // Three buttons are pressed but one event at most is expected: the first press sets the key
    // and the later ones must stay silent. Each button is activated first because it may be
    // hidden.
    for (DriveButton* b : {cm->LeftButton.get(), cm->RightButton.get(), cm->BrakeButton.get()}) {
      b->gameObject().SetActive(true);
      ASSERT_TRUE(events().PointerDown(b->gameObject()));
      events().PointerUp(b->gameObject());
    }
    EXPECT_EQ(Prefs::Get(PrefKeys::Car_T_Driving), 1);
    EXPECT_EQ(Prefs::Get(PrefKeys::Tutorial_Meat_After_Driving), c.followUpKey);
    EXPECT_EQ(eng::AnalyticsService::Of(engine()).CountLogged("T_3_DrivingStarted") - before, c.analytics ? 1u : 0u);

    if (service && c.analytics) engine().Destroy(*service);
    if (service && !c.analytics) service->SetActive(true);
    // Gives the removal or reactivation a few ticks to take effect before the next case looks at
    // Instance().
    Run(0.1);
  }
}

TEST_F(DrivingModesTest, TheTutorialDecidesWhichDrivingButtonsTheCarShows) {
  Prefs::Set(PrefKeys::Car_Tutorials, 0);
  Prefs::Set(PrefKeys::Quest_Tutorial, 0);
  cm->registerRCCCar(0);
  Run(0.1);
  EXPECT_FALSE(Gas().gameObject().activeSelf()) << "no gas pedal before the car lesson brings it";
  // The lesson key changes while the player is out of the car, so the second registration starts
  // with the lesson done.
  cm->dDegisterRCCCar(0);

  Prefs::Set(PrefKeys::Car_Tutorials, 1);
  cm->registerRCCCar(0);
  Run(0.1);
  EXPECT_TRUE(Gas().gameObject().activeSelf());

  cm->LeftButton->gameObject().SetActive(false);
  cm->RightButton->gameObject().SetActive(false);
  Run(0.1);
  EXPECT_FALSE(cm->LeftButton->gameObject().activeSelf()) << "hidden arrows stay hidden before the quest lesson";
  // The key changes while the player is seated and the car is not registered again, so the arrows
  // can come back only through a check made during the ticks.
  Prefs::Set(PrefKeys::Quest_Tutorial, 1);
  Run(0.1);
  EXPECT_TRUE(cm->LeftButton->gameObject().activeSelf());
  EXPECT_TRUE(cm->RightButton->gameObject().activeSelf());
}

TEST_F(DrivingModesTest, AButtonLetGoOfAfterAnAdvertReturnsToItsNormalLook) {
  GetIn();
  DriveButton& gas = Gas();
  gas.gameObject().SetActive(true);
  // Read before the press, because pressing enlarges the button by 0.1: a scale of 1 becomes 1.1.
  const glm::vec3 normalScale = gas.transform().localScale();
  auto* button = gas.gameObject().GetComponent<eng::Button>();
  ASSERT_NE(button, nullptr);
  eng::Graphic* image = button->targetGraphic.get();  // the pedal the player sees
  ASSERT_NE(image, nullptr);

  ASSERT_TRUE(events().PointerDown(gas.gameObject()));
  Run(0.1);
  EXPECT_TRUE(gas.IncreaseAcceleration);
  EXPECT_NEAR(gas.transform().localScale().x, normalScale.x + 0.1f, 1e-5f);
  EXPECT_EQ(button->pressedColor, glm::vec4(238.f, 255.f, 126.f, 255.f) / 255.f);
  EXPECT_EQ(image->tint(), button->pressedColor);

  // The advert covered the screen: the release comes from the game, not from the finger.
  gas.onPointerdown();
  Run(0.1);
  // The onPointerdown() call above acts as a release: it clears the press and the input, and takes
  // back the added scale and the pressed tint.
  EXPECT_FALSE(gas.pressing);
  EXPECT_EQ(gas.input, 0.f);
  EXPECT_FALSE(gas.IncreaseAcceleration);
  EXPECT_EQ(gas.transform().localScale(), normalScale);
  EXPECT_EQ(image->tint(), button->normalColor);

  // The finger's own late release must not shrink the button a second time.
  events().PointerUp(gas.gameObject());
  // Taking off the 0.1 again would turn a scale of 1 into 0.9.
  EXPECT_EQ(gas.transform().localScale(), normalScale);
}

TEST_F(DrivingModesTest, CarLessonStepsDoNothingOnceTheLessonIsDone) {
  TutorialsManager* tm = TutorialsManager::Instance();
  InstructionManager* im = InstructionManager::Instance();
  ASSERT_NE(tm, nullptr);
  ASSERT_NE(im, nullptr);
  ASSERT_TRUE(tm->CarLeftHandInteraction && tm->AccelerationHandInteraction && tm->RightArrowHandInteraction);
  // Hides the fixture's `car` member for the rest of this test: here `car` is the manager, not the
  // controller.
  CarManager& car = *cm;
  struct Step {
    const char* name;
    std::function<void()> op;
    bool* flag;  // the progress flag the step sets while the lesson runs
  };
  const Step steps[] = {{"OnLeftRccCanvasClick", [&car] { car.OnLeftRccCanvasClick(); }, &car.leftClickDone},
                        {"CarTutorialEnd", [&car] { car.CarTutorialEnd(); }, &car.AccelerationDone},
                        {"OnRightRccCanvasClick", [&car] { car.OnRightRccCanvasClick(); }, &car.rightClickDone}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The pass with 0 shows that the step really changes its flag and the index, so the unchanged
    // values in the pass with 1 mean something.
    for (int done : {0, 1}) {
      Prefs::Set(PrefKeys::Car_Tutorials, done);
      car.leftClickDone = car.AccelerationDone = car.rightClickDone = false;
      tm->AccelerationHandInteraction->SetActive(false);
      tm->RightArrowHandInteraction->SetActive(false);
      // A marker value: a step that runs must move the index away from it, and a step that is
      // skipped must leave it.
      im->curIndex = 7;
      step.op();
      if (done == 1) {
        EXPECT_FALSE(*step.flag);
        EXPECT_EQ(im->curIndex, 7);
        EXPECT_FALSE(tm->AccelerationHandInteraction->activeSelf());
        EXPECT_FALSE(tm->RightArrowHandInteraction->activeSelf());
        EXPECT_EQ(Prefs::Get(PrefKeys::Car_Tutorials), 1);
      } else {
        EXPECT_TRUE(*step.flag) << "the step runs while the lesson is on";
        EXPECT_NE(im->curIndex, 7);
      }
    }
  }
}

TEST_F(DrivingModesTest, ForwardAndReverseDoNothingInManualModeOrBeforeTheEngineButton) {
  GetIn();
  // Manual comes first on purpose: the last pass leaves the car in automatic mode with the engine
  // button off, which is where the lines after the loop start.
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "automatic, engine button off" : "manual");
    if (automatic) {
      cm->AutoDriving();
    } else {
      cm->ManualDriving();
    }
    Run(0.1);
    cm->Reverse();
    EXPECT_FALSE(cm->ReverseCar);
    EXPECT_FALSE(Brake().pressing);
    cm->Forward();
    EXPECT_FALSE(cm->AutoDrive);
    Run(2.5);  // past the delayed re-arm a real Forward would schedule
    EXPECT_FALSE(cm->forwardState);
    EXPECT_FALSE(Gas().pressing);
  }
  // Once self-driving runs, Reverse takes over: brake held, reverse lit.
  cm->AutoDriveCar();
  cm->Reverse();
  EXPECT_TRUE(cm->ReverseCar);
  EXPECT_FALSE(cm->AutoDrive);
  EXPECT_TRUE(Brake().pressing);
  UIManager* ui = UIManager::Instance();
  // The highlight, each button's first child, has moved from Forward to Reverse.
  EXPECT_TRUE(ui->ReverseButton->child(0)->activeSelf());
  EXPECT_FALSE(ui->ForwardButton->child(0)->activeSelf());
}

}  // namespace
