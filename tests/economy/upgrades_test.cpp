// Car upgrades in the running gameplay scene: buying levels at the edge of the balance, the level
// cap, the panel's choice between cash and video buttons, banners and persistence.
#include <gtest/gtest.h>

#include <string>

#include "EconomyFixture.h"
#include "platform/log/Log.h"
#include "vehicle/CheckUpgradesScript.h"
#include "vehicle/TurboSystem.h"

namespace {

using economy_test::Economy;

// Buys car upgrades through the car manager and checks that the stored level, the live car and the
// panel agree. A level costs 50 plus 10 for each level already held, and ten levels finish a kind.
// Tests that prepare levels in the store restart the scene afterwards so that the manager loads
// them, and set cash last. The final test covers the turbo, which changes engine torque over time.
class Upgrades : public Economy {
 protected:
  CheckUpgradesScript& Panel() { return *Ui().UperWalaPoweUpsPanel->GetComponent<CheckUpgradesScript>(); }
  bool CashShown(int k) { return Ui().CashButtons[k]->activeSelf(); }
  bool VideoShown(int k) { return Ui().RVButtons[k]->activeSelf(); }
};

TEST_F(Upgrades, ASpeedLevelForExactlyItsPriceIsBoughtShownAndApplied) {
  StartGameplay();
  SetCash(50);
  Cars().UpgradeTheSpeedLevelWise();
  EXPECT_EQ(Cash(), 0);
  EXPECT_EQ(Prefs::Get(PrefKeys::SpeedCount), 1);
  // The flag is named after the level the purchase started from, not the one it reached: the first
  // purchase sets Level0 while the count becomes 1 and the banner says level 1.
  EXPECT_EQ(Prefs::GetInt("Level0"), 1);
  EXPECT_FLOAT_EQ(Prefs::Get(PrefKeys::SpeedUpgrade), 145.f);
  EXPECT_EQ(Prefs::Get(PrefKeys::SpeedFirst), 1);
  EXPECT_FLOAT_EQ(Car().maxspeed, 145.f);
  EXPECT_EQ(TextOf(Ui().UpgradeLevelTexts[0]), "Level1");
  EXPECT_EQ(TextOf(Ui().CashTexts[0]), "60");
  ASSERT_TRUE(Ui().LevelUpPanel->activeSelf());
  EXPECT_EQ(TextOf(Ui().LevelUpText), "MAX SPEED LEVEL 1");
  Run(1.6);
  EXPECT_FALSE(Ui().LevelUpPanel->activeSelf()) << "the banner goes after 1.5 s";

  // The reload builds a new car, so the speed seen afterwards must have come from the store.
  Restart();
  EXPECT_FLOAT_EQ(Car().maxspeed, 145.f) << "kept across a restart";
  EXPECT_EQ(Cars().speedcounter, 1);
  EXPECT_EQ(Cash(), 0);
}

TEST_F(Upgrades, EachKindChargesItsLevelsPriceAndRefusesOneShort) {
  struct Case {
    const char* what;
    void (CarManager::*buy)();
    const IntPref* count;
    int level;
    std::string (*flag)(int);
  };
  // Levels 4, 7 and 9 cost 90, 120 and 140; 9 is the last level that can still be bought. The
  // member pointer and the key function let one loop body serve all three kinds.
  const Case cases[] = {{"speed", &CarManager::UpgradeTheSpeedLevelWise, &PrefKeys::SpeedCount, 4, &PrefKeys::SpeedLevelKey},
                        {"handling", &CarManager::UpgradeTheHandlingLevelWise, &PrefKeys::HandlingCount, 7,
                         &PrefKeys::HandlingLevelKey},
                        {"brake", &CarManager::UpgradeTheBrakeLevelWise, &PrefKeys::BrakeCount, 9, &PrefKeys::BrakeLevelKey}};
  StartGameplay();  // the first start wipes the store once; levels are set after it
  for (const Case& c : cases) {
    for (const int shortBy : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + (shortBy ? ", one short" : ", exact"));
      Prefs::Set(*c.count, c.level);
      // A flag that is already set blocks the purchase, so it is cleared first. The restart then
      // loads both the count and the flag.
      Prefs::SetInt(c.flag(c.level), 0);
      Restart();
      const int price = 50 + 10 * c.level;
      SetCash(price - shortBy);
      (Cars().*c.buy)();
      EXPECT_EQ(Cash(), shortBy ? price - 1 : 0);
      EXPECT_EQ(Prefs::Get(*c.count), shortBy ? c.level : c.level + 1);
      EXPECT_EQ(Prefs::GetInt(c.flag(c.level)), shortBy ? 0 : 1);
    }
  }
}

