// The refuelling dial on its own: a bare scene with the meter, its needles and texts, and the shop
// that prices a litre. No car: the tank side is covered by the station tests in the real scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/EconomyManager.h"
#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "stations/RefuelingManager.h"

namespace {

using eng::GameObject;

class MeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.reset();  // a table row starts a fresh scene; the old one goes before its store
    store = eng::SettingsStore::InMemory();
    engine = std::make_unique<eng::Engine>();
    engine->SetSettings(store.get());
    engine->CreateObject("Economy").AddComponent<EconomyManager>();
    shop = &engine->CreateObject("Shop").AddComponent<ShopManager>();
    shop->maintenanceItems.resize(3);
    shop->maintenanceItems[2].itemPrice = 25;
    GameObject& go = engine->CreateObject("Meter");
    meter = &go.AddComponent<RefuelingManager>();
    meter->targetNeedle = &engine->CreateObject("TargetNeedle", &go);
    GameObject& progress = engine->CreateObject("ProgressNeedle", &go);
    engine->CreateObject("Image", &progress);
    meter->progressNeedle = &progress;
    for (auto* field : {&meter->currentAmountText, &meter->fuelOrderedText, &meter->accuracyText}) {
      *field = &engine->CreateObject("Text", &go).AddComponent<eng::Text>();
    }
    Prefs::Set(PrefKeys::totalCash, 5000);
    Frame(1.0 / 60.0);
  }
  void Frame(double dt) { engine->Tick(dt); }
  void Run(double seconds, double dt = 1.0 / 60.0) {
    const double end = engine->clock().time + seconds;
    while (engine->clock().time < end - 1e-9) Frame(dt);
  }
  // Starts an order and waits for the dial to come up.
  void Order(float litres) {
    meter->StartFueling(litres);
    Run(0.3);
    ASSERT_TRUE(meter->waitToStart);
  }
  // One fixed step.
  void Step() { Frame(0.02); }
  // The held button's last step reads the needle at `angle`; the release on the next step rates it.
  void ReleaseAt(float angle) {
    meter->progressNeedleAngleZ = angle;
    meter->PressFueling();
    Step();
    meter->UnPressFueling();
    Step();
  }
  std::string Accuracy() const { return meter->accuracyText->text; }

  std::unique_ptr<eng::SettingsStore> store;
  std::unique_ptr<eng::Engine> engine;
  ShopManager* shop = nullptr;
  RefuelingManager* meter = nullptr;
};

TEST_F(MeterTest, AThirtySixLitreOrderSetsItsWindowTextsAndTargetNeedle) {
  Order(36.f);
  EXPECT_FLOAT_EQ(meter->lowerLimit, 34.2f);
  EXPECT_FLOAT_EQ(meter->upperLimit, 39.6f);
  EXPECT_NEAR(meter->targetNeedleAngleZ, 8.8f, 1e-4f);
  EXPECT_EQ(meter->fuelOrderedText->text, "36.00");
  EXPECT_EQ(meter->currentAmountText->text, "0.00");
  EXPECT_EQ(Accuracy(), "0.00");
}

