// The gameplay controller in the running scene: the welcome-back greeting, the car-health watch,
// game over and restart, and putting a bought item in the hand.
#include <gtest/gtest.h>

#include <string>

#include "GameplayFixture.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "scenes/GameScenes.h"
#include "vehicle/CarController.h"
#include "vehicle/RCCCarHandler.h"
#include "tutorial/InstructionManager.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

using gameplay_test::Gameplay;

// Runs the real gameplay scene and steps it in frames of 1/60 s to check what the level controller
// does over time. A test stores Prefs before StartGameplay when the scene has to read them as it
// starts, and otherwise sets fields on the live managers after it. It then runs just short of a
// delay and just past it, and reads the panels, stored values and time scale. Starting or loading
// again replaces the managers, so they are fetched anew through the fixture's accessors.
TEST_F(Gameplay, WelcomeBackGreetsOnlyAReturningPlayerWithTheRoundedDistance) {
  StartGameplay();
  // The first start itself sets this flag, which is what makes the next start count as a return.
  EXPECT_EQ(Prefs::Get(PrefKeys::WelcomeBack), 1);
  // The lesson is marked done so that it cannot be the reason why no greeting appears on this
  // first start.
  Prefs::Set(PrefKeys::Gas_StationTutorial, 1);
  Run(2.0);
  EXPECT_FALSE(Ui().WelcomeBack_UI->activeSelf()) << "greeted on the very first start";

  // 12.6 tells rounding from truncation: the greeting must say 13, not 12.
  Prefs::Set(PrefKeys::carMiles, 12.6f);
  StartGameplay();  // the next load
  Run(1.2);
  EXPECT_FALSE(Ui().WelcomeBack_UI->activeSelf()) << "shown before 1.3 s";
  // Brings the total to 1.4 s, just past the delay.
  Run(0.2);
  ASSERT_TRUE(Ui().WelcomeBack_UI->activeSelf());
  EXPECT_EQ(Ui().firstLineText->text, "You have traveled 13 miles, Continue driving to reach the");

  // Its button closes it: not clickable at once, hidden once the outro has played.
  eng::GameObject* button = Ui().WelcomeBack_UI->child(0);
  ASSERT_TRUE(Click(button));
  // Read before any frame has run, so the click itself must disable the button. That keeps a
  // second tap from landing during the outro.
  EXPECT_FALSE(button->GetComponent<eng::Button>()->interactable);
  Run(1.0);
  EXPECT_FALSE(Ui().WelcomeBack_UI->activeSelf());
}

TEST_F(Gameplay, WelcomeBackWaitsForTheGasStationLesson) {
  // Makes the player a returning one while Gas_StationTutorial stays unset, so the unfinished
  // lesson is what holds the greeting back.
  Prefs::Set(PrefKeys::WelcomeBack, 1);
  StartGameplay();
  Run(2.0);
  EXPECT_FALSE(Ui().WelcomeBack_UI->activeSelf());
}

TEST_F(Gameplay, LowCarHealthWhileDrivingIsPatchedWithoutAPopUp) {
  StartGameplay();
  // Set after the start, since the new scene brings its own controller.
  Level().isPlayerInCar = true;
  Cars().CarHitPoint = 20.f;
  Fps().hitPoints = 10.f;
  // Long enough for the health watch to act once: the car goes from 20 to 25 and the player from
  // 10 to 40.
  Run(3.1);
  EXPECT_FLOAT_EQ(Cars().CarHitPoint, 25.f);
  EXPECT_FLOAT_EQ(Fps().hitPoints, 40.f);
  EXPECT_FALSE(Ui().popUpPanel->activeSelf());
  // The flag belongs to the offer made on foot, so a silent patch must not use up that first
  // offer.
  EXPECT_FALSE(Level().firstTimeShownTheRepairPopUp);
}