TEST_F(Upgrades, ALevelWhoseFlagIsSetOrAFinishedKindBuysNothing) {
  StartGameplay();
  // Two separate reasons to refuse: brake level 3 is below the cap but its flag is set, and speed
  // is at the cap of 10. Cash of 1000 covers any level, so a refusal cannot come from the balance.
  // The video route must respect the cap as well.
  Prefs::Set(PrefKeys::BrakeCount, 3);
  Prefs::SetInt("Brake3", 1);
  Prefs::Set(PrefKeys::SpeedCount, 10);
  Restart();
  SetCash(1000);
  Cars().UpgradeTheBrakeLevelWise();
  Cars().UpgradeTheSpeedLevelWise();
  Cars().UpgradeTheSpeedLevelWiseOnRv();
  EXPECT_EQ(Cash(), 1000);
  EXPECT_EQ(Cars().Brakecounter, 3);
  EXPECT_EQ(Cars().speedcounter, 10);
  EXPECT_FALSE(Ui().LevelUpPanel->activeSelf());
}

TEST_F(Upgrades, TenBrakeLevelsReachSevenThousandAndTheRowGoes) {
  StartGameplay();
  SetCash(5000);
  // Eleven calls for ten levels: the last must neither charge nor raise the count. The ten prices
  // add up to 950, which leaves 4050.
  for (int i = 0; i < 11; ++i) Cars().UpgradeTheBrakeLevelWise();
  EXPECT_EQ(Cars().Brakecounter, 10);
  EXPECT_FLOAT_EQ(Car().brakeTorque, 7000.f);
  EXPECT_EQ(Cash(), 5000 - (50 + 60 + 70 + 80 + 90 + 100 + 110 + 120 + 130 + 140));
  EXPECT_FALSE(Ui().ParentOfUpgrades[2]->activeSelf());
  EXPECT_TRUE(Ui().ParentOfUpgrades[0]->activeSelf());
}

TEST_F(Upgrades, AVideoLevelIsGrantedWithoutCash) {
  StartGameplay();
  SetCash(0);
  Cars().UpgradeTheHandlingLevelWiseForRV();
  EXPECT_EQ(Cash(), 0);
  EXPECT_EQ(Cars().Handlingcounter, 1);
  // The steering value is kept twice, on the car and in the manager's static field, and a purchase
  // has to update both.
  EXPECT_FLOAT_EQ(Car().orgSteerAngle, 23.f);
  EXPECT_FLOAT_EQ(CarManager::HandleStaticUpgrades, 23.f);
  EXPECT_EQ(TextOf(Ui().LevelUpHandlingText), "HANDLING LEVEL 1");
}

// Which kinds the panel offers for cash: the open kinds in the order speed, handling, brake, while
// their running sum fits the cash (less the tutorial reserve while the tutorial runs).
TEST_F(Upgrades, ThePanelOffersCashWhileTheRunningSumFitsAndVideosFromThere) {
  struct Case {
    const char* what;
    int speed, handling, brake, cash, tutorialOver, reserve;
    bool cash0, cash1, cash2;  // cash button shown, per kind still open
  };
  // At level 2 each kind costs 70, so the sums run 70, 140, 210. Cash of 150 covers two kinds and
  // 69 covers none. A finished kind adds nothing: with speed done, handling takes the whole 70. A
  // sum equal to the cash still fits, as 140 shows. In the tutorial, 500 - 450 leaves 50, enough
  // for speed alone at level 0.
  const Case cases[] = {
      {"two of three fit", 2, 2, 2, 150, 1, 100, true, true, false},
      {"nothing fits", 2, 2, 2, 69, 1, 100, false, false, false},
      {"speed finished, handling fits", 10, 2, 2, 70, 1, 100, false, true, false},
      {"handling finished, both fit", 2, 10, 2, 140, 1, 100, true, false, true},
      {"tutorial reserve", 0, 0, 0, 500, 0, 450, true, false, false},
  };
  StartGameplay();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prefs::Set(PrefKeys::SpeedCount, c.speed);
    Prefs::Set(PrefKeys::HandlingCount, c.handling);
    Prefs::Set(PrefKeys::BrakeCount, c.brake);
    Prefs::Set(PrefKeys::Quest_Tutorial4, c.tutorialOver);
    Restart();
    // Set after the restart, since the reload brings back the scene's own price list. Entry 10
    // lies just behind the prices for levels 0 to 9 and holds the tutorial reserve.
    Cars().LevelWiseCash[10] = c.reserve;
    SetCash(c.cash);
    Panel().checkCashAvailableForLevelingUp();
    const int levels[] = {c.speed, c.handling, c.brake};
    const bool expected[] = {c.cash0, c.cash1, c.cash2};
    for (int k = 0; k < 3; ++k) {
      if (levels[k] == 10) continue;  // finished: its row is hidden, its buttons untouched
      EXPECT_EQ(CashShown(k), expected[k]) << "kind " << k;
      // An open kind shows exactly one of its two buttons, so the video button must be the
      // opposite of the cash button.
      EXPECT_EQ(VideoShown(k), !expected[k]) << "kind " << k;
    }
  }
}

