// Cash and XP: stored at once, counters that follow later, floating labels, pause behaviour.
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include <cstdlib>
#include <string>
#include <vector>

#include "economy/GameTest.h"
#include "platform/ui/Image.h"

namespace {

using economy_test::Economy;

// Drives the cash and XP manager in a running scene and compares three things that change at
// different moments: the stored values, the on-screen counters and the floating labels. Tests
// start play, make a change and then advance time with Run or Tick. The stored amount is checked
// straight after the call, while a counter is checked only once its wait and count have had time
// to finish.
TEST_F(Economy, CountersShowTheStoredCashAndXPWhenTheSceneStarts) {
  StartGameplay();
  EXPECT_EQ(TextOf(Ui().gamePlayCoinsText), "400") << "first-run cash";
  EXPECT_EQ(TextOf(Ui().StorePlayCoinsText), "400");
  EXPECT_EQ(TextOf(Ui().gamePlayXPText), "0");

  // Values written straight to the store reach the counters through the restart. Negative cash
  // keeps its sign instead of being shown as 0, and 50 XP filling 0.25 of the bar means that a
  // full bar stands for 200.
  SetCash(-5);
  Prefs::Set(PrefKeys::currentXPs, 50);
  Restart();
  EXPECT_EQ(TextOf(Ui().gamePlayCoinsText), "-5");
  EXPECT_EQ(TextOf(Ui().gamePlayXPText), "50");
  EXPECT_FLOAT_EQ(Ui().xpFillBar->fillAmount, 0.25f);
}

TEST_F(Economy, ASpendIsStoredAtOnceAndTheCounterRunsDownAfterFiveSeconds) {
  StartGameplay();
  // The third argument turns the amounts into a spend, so 400 - 50 = 350 is stored and the label
  // gets a minus sign and red text. With false the same positive amount would be added.
  Money().AddAmount(50, 0, true, false);
  EXPECT_EQ(Cash(), 350);
  ASSERT_TRUE(Money().cashAnimObj->activeSelf());
  EXPECT_EQ(Money().animCashText->text, "-50");
  EXPECT_EQ(Money().animCashText->color, glm::vec4(1.f, 0.f, 0.f, 1.f));
  EXPECT_FALSE(Money().xpAnimObj->activeSelf()) << "no XP changed";

  Run(4.9);
  EXPECT_EQ(TextOf(Ui().gamePlayCoinsText), "400") << "the count waits 5 s";
  // Now 5.5 s after the spend, so the count has run for about half a second and must be caught
  // part-way between 400 and 350.
  Run(0.6);
  const int shown = std::stoi(TextOf(Ui().gamePlayCoinsText));
  EXPECT_LT(shown, 400);
  EXPECT_GT(shown, 350) << "one unit per step, so 50 take more than a few frames";
  Run(1.5);
  EXPECT_EQ(TextOf(Ui().gamePlayCoinsText), "350");
  EXPECT_EQ(TextOf(Ui().StorePlayCoinsText), "350");
}

TEST_F(Economy, AGainCountsUpAndFillsTheXPBar) {
  StartGameplay();
  Money().AddAmount(100, 50, false, false);
  EXPECT_EQ(Cash(), 500);
  EXPECT_EQ(Prefs::Get(PrefKeys::currentXPs), 50);
  EXPECT_EQ(Money().animCashText->text, "+100");
  EXPECT_EQ(Money().animXPText->text, "+50");
  EXPECT_EQ(Money().animCashText->color, glm::vec4(1.f));
  Run(8.0);
  EXPECT_EQ(TextOf(Ui().gamePlayCoinsText), "500");
  EXPECT_EQ(TextOf(Ui().gamePlayXPText), "50");
  EXPECT_FLOAT_EQ(Ui().xpFillBar->fillAmount, 0.25f);
}

TEST_F(Economy, TheCounterMovesOneUnitAFrameEvenWhenFramesAreLong) {
  StartGameplay();
  Money().AddAmount(5, 0, false, false);
  std::vector<int> shown;
  // Ticks of 0.1 s replace the usual short frames: 70 of them make 7 s, about 50 for the wait and
  // 20 for the count. A count scaled by elapsed time would jump several units in one tick and fail
  // the check below.
  for (int i = 0; i < 70; ++i) {
    engine().Tick(0.1);
    shown.push_back(std::stoi(TextOf(Ui().gamePlayCoinsText)));
  }
  int moves = 0;
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_LE(std::abs(shown[i] - shown[i - 1]), 1) << "frame " << i;
    if (shown[i] != shown[i - 1]) ++moves;
  }
  EXPECT_GE(moves, 5) << "five units, one a frame";
  EXPECT_EQ(shown.back(), 405);
}

