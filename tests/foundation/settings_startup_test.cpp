// The settings start-up of the gameplay scene: one-time wipe, first-run values, the upgrade values
// applied to the car, and its place before every other component's start-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "economy/ShopManager.h"
#include "GameFixture.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/SaveAndLoadDataManager.h"
#include "platform/log/Log.h"
#include "scenes/GameplayScene.h"
#include "foundation/ConstantsManager.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "services/AdManager.h"
#include "services/AnalyticsInitialize.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace {

using foundation_test::GameFixture;

// Every key with its type and exact value.
std::map<std::string, std::string> Snapshot(const eng::SettingsStore& s) {
  std::map<std::string, std::string> out;
  for (const std::string& key : s.Keys()) {
    char buf[64];
    switch (*s.TypeOf(key)) {
      case eng::SettingsStore::ValueType::Int: std::snprintf(buf, sizeof buf, "int %d", s.GetInt(key)); break;
      case eng::SettingsStore::ValueType::Float: std::snprintf(buf, sizeof buf, "float %a", s.GetFloat(key)); break;
      case eng::SettingsStore::ValueType::String: std::snprintf(buf, sizeof buf, "string"); break;
    }
    out[key] = buf;
  }
  return out;
}

void Set(eng::SettingsStore& s, const IntPref& p, int v) { s.SetInt(p.key, v); }
void Set(eng::SettingsStore& s, const FloatPref& p, float v) { s.SetFloat(p.key, v); }
int Get(const eng::SettingsStore& s, const IntPref& p) { return s.GetInt(p.key, p.fallback); }
float Get(const eng::SettingsStore& s, const FloatPref& p) { return s.GetFloat(p.key, p.fallback); }

class SettingsStartUp : public GameFixture {
 protected:
  CarController& car() { return *CarManager::Instance()->playerCar; }
};

TEST_F(SettingsStartUp, FreshInstallationGetsTheFirstRunStateAndTheBaseUpgrades) {
  eng::LogCapture logs;
  StartGameplay();

  // The wipe finds no save file, and neither does the load.
  std::size_t notFound = 0;
  for (const auto& line : logs.errorLines()) notFound += line.find("File Not Found ") != std::string::npos;
  EXPECT_EQ(notFound, 2u) << logs.joined(eng::LogLevel::Error);

  const eng::SettingsStore& s = store();
  EXPECT_EQ(Get(s, PrefKeys::OnlyOneTime), 1);
  EXPECT_EQ(Get(s, PrefKeys::tutorial), 1);
  EXPECT_EQ(Get(s, PrefKeys::totalCash), 400);
  EXPECT_EQ(Get(s, PrefKeys::currentXPs), 0);
  EXPECT_TRUE(s.HasKey("currentXPs"));
  EXPECT_FLOAT_EQ(Get(s, PrefKeys::carFuel), 4.f);
  EXPECT_FLOAT_EQ(Get(s, PrefKeys::carEngineOil), 50.f);
  EXPECT_FLOAT_EQ(Get(s, PrefKeys::carCoolent), 40.f);
  // The day-night clock has run one frame from the first-run hour.
  EXPECT_NEAR(Get(s, PrefKeys::totalSecondsPassed), 0.4f, 1e-3f);
  EXPECT_FLOAT_EQ(Get(s, PrefKeys::SpeedUpgrade), 140.f);
  EXPECT_FLOAT_EQ(Get(s, PrefKeys::BrakeUpgrade), 3500.f);
  EXPECT_FLOAT_EQ(Get(s, PrefKeys::HandlingUpgrade), 22.f);
  // Floats and ints are kept as their own types: a reader of the other type would see 0.
  EXPECT_EQ(s.TypeOf("carFuel"), eng::SettingsStore::ValueType::Float);
  EXPECT_EQ(s.TypeOf("totalCash"), eng::SettingsStore::ValueType::Int);

  EXPECT_FLOAT_EQ(car().maxspeed, 140.f);
  EXPECT_FLOAT_EQ(car().brakeTorque, 3500.f);
  EXPECT_FLOAT_EQ(car().steerAngle, 22.f);
  EXPECT_FLOAT_EQ(CarManager::HandleStaticUpgrades, 22.f);
  EXPECT_EQ(CarManager::Instance()->speedcounter, 0);

  // The level controller's start-up save wrote the file after the start-up.
  EXPECT_TRUE(std::filesystem::exists(savePath()));
  EXPECT_EQ(eng::AnalyticsService::Of(engine()).CountLogged("T_1_Started"), 1u) << "the walking lesson is pending";
}