// Where the player lets go on a 36-litre order, and the mark and bill that follow.
TEST_F(MeterTest, AccuracyMarkAndBillByWhereThePlayerLetsGo) {
  struct Case {
    const char* name;
    float litres;
    const char* mark;
    int bill;
  };
  const Case cases[] = {
      {"at the lower limit", 34.2f, "0.0", 855},
      {"0.4 litres under", 35.6f, "8.0", 889},  // the needle reads 35.5999: the bill is truncated
      {"a litre under", 35.f, "4.0", 875},
      {"a tenth of the window over", 36.36f, "9.0", 900},
      {"over by nine tenths of the window", 36.f + 0.9f * 3.6f, "1.0", 900},
      {"just below the upper limit", 39.59f, "0.0", 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Order(36.f);
    ReleaseAt(RefuelingManager::kZeroAngle - c.litres * meter->factor);
    EXPECT_FALSE(meter->workAble);
    EXPECT_EQ(Accuracy(), c.mark);
    EXPECT_EQ(meter->totalEarned, c.bill) << "billed for at most the litres ordered";
  }
}

TEST_F(MeterTest, ReleasingExactlyOnTheOrderGivesTen) {
  const float angle = 8.8f;
  Order(meter->LitresAt(angle));
  ReleaseAt(angle);
  EXPECT_EQ(Accuracy(), "10.0");
}

TEST_F(MeterTest, ReleasingUnderTheWindowChangesNothingAndPressingAgainGoesOnFromTheSameNeedle) {
  Order(36.f);
  meter->PressFueling();
  Run(1.0);
  meter->UnPressFueling();
  Run(0.5);
  EXPECT_TRUE(meter->workAble);
  const float stopped = meter->progressNeedleAngleZ;
  EXPECT_LT(stopped, RefuelingManager::kZeroAngle);
  meter->PressFueling();
  Step();
  EXPECT_FLOAT_EQ(meter->progressNeedleAngleZ, stopped - RefuelingManager::kStepDegrees);
}

TEST_F(MeterTest, HoldingPastTheUpperLimitEndsWithZeroKeepsTheTextAndBillsOnlyTheOrder) {
  Order(10.f);
  meter->PressFueling();
  for (int i = 0; i < 1000 && meter->workAble; ++i) Step();
  EXPECT_FALSE(meter->workAble);
  EXPECT_FLOAT_EQ(meter->accuracy, 0.f);
  EXPECT_EQ(Accuracy(), "0.00");
  EXPECT_GE(meter->currentFuelAmount, meter->upperLimit);
  EXPECT_LT(meter->currentFuelAmount, meter->upperLimit + 0.3f / 2.2f + 1e-3f) << "stops at the first step past";
  EXPECT_EQ(meter->totalEarned, 250);
  Run(6.0);
  EXPECT_EQ(Prefs::Get(PrefKeys::totalCash), 5000 - 250);
}

// Outside the refuel quest the bill used to be taken twice (once as the bill, again with the XP).
TEST_F(MeterTest, TheBillComesOffTheCashOnceAndTenXpAreAdded) {
  Prefs::Set(PrefKeys::currentXPs, 7);
  Order(20.f);
  ReleaseAt(RefuelingManager::kZeroAngle - 20.f * meter->factor);
  const int bill = meter->totalEarned;
  ASSERT_GT(bill, 0);
  Run(6.0);
  EXPECT_EQ(Prefs::Get(PrefKeys::totalCash), 5000 - bill);
  EXPECT_EQ(Prefs::Get(PrefKeys::currentXPs), 17);
  EXPECT_FALSE(meter->refuelingMode);
  EXPECT_FALSE(meter->waitToStart);
}

// The pump's cash check reads the shop's price; the bill used a fixed 25 whatever the shop said.
TEST_F(MeterTest, TheBillUsesTheShopsPricePerLitre) {
  shop->maintenanceItems[2].itemPrice = 40;
  Order(10.f);
  ReleaseAt(RefuelingManager::kZeroAngle - 10.f * meter->factor);
  EXPECT_EQ(meter->totalEarned, 400);
}

// An order of nothing would have billed a negative amount: paid the player.
TEST_F(MeterTest, AnOrderOfNoLitresOrLessIsIgnored) {
  for (float litres : {0.f, -12.f}) {
    SCOPED_TRACE(litres);
    eng::LogCapture capture;
    meter->StartFueling(litres);
    Run(3.0);
    EXPECT_FALSE(meter->refuelingMode);
    EXPECT_FALSE(meter->waitToStart);
    EXPECT_EQ(Prefs::Get(PrefKeys::totalCash), 5000);
    EXPECT_TRUE(capture.contains(eng::LogLevel::Error, "was ignored"));
  }
}

// A second order before the first one's reset would be wiped by that reset, leaving the dial up
// with a dead button.
TEST_F(MeterTest, ASecondOrderBeforeTheResetIsIgnored) {
  Order(20.f);
  ReleaseAt(RefuelingManager::kZeroAngle - 20.f * meter->factor);
  Run(3.5);  // the player is on foot again, the reset is 2 s away
  ASSERT_TRUE(meter->refuelingMode);
  meter->StartFueling(15.f);
  EXPECT_FLOAT_EQ(meter->fuelOrdered, 20.f) << "the running order stands";
  EXPECT_FALSE(meter->workAble);
  Run(3.0);
  EXPECT_FALSE(meter->refuelingMode);
  EXPECT_FLOAT_EQ(meter->fuelOrdered, 0.f);
  Order(15.f);
  EXPECT_TRUE(meter->workAble) << "the next order after the reset runs";
  EXPECT_FLOAT_EQ(meter->fuelOrdered, 15.f);
}

// The fill is tied to fixed steps: the same holds give the same litres, mark and bill at any frame
// rate. Holds are whole tenths of a second, which every one of these rates divides.
TEST(MeterFrameRate, TheSameHoldsGiveTheSameResultAtThirtySixtyAndOneHundredTwentyFps) {
  struct Result {
    float litres;
    std::string mark;
    int bill;
    int cash;
  };
  auto run = [](double fps) {
    auto store = eng::SettingsStore::InMemory();
    auto engine = std::make_unique<eng::Engine>();
    engine->SetSettings(store.get());
    engine->CreateObject("Economy").AddComponent<EconomyManager>();
    auto& shop = engine->CreateObject("Shop").AddComponent<ShopManager>();
    shop.maintenanceItems.resize(3);
    shop.maintenanceItems[2].itemPrice = 25;
    GameObject& go = engine->CreateObject("Meter");
    auto& meter = go.AddComponent<RefuelingManager>();
    meter.accuracyText = &engine->CreateObject("Text", &go).AddComponent<eng::Text>();
    Prefs::Set(PrefKeys::totalCash, 2000);
    const double dt = 1.0 / fps;
    auto runFor = [&](double seconds) {
      const int frames = static_cast<int>(seconds * fps + 0.5);
      for (int i = 0; i < frames; ++i) engine->Tick(dt);
    };
    runFor(0.1);
    meter.StartFueling(20.f);
    runFor(0.3);
    for (double hold : {1.5, 0.7, 0.8}) {  // three holds with pauses between them
      meter.PressFueling();
      runFor(hold);
      meter.UnPressFueling();
      runFor(0.2);
    }
    runFor(6.0);
    return Result{meter.LitresAt(meter.progressNeedleAngleZ), meter.accuracyText->text, meter.totalEarned,
                  Prefs::Get(PrefKeys::totalCash)};
  };
  const Result base = run(60.0);
  EXPECT_NE(base.mark, "0.00") << "the holds end inside the window";
  EXPECT_LT(base.cash, 2000);
  for (double fps : {30.0, 120.0}) {
    SCOPED_TRACE(fps);
    const Result r = run(fps);
    EXPECT_FLOAT_EQ(r.litres, base.litres);
    EXPECT_EQ(r.mark, base.mark);
    EXPECT_EQ(r.bill, base.bill);
    EXPECT_EQ(r.cash, base.cash);
  }
}

}  // namespace