TEST_F(Upgrades, StoredLevelsOutsideZeroToTenAreClampedAndLogged) {
  struct Case {
    int stored, readAs;
  };
  StartGameplay();
  for (const Case c : {Case{15, 10}, Case{-3, 0}, Case{10, 10}}) {
    SCOPED_TRACE(c.stored);
    Prefs::Set(PrefKeys::SpeedCount, c.stored);
    // Capturing starts before the restart so that errors logged while the levels load are
    // included. 15 is read as 10 and -3 as 0, each with an error; a stored 10 is valid and must
    // log none.
    eng::LogCapture log;
    Restart();
    SetCash(1000);
    Ui().UperWalaPoweUpsPanel->SetActive(true);  // the refresh reads the levels and the price list
    EXPECT_EQ(TextOf(Ui().UpgradeLevelTexts[0]), "Level" + std::to_string(c.readAs));
    EXPECT_EQ(Ui().ParentOfUpgrades[0]->activeSelf(), c.readAs < 10);
    Cars().UpgradeTheSpeedLevelWise();
    // The purchase works from the clamped level: a stored -3 counts as 0 and goes to 1, while 15
    // counts as 10 and buys nothing.
    EXPECT_EQ(Cars().speedcounter, c.readAs < 10 ? c.readAs + 1 : 10);
    EXPECT_EQ(log.contains(eng::LogLevel::Error, "outside 0..10"), c.stored != c.readAs);
    Ui().UperWalaPoweUpsPanel->SetActive(false);
  }
}

TEST_F(Upgrades, AShortPriceListIsLoggedNotReadPastItsEnd) {
  StartGameplay();
  // Two entries cover levels 0 and 1 only, so level 5 has no price here. The live counter is set
  // by hand, because a restart would also replace the shortened list.
  Cars().LevelWiseCash = {50, 60};
  Prefs::Set(PrefKeys::SpeedCount, 5);
  Cars().speedcounter = 5;
  eng::LogCapture log;
  Ui().UperWalaPoweUpsPanel->SetActive(true);
  EXPECT_TRUE(log.contains(eng::LogLevel::Error, "LevelWiseCash has no entry")) << log.joined(eng::LogLevel::Error);
  // The fixed price for level 5 is 50 + 10 * 5 = 100, so the purchase goes through and leaves 0.
  SetCash(100);
  Cars().UpgradeTheSpeedLevelWise();  // the purchase charges the fixed table, not the list
  EXPECT_EQ(Cash(), 0);
}

TEST_F(Upgrades, TheArrowOpensThePanelAndTheCloserPutsTheArrowBack) {
  StartGameplay();
  Prefs::Set(PrefKeys::Upgrades, 1);
  Ui().NechyWalaArrow->SetActive(true);
  ASSERT_TRUE(Click(Ui().NechyWalaArrow.get()));
  EXPECT_TRUE(Ui().UperWalaPoweUpsPanel->activeSelf());
  EXPECT_TRUE(Ui().FullScreenTouch->activeSelf());
  EXPECT_FALSE(Ui().NechyWalaArrow->activeSelf());
  ASSERT_TRUE(Click(Ui().FullScreenTouch.get()));
  // Closing is given a second of play before the panel, the touch area and the arrow are checked.
  Run(1.0);
  EXPECT_FALSE(Ui().UperWalaPoweUpsPanel->activeSelf());
  EXPECT_FALSE(Ui().FullScreenTouch->activeSelf());
  EXPECT_TRUE(Ui().NechyWalaArrow->activeSelf());
}

}  // namespace

namespace {

// The turbo below its threshold: boosted for its duration, one frame back at the original torque,
// then boosted again; at or above the threshold the original torque stays.
TEST_F(Upgrades, TheTurboBoostsBelowItsSpeedInBurstsAndNeverAbove) {
  StartGameplay();
  CarController& car = Car();
  const float original = car.engineTorque;
  // The component joins a car that is already running; its car and threshold are set before the
  // next frame lets it act.
  TurboSystem& turbo = car.gameObject().AddComponent<TurboSystem>();
  turbo.carController = &car;
  turbo.speedThreshold = 1000.f;  // the standing car is below it
  Frame();
  EXPECT_FLOAT_EQ(car.engineTorque, 2.f * original);
  Run(2.9);
  EXPECT_FLOAT_EQ(car.engineTorque, 2.f * original);
  // The burst is almost over at this point, so its end falls within these 30 frames. A count of 0
  // would mean that bursts join without a gap, and more than 1 that the gap lasts too long.
  int dropped = 0;
  for (int i = 0; i < 30; ++i) {
    Frame();
    if (car.engineTorque == original) ++dropped;
  }
  EXPECT_EQ(dropped, 1) << "one frame at the original torque, then the next burst";
  EXPECT_FLOAT_EQ(car.engineTorque, 2.f * original);

  // A threshold below zero puts even a standing car above it, so nothing has to be driven. The
  // burst in progress must end on the very next frame.
  turbo.speedThreshold = -1.f;  // now the car is above it
  Frame();
  EXPECT_FLOAT_EQ(car.engineTorque, original);
  // Four seconds is longer than one burst, so a burst restarting from an old timer would show up
  // here.
  Run(4.0);
  EXPECT_FLOAT_EQ(car.engineTorque, original);
}

}  // namespace