TEST_F(SettingsStartUp, ProgressWithoutTheWipeFlagIsWipedIncludingTheSaveFile) {
  // An earlier install: progress, upgrades and a save file with a bought knife, but no "OnlyOneTime".
  StartGameplay();
  ShopManager::Instance()->weaponItems[0].isBaughted = true;
  ASSERT_TRUE(SaveAndLoadDataManager::Instance()->SaveData("Trailmoor"));
  store().DeleteAll();
  Set(store(), PrefKeys::tutorial, 1);
  Set(store(), PrefKeys::totalCash, 9999);
  Set(store(), PrefKeys::Movement_Tutorial, 1);
  Set(store(), PrefKeys::SpeedFirst, 1);
  Set(store(), PrefKeys::SpeedUpgrade, 200.f);
  Set(store(), PrefKeys::SpeedCount, 6);

  StartGameplay();

  EXPECT_EQ(Get(store(), PrefKeys::totalCash), 400);
  EXPECT_FALSE(store().HasKey("Movement_Tutorial"));
  EXPECT_FALSE(store().HasKey("SpeedFirst"));
  EXPECT_FLOAT_EQ(Get(store(), PrefKeys::SpeedUpgrade), 140.f);
  EXPECT_FLOAT_EQ(car().maxspeed, 140.f);
  EXPECT_EQ(CarManager::Instance()->speedcounter, 0);
  EXPECT_FALSE(ShopManager::Instance()->weaponItems[0].isBaughted) << "the old save file must be gone";
}

// Also the state after a game over: the fluids it stored stay, nothing is reset.
TEST_F(SettingsStartUp, LaterStartOverwritesOnlyUpgradeValuesWhoseFirstPurchaseFlagIsZero) {
  StartGameplay();
  eng::SettingsStore& s = store();
  Set(s, PrefKeys::totalCash, 1234);
  Set(s, PrefKeys::currentXPs, 77);
  Set(s, PrefKeys::carMiles, 321.5f);
  Set(s, PrefKeys::carFuel, 10.f);  // what a game over leaves
  Set(s, PrefKeys::carEngineOil, 50.f);
  Set(s, PrefKeys::carCoolent, 40.f);
  Set(s, PrefKeys::totalSecondsPassed, 0.83f);
  Set(s, PrefKeys::Movement_Tutorial, 1);
  Set(s, PrefKeys::Car_Tutorials, 1);
  Set(s, PrefKeys::SpeedFirst, 1);
  Set(s, PrefKeys::SpeedUpgrade, 165.f);
  Set(s, PrefKeys::SpeedCount, 5);
  Set(s, PrefKeys::BrakeFirst, 0);
  Set(s, PrefKeys::BrakeUpgrade, 4200.f);  // not the player's own: no brake upgrade was bought
  Set(s, PrefKeys::BrakeCount, 2);
  Set(s, PrefKeys::HandlingFirst, 1);
  Set(s, PrefKeys::HandlingUpgrade, 27.f);
  Set(s, PrefKeys::HandlingCount, 5);
  auto before = Snapshot(s);

  StartGameplay();

  auto after = Snapshot(s);
  EXPECT_FLOAT_EQ(Get(s, PrefKeys::BrakeUpgrade), 3500.f);
  before.erase("BrakeUpgrade");
  after.erase("BrakeUpgrade");
  // The day-night clock has run one frame on from the stored hour.
  EXPECT_NEAR(Get(s, PrefKeys::totalSecondsPassed), 0.83f, 1e-3f);
  before.erase("totalSecondsPassed");
  after.erase("totalSecondsPassed");
  EXPECT_EQ(after, before);

  EXPECT_FLOAT_EQ(car().maxspeed, 165.f);
  EXPECT_FLOAT_EQ(car().brakeTorque, 3500.f);
  EXPECT_FLOAT_EQ(car().steerAngle, 27.f);
  EXPECT_FLOAT_EQ(CarManager::HandleStaticUpgrades, 27.f);
  EXPECT_EQ(CarManager::Instance()->speedcounter, 5);
  EXPECT_EQ(CarManager::Instance()->Brakecounter, 2);
  EXPECT_EQ(CarManager::Instance()->Handlingcounter, 5);
}