TEST_F(Economy, ANothingChangeHidesBothLabelsAndStoresTheSame) {
  StartGameplay();
  Money().AddAmount(0, 0, false, false);
  EXPECT_EQ(Cash(), 400);
  EXPECT_EQ(Prefs::Get(PrefKeys::currentXPs), 0);
  EXPECT_FALSE(Money().cashAnimObj->activeSelf());
  EXPECT_FALSE(Money().xpAnimObj->activeSelf());
}

TEST_F(Economy, WhilePausedCashStillCountsButXPWaitsForTheGame) {
  StartGameplay();
  // Time is frozen before the change, so both counts start their wait while paused.
  eng::Time::SetTimeScale(0.f);
  Money().AddAmount(20, 20, false, false);
  Run(7.0);
  EXPECT_EQ(TextOf(Ui().gamePlayCoinsText), "420") << "cash counts in real time";
  // (The finished cash count shows the stored XP as a number; only the XP count moves the bar.)
  EXPECT_EQ(Money().currentXP, 0) << "XP counts in game time";
  EXPECT_FLOAT_EQ(Ui().xpFillBar->fillAmount, 0.f);
  // Once time runs again the XP count gets its own wait and count; 20 of 200 fills 0.1.
  eng::Time::SetTimeScale(1.f);
  Run(6.0);
  EXPECT_EQ(TextOf(Ui().gamePlayXPText), "20");
  EXPECT_FLOAT_EQ(Ui().xpFillBar->fillAmount, 0.1f);
}

TEST_F(Economy, TheFloatingLabelDriftsToItsCounterAndReturnsToItsStart) {
  StartGameplay();
  auto* label = Money().cashAnimObj->GetComponent<eng::RectTransform>();
  const glm::vec2 start = label->anchoredPosition;
  const glm::vec2 counter = Ui().gamePlayCoinsText->gameObject().GetComponent<eng::RectTransform>()->anchoredPosition;
  // If both positions were equal, the last check could not tell a label that returned from one
  // that stayed at the counter.
  ASSERT_NE(start, counter);
  Money().AddAmount(10, 0, false, false);
  Run(3.5);
  EXPECT_TRUE(Money().cashAnimObj->activeSelf()) << "a plain gain waits 4 s before it moves";
  Run(2.0);
  EXPECT_FALSE(Money().cashAnimObj->activeSelf()) << "gone once it reached the counter";
  EXPECT_EQ(label->anchoredPosition, start) << "back at its start for the next gain";
}

TEST_F(Economy, AddCashAndAddXPChangeTheStoreWithoutALabel) {
  StartGameplay();
  Money().AddCash(100);
  Money().AddXP(100);
  EXPECT_EQ(Cash(), 500);
  EXPECT_EQ(Prefs::Get(PrefKeys::currentXPs), 100);
  EXPECT_FALSE(Money().cashAnimObj->activeSelf());
  EXPECT_FALSE(Money().xpAnimObj->activeSelf());
}

}  // namespace

namespace {

TEST_F(Economy, TheTestPanelShowsOnlyWhenTheSceneAsksForIt) {
  StartGameplay();
  GameTest* test = engine().FindObjectOfType<GameTest>(true);
  ASSERT_NE(test, nullptr);
  EXPECT_FALSE(test->gameObject().activeSelf()) << "isTest is off in the shipped scene";
  // The flag is set after the scene has loaded, so Start is called by hand to act on it.
  test->isTest = true;
  test->Start();
  ASSERT_TRUE(test->gameObject().activeSelf());
  ASSERT_TRUE(Click(test->testingObjects->FindChild("AddCash")));
  ASSERT_TRUE(Click(test->testingObjects->FindChild("AddXP")));
  EXPECT_EQ(Cash(), 500);
  EXPECT_EQ(Prefs::Get(PrefKeys::currentXPs), 100);
}

}  // namespace