TEST_F(Gameplay, LowCarHealthOnFootOffersTheRepairAfterTheWatchAndADelay) {
  StartGameplay();
  Cars().CarHitPoint = 20.f;
  Fps().hitPoints = 10.f;
  Run(3.1);
  // The flag is raised when the watch decides to make the offer, 4 s before the panel is visible,
  // so it does not mean that the player has seen anything yet.
  EXPECT_TRUE(Level().firstTimeShownTheRepairPopUp);
  EXPECT_FALSE(Ui().popUpPanel->activeSelf()) << "the first offer waits 4 s more";
  // Nothing is patched during the delay. The health goes up to 27 only by the time the panel is
  // open.
  EXPECT_FLOAT_EQ(Cars().CarHitPoint, 20.f);
  Run(4.0);
  ASSERT_TRUE(Ui().popUpPanel->activeSelf());
  // The checks below reach the text and buttons by child position, so reordering the panel's
  // children breaks them even if it looks the same.
  eng::GameObject* frame = Ui().popUpPanel->child(1);
  EXPECT_EQ(frame->child(0)->GetComponent<eng::Text>()->text, "Your car health is getting lower repair your car");
  EXPECT_FALSE(frame->child(1)->child(1)->activeSelf()) << "the repair offer has no store button";
  EXPECT_TRUE(frame->child(1)->child(2)->activeSelf());
  EXPECT_FLOAT_EQ(Cars().CarHitPoint, 27.f);
  EXPECT_GE(Fps().hitPoints, 27.f);
}

TEST_F(Gameplay, CarHealthOutsideTheRepairBandIsLeftAlone) {
  // 5 is itself outside the band, so the lower edge is exclusive, and 25.5 lies just above the
  // upper end. The 20 used in the tests above is inside.
  for (float health : {5.f, 3.f, 25.5f, 80.f}) {
    SCOPED_TRACE(health);
    // A fresh scene for each value, so timers and flags from the previous one cannot affect it.
    StartGameplay();
    Cars().CarHitPoint = health;
    Fps().hitPoints = 10.f;
    // Covers the watch and the 4 s delay together, about 7.1 s, so a late offer would be caught as
    // well.
    Run(7.5);
    EXPECT_FLOAT_EQ(Cars().CarHitPoint, health);
    EXPECT_FLOAT_EQ(Fps().hitPoints, 10.f);
    EXPECT_FALSE(Ui().popUpPanel->activeSelf());
    EXPECT_FALSE(Level().firstTimeShownTheRepairPopUp);
  }
}

TEST_F(Gameplay, GameOverInTheCarStoresTheRestartFluidsAndRestartRunsTimeAgain) {
  StartGameplay();
  // All three stored fluids differ from the restart values of 10, 50 and 40, so each check proves
  // a write.
  Prefs::Set(PrefKeys::carFuel, 55.f);
  Prefs::Set(PrefKeys::carEngineOil, 3.f);
  Prefs::Set(PrefKeys::carCoolent, 1.f);
  Level().isPlayerInCar = true;
  Level().GameOver();
  Frame();  // nothing that still runs may write the fluids back
  EXPECT_TRUE(Level().isGameOver);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.f);
  EXPECT_TRUE(Ui().gameOverPanel->activeSelf());
  EXPECT_FLOAT_EQ(Prefs::Get(PrefKeys::carFuel), 10.f);
  EXPECT_FLOAT_EQ(Prefs::Get(PrefKeys::carEngineOil), 50.f);
  EXPECT_FLOAT_EQ(Prefs::Get(PrefKeys::carCoolent), 40.f);

  eng::Ref<LevelManager> before = &Level();  // a new scene may reuse the old one's memory: compare by reference
  // The restart loads the same scene index again, so the index alone could not show that a load
  // took place. The count can.
  const auto loads = engine().sceneLoadCount();
  ASSERT_TRUE(Click(Ui().gameOverPanel->FindChild("RestartButton")));
  Frame();
  EXPECT_EQ(engine().sceneLoadCount(), loads + 1);
  EXPECT_EQ(engine().sceneIndex(), scenes::kGameplayScene);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f);
  EXPECT_EQ(before.get(), nullptr) << "the old controller went with its scene";
  EXPECT_NE(LevelManager::Instance(), nullptr);
  EXPECT_FALSE(Level().isGameOver);
  EXPECT_FALSE(Ui().gameOverPanel->activeSelf());
  // Follows the fuel all the way round: game over stores 10, the reload reads it, and the new car
  // starts with it instead of the earlier 55.
  EXPECT_FLOAT_EQ(Cars().playerCar->fuelTank, 10.f) << "the restarted car reads the stored fuel";
}

TEST_F(Gameplay, HomeFromGameOverLoadsTheMenuWithTimeRunning) {
  StartGameplay();
  Level().GameOver();
  ASSERT_TRUE(Click(Ui().gameOverPanel->FindChild("HomeButton")));
  Frame();
  EXPECT_EQ(engine().sceneIndex(), scenes::kMainMenuScene);
  // The time scale is not part of a scene, so unless it is put back the menu would inherit the
  // freeze from game over.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f);
}