TEST_F(SettingsStartUp, RefuelledAtAPumpMeansTheGasStationLessonIsDone) {
  StartGameplay();
  Set(store(), PrefKeys::GasHasBeenFilled, 1);
  ASSERT_EQ(Get(store(), PrefKeys::Gas_StationTutorial), 0);
  StartGameplay();
  EXPECT_EQ(Get(store(), PrefKeys::Gas_StationTutorial), 1);
}

TEST_F(SettingsStartUp, TutorialStartIsReportedWhileTheWalkingLessonIsPendingAndAnalyticsIsPresent) {
  // The analytics service lives across scene loads; it arrives from an earlier scene.
  eng::GameObject& service = engine().CreateObject("Analytics");
  service.AddComponent<AnalyticsInitialize>();
  engine().DontDestroyOnLoad(service);
  for (int walked : {0, 1}) {
    SCOPED_TRACE("Movement_Tutorial " + std::to_string(walked));
    Set(store(), PrefKeys::OnlyOneTime, 1);
    Set(store(), PrefKeys::Movement_Tutorial, walked);
    const std::size_t before = eng::AnalyticsService::Of(engine()).CountLogged("T_1_Started");
    StartGameplay();
    EXPECT_EQ(eng::AnalyticsService::Of(engine()).CountLogged("T_1_Started") - before, walked == 0 ? 1u : 0u);
  }
}

// Reads what the start-up writes, in its own Start with the default execution order.
class SettingsReader : public eng::Component {
 public:
  void Start() override { cashSeen = Prefs::Get(PrefKeys::totalCash); }
  int cashSeen = -1;
};

TEST_F(SettingsStartUp, RunsBeforeComponentsCreatedEarlierInTheScene) {
  engine().RegisterScene(7, "ReaderFirst", [](eng::Engine& e) {
    e.CreateObject("Reader").AddComponent<SettingsReader>();
    scenes::BuildGameplayScene(e);
  });
  ASSERT_TRUE(engine().LoadScene(7));
  engine().Tick(1.0 / 60.0);
  EXPECT_EQ(engine().FindObjectOfType<SettingsReader>()->cashSeen, 400);
}

TEST_F(SettingsStartUp, FirstAdShowsOneInterstitialAndOnlyWhenTheAdvertWrapperIsThere) {
  StartGameplay();
  ConstantsManager& constants = *ConstantsManager::Instance();
  eng::AdService& service = eng::AdService::Of(engine());
  engine().Destroy(AdManager::Instance()->gameObject());
  engine().Tick(1.0 / 60.0);
  constants.FirstAd();  // no wrapper: nothing to do
  EXPECT_FALSE(service.showing());

  AdManager& ads = engine().CreateObject("Ads").AddComponent<AdManager>();
  ads.interstitial = service.Preload(eng::AdKind::Interstitial);

  constants.FirstAd();
  EXPECT_TRUE(ads.firstTimeAdShown);
  EXPECT_TRUE(service.showing());
  while (service.showing()) engine().Tick(0.5);  // the advert closes itself headless
  ads.interstitial = service.Preload(eng::AdKind::Interstitial);
  constants.FirstAd();
  EXPECT_FALSE(service.showing()) << "the first advert is shown once";
}

// Code may touch settings where no store is attached (a bare engine); that works and is logged once.
TEST(PrefsWithoutAStore, ReadsAndWritesGoToAStandInStore) {
  eng::LogCapture logs;
  eng::Engine bare;
  ASSERT_EQ(bare.settings(), nullptr);
  Prefs::Set(PrefKeys::totalCash, 250);
  Prefs::SetFloat("standInProbe", 1.5f);
  EXPECT_EQ(Prefs::Get(PrefKeys::totalCash), 250);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("standInProbe"), 1.5f);
  EXPECT_TRUE(Prefs::DeleteKey("standInProbe"));
  Prefs::DeleteKey("totalCash");
  std::size_t notices = 0;
  for (const auto& line : logs.errorLines()) notices += line.find("no settings store") != std::string::npos;
  EXPECT_LE(notices, 1u);
}

}  // namespace