TEST_F(Gameplay, BoughtItemInTheCarGoesToTheBootHintNotTheHand) {
  StartGameplay();
  // Uses the handler, cork and glow that the scene already has and adds only what is lacking, so
  // the test works with either kind of car.
  RCCCarHandler* handler = Cars().playerCar->gameObject().GetComponent<RCCCarHandler>();
  if (!handler) handler = &Cars().playerCar->gameObject().AddComponent<RCCCarHandler>();
  if (!handler->fuelCork) {
    eng::GameObject& cork = Cars().playerCar->gameObject().CreateChild("FuelCork");
    handler->fuelCork = &cork;
  }
  auto* glow = handler->fuelCork->GetComponent<GlowingMaterial_Setting>();
  if (!glow) glow = &handler->fuelCork->AddComponent<GlowingMaterial_Setting>();
  // Gives the glow a renderer to act on when its list is empty.
  if (glow->all_Renders.empty()) glow->all_Renders.push_back(&handler->fuelCork->AddComponent<eng::MeshRenderer>());
  // Starts from a cork that is not glowing, so the glow seen later must come from the purchase.
  glow->Remove_Glowing();
  Level()._rCCCarHandler = handler;
  Refs().PickUpObjects->child(0)->SetActive(true);  // something else was in the hand

  Level().isPlayerInCar = true;
  // The number is the item's child position under PickUpObjects. In the car, item 2 lights the
  // fuel cork and leaves every item hidden, including the one that was in the hand.
  Level().EnablePickableObject(2);
  EXPECT_TRUE(glow->isGlowing());
  for (const auto& item : Refs().PickUpObjects->children()) EXPECT_FALSE(item->activeSelf()) << item->name;

  // On foot the same purchase is put in the hand.
  Level().isPlayerInCar = false;
  Level().EnablePickableObject(2);
  EXPECT_TRUE(Refs().PickUpObjects->child(2)->activeSelf());
  EXPECT_FALSE(Refs().PickUpObjects->child(0)->activeSelf());
}

TEST_F(Gameplay, FreezingHidesTheControlsAndStopsGameTime) {
  StartGameplay();
  Level().TogglePlayerControlUI(false, false, true);
  EXPECT_FALSE(Refs().FpsCanvas->activeSelf());
  // The crosshair is hidden by disabling its image, while the canvas is deactivated as a whole
  // object.
  EXPECT_FALSE(Refs().crossHair->GetComponent<eng::Image>()->enabled());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.f);
  // Reverses all three arguments, which must undo the freeze completely.
  Level().TogglePlayerControlUI(true, true, false);
  EXPECT_TRUE(Refs().FpsCanvas->activeSelf());
  EXPECT_TRUE(Refs().crossHair->GetComponent<eng::Image>()->enabled());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f);
}

}  // namespace

namespace {

TEST_F(Gameplay, IdleReminderNamesTheEmptyTankAfterItsFirstWaitAndStopsOnRequest) {
  StartGameplay();
  InstructionManager& hints = *InstructionManager::Instance();
  eng::GameObject& strip = *Ui().instructionPanel;
  hints.StopAllRoutines();  // the strip's own watchdog would bring hint 0 back at 5 s
  hints.HideInstructionPanel();
  // Emptied before the check is started, so the reminder has a reason from the outset. An empty
  // tank is expected to select instruction 2.
  Cars().playerCar->fuelTank = 0.f;
  Level().checkForInstructionsFunc();
  Run(5.0);
  EXPECT_FALSE(strip.activeSelf()) << "reminded before its first wait";
  // Together with the 5 s above this puts the first wait between 5.0 and 5.3 s.
  Run(0.3);
  ASSERT_TRUE(strip.activeSelf());
  EXPECT_EQ(hints.curIndex, 2);
  // Compared with the manager's own lookup, so the wording can change without touching this test.
  EXPECT_EQ(strip.child(0)->GetComponent<eng::Text>()->text, InstructionManager::Instance()->GetInstructionByIndex(2));

  // Stops the check before hiding the strip. In the other order, a reminder still running could
  // open it again.
  Level().stopCheckingInstructions();
  hints.HideInstructionPanel();
  Run(1.0);
  EXPECT_FALSE(strip.activeSelf());
}

}  // namespace
