// Car upgrades of the car manager: ten levels each of top speed, handling (steering angle) and
// braking (brake torque), bought with cash or granted for a rewarded video, the level-up banners and
// the upgrade panel's opening and closing. Every value is written to the settings store at once.
#include <string>

#include "economy/EconomyManager.h"
#include "economy/MoveWithTween.h"
#include "economy/ShopLinks.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAnimation.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/CheckUpgradesScript.h"

namespace {

// Seconds a level-up banner stays up before BannerOff runs; a further banner of the same kind
// starts the count again.
constexpr float kBannerTime = 1.5f;

// What differs between the three kinds, by slot 0 speed, 1 handling, 2 brake.
struct Kind {
  const char* name;
  // The stored level, 0 to kUpgradeLevels; ApplyUpgrade writes it after each step.
  const IntPref* count;
  const IntPref* first;
  const FloatPref* value;
  // The base for the first step, read when no value is stored yet: the first brake upgrade stores
  // FirstRunValues::BrakeUpgrade + 350.
  float firstRunValue;
  float step;
  // Builds the settings key of the flag that marks one level as taken. Its argument is the level
  // being left, so the step from 3 to 4 uses key 3.
  std::string (*flagKey)(int);
  const char* banner;
  const char* cashEvent;
  const char* videoEvent;
};

// The row order is a contract: the 0, 1 and 2 passed to BuyLevel and ApplyUpgrade, the counter
// choices, kOff in ShowBanner and the UI's text lists all count in this order, so a row cannot
// move alone.
const Kind kKinds[3] = {
    {"speed", &PrefKeys::SpeedCount, &PrefKeys::SpeedFirst, &PrefKeys::SpeedUpgrade, FirstRunValues::SpeedUpgrade, 5.f,
     &PrefKeys::SpeedLevelKey, "MAX SPEED LEVEL ", "SF_Driving_0_SpeedUp_Cash", "SF_Driving_0_SpeedUp_RV"},
    {"handling", &PrefKeys::HandlingCount, &PrefKeys::HandlingFirst, &PrefKeys::HandlingUpgrade,
     FirstRunValues::HandlingUpgrade, 1.f, &PrefKeys::HandlingLevelKey, "HANDLING LEVEL ",
     "SF_Driving_0_HandlingUp_Cash", "SF_Driving_0_HandlingUp_RV"},
    {"brake", &PrefKeys::BrakeCount, &PrefKeys::BrakeFirst, &PrefKeys::BrakeUpgrade, FirstRunValues::BrakeUpgrade,
     350.f, &PrefKeys::BrakeLevelKey, "BRAKING LEVEL ", "SF_Driving_0_BrakingUp_Cash", "SF_Driving_0_BrakingUp_RV"},
};

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}

// A slot the scene's list lacks, or one left unwired, is skipped without a message.
void SetText(const std::vector<eng::Ref<eng::Text>>& texts, int i, const std::string& s) {
  if (i >= 0 && static_cast<std::size_t>(i) < texts.size()) {
    if (eng::Text* t = texts[static_cast<std::size_t>(i)].get()) t->text = s;
  }
}

void SetArrowInteractable(UIManager& ui, bool on) {
  eng::GameObject* arrow = ui.NechyWalaArrow.get();
  if (eng::Button* b = arrow ? arrow->GetComponent<eng::Button>() : nullptr) b->interactable = on;
}

}  // namespace

// Both ends are valid, because kUpgradeLevels itself means finished. With ten levels, -3 reads as
// 0 and 14 as 10, each with an error logged. Only the returned value is corrected; the caller
// decides whether to keep it.
int CarManager::ClampLevel(int level, const char* kind) {
  if (level >= 0 && level <= kUpgradeLevels) return level;
  const int clamped = level < 0 ? 0 : kUpgradeLevels;
  eng::log::Error(std::string("CarManager: stored ") + kind + " level " + std::to_string(level) +
                  " is outside 0.." + std::to_string(kUpgradeLevels) + "; read as " + std::to_string(clamped));
  return clamped;
}

// An absent price comes back as nullopt, not 0, so a caller cannot take a short price list for a
// free level.
std::optional<int> CarManager::LevelCash(int i) const {
  if (i >= 0 && static_cast<std::size_t>(i) < LevelWiseCash.size()) return LevelWiseCash[static_cast<std::size_t>(i)];
  eng::log::Error("CarManager: LevelWiseCash has no entry " + std::to_string(i) + " (it has " +
                  std::to_string(LevelWiseCash.size()) + ")");
  return std::nullopt;
}

// ------------------------------------------------------------------ buying and granting levels

void CarManager::BuyLevel(int kind, bool withCash) {
  const Kind& k = kKinds[kind];
  int& counter = kind == 0 ? speedcounter : kind == 1 ? Handlingcounter : Brakecounter;
  // The counter is a reference, so this corrects the manager's own field before it picks a price
  // and a flag key.
  counter = ClampLevel(counter, k.name);
  // Level 9 still passes and leads to 10; at 10 there is nothing left to buy.
  if (counter > kUpgradeLevels - 1) return;
  // The balance is read afresh from the store, so the test below does not rest on an older copy in
  // the field.
  total = Prefs::Get(PrefKeys::totalCash);
  const int price = UpgradePrice(counter);
  // Exactly enough cash is accepted: 500 buys a level priced 500. A video grant skips this test,
  // and ApplyUpgrade then ignores the price.
  if (withCash && total < price) return;
  const std::string flag = k.flagKey(counter);
  // Cash and video share one flag per kind and level, so a level taken one way is not charged or
  // applied again the other way. The key must be built before ApplyUpgrade raises the counter.
  if (Prefs::GetInt(flag) == 1) return;
  Prefs::SetInt(flag, 1);
  ApplyUpgrade(kind, k.step, price, withCash);
}

void CarManager::UpgradeTheSpeedLevelWise() { BuyLevel(0, true); }
void CarManager::UpgradeTheHandlingLevelWise() { BuyLevel(1, true); }
void CarManager::UpgradeTheBrakeLevelWise() { BuyLevel(2, true); }
void CarManager::UpgradeTheSpeedLevelWiseOnRv() { BuyLevel(0, false); }
void CarManager::UpgradeTheHandlingLevelWiseForRV() { BuyLevel(1, false); }
void CarManager::UpgradeTheBrakeLevelWiseForRV() { BuyLevel(2, false); }

// These direct forms bypass BuyLevel, so the caller answers for enough cash, the level limit and
// the taken flag. The float is an amount added to the stored value, not the new maximum:
// UpgradeSpeed(5, 100) raises the top speed by 5.
void CarManager::UpgradeSpeed(float maxSpeed, int cashDeduction) { ApplyUpgrade(0, maxSpeed, cashDeduction, true); }
void CarManager::UpgradeHandling(float maxHandling, int cashDeduction) {
  ApplyUpgrade(1, maxHandling, cashDeduction, true);
}
void CarManager::UpgradeBrake(float maxBrake, int cashDeduction) { ApplyUpgrade(2, maxBrake, cashDeduction, true); }
void CarManager::UpgradeSpeedForRv(float maxSpeed) { ApplyUpgrade(0, maxSpeed, 0, false); }
void CarManager::UpgradeHandlingForRv(float maxHandling) { ApplyUpgrade(1, maxHandling, 0, false); }
void CarManager::UpgradeBrakeForRV(float maxBrake) { ApplyUpgrade(2, maxBrake, 0, false); }

// Carries out one step without asking whether it is allowed: stores the new value, hands it to the
// car, settles the price, raises the level, then refreshes the texts, panel and banner. The store
// is written even when there is no car or UI, so the upgrade is kept.
void CarManager::ApplyUpgrade(int kind, float step, int cashDeduction, bool withCash) {
  const Kind& k = kKinds[kind];
  EconomyManager* economy = EconomyManager::Instance();
  // The floating cash label uses the upgrade timing until cashAnimSpeed clears it.
  if (eng::GameObject* label = economy ? economy->cashAnimObj.get() : nullptr) {
    if (MoveWithTween* tween = label->GetComponent<MoveWithTween>()) tween->cashAtUpgrade = true;
  }
  Prefs::Set(*k.first, 1);
  // Steps add up from the stored value, not from the car's current one, so a change made to the
  // car during play does not leak into the upgrade.
  const float value = Prefs::GetFloat(k.value->key, k.firstRunValue) + step;
  Prefs::Set(*k.value, value);
  if (CarController* car = playerCar.get()) {
    if (kind == 0) car->maxspeed = value;
    if (kind == 1) {
      // The simulation derives steerAngle from the low-speed angle each step; set both, as start-up does.
      car->orgSteerAngle = value;
      car->steerAngle = value;
    }
    if (kind == 2) car->brakeTorque = value;
  }
  if (kind == 1) HandleStaticUpgrades = value;

  if (withCash) {
    if (economy) {
      economy->AddAmount(cashDeduction, 0, true, false);
    } else {
      // Without the economy manager the price comes straight off the stored balance: 1000 less 300
      // leaves 700.
      eng::log::Error("CarManager: the scene has no EconomyManager; the upgrade price is taken without a counter");
      Prefs::Set(PrefKeys::totalCash, Prefs::Get(PrefKeys::totalCash) - cashDeduction);
    }
  }
  int& counter = kind == 0 ? speedcounter : kind == 1 ? Handlingcounter : Brakecounter;
  // The clamp holds the counter at the limit: from 10, the sum 11 is logged and read back as 10.
  counter = ClampLevel(counter + 1, k.name);
  Prefs::Set(*k.count, counter);

  UIManager* ui = UIManager::Instance();
  if (ui) {
    SetText(ui->UpgradeLevelTexts, kind, "Level" + std::to_string(counter));
    // The text now shows the price of the following level. If the list has no entry for it, the
    // old text stays.
    if (static_cast<std::size_t>(counter) < LevelWiseCash.size()) {
      SetText(ui->CashTexts, kind, std::to_string(LevelWiseCash[static_cast<std::size_t>(counter)]));
    }
  }
  eng::GameObject* panel = ui ? ui->UperWalaPoweUpsPanel.get() : nullptr;
  CheckUpgradesScript* check = panel ? panel->GetComponent<CheckUpgradesScript>() : nullptr;
  const std::string banner = k.banner + std::to_string(counter);
  if (withCash) {
    // The refresh reads the levels back from the store, so it has to come after the new count is
    // written above.
    if (check) check->checkingSystemForUpgrading();
    ShowBanner(kind, banner);
  } else {
    ShowBanner(kind, banner);
    if (check) check->checkingSystemForUpgrading();
  }
  if (shoplinks::AnalyticsPresent()) shoplinks::SendEvent(withCash ? k.cashEvent : k.videoEvent);
}

// ------------------------------------------------------------------ level-up banners

void CarManager::ShowBanner(int kind, const std::string& str) {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  const eng::Ref<eng::GameObject>& banner =
      kind == 0 ? ui->LevelUpPanel : kind == 1 ? ui->LevelUpPanelHandling : ui->LevelUpPanelBraking;
  eng::Text* text = (kind == 0 ? ui->LevelUpText : kind == 1 ? ui->LevelUpHandlingText : ui->LevelUpBrakingText).get();
  // The arrow is both locked and hidden while a banner is up. BannerOff only unlocks it;
  // PowerUpPanelBandKaro is what shows it again.
  SetArrowInteractable(*ui, false);
  if (text) text->text = str;
  SetActive(banner, true);
  SetActive(ui->NechyWalaArrow, false);
  // Each kind has its own timer name, so a handling banner does not cancel the closing of a speed
  // banner.
  static const char* const kOff[] = {"LevelUpPanelOff", "LevelUpPanelOffHandling", "LevelUpPanelOffBraking"};
  // Drops the timer of an earlier banner of this kind, which would close the new one too soon:
  // with banners at 0 s and 1 s, the panel closes at 2.5 s, not 1.5 s.
  CancelInvoke(kOff[kind]);
  Invoke(kOff[kind], kBannerTime, [this, kind] { BannerOff(kind); });
}

void CarManager::BannerOff(int kind) {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  eng::GameObject* banner =
      (kind == 0 ? ui->LevelUpPanel : kind == 1 ? ui->LevelUpPanelHandling : ui->LevelUpPanelBraking).get();
  // Runs once the banner is gone, perhaps well after this call when an outro plays, so it looks
  // the managers up again. The arrow is unlocked only while the player is in the car.
  auto after = [this] {
    UIManager* u = UIManager::Instance();
    if (!u) return;
    LevelManager* level = LevelManager::Instance();
    if (level && level->isPlayerInCar) SetArrowInteractable(*u, true);
    // With all three kinds at the limit there is nothing left to buy, so the arrow to the panel is
    // hidden.
    if (speedcounter > kUpgradeLevels - 1 && Handlingcounter > kUpgradeLevels - 1 && Brakecounter > kUpgradeLevels - 1) {
      SetActive(u->NechyWalaArrow, false);
    }
  };
  if (!banner) return;
  if (eng::UiAnimation* anim = banner->GetComponent<eng::UiAnimation>()) {
    // The callback holds a Ref and tests it when the outro ends, instead of relying on the raw
    // pointer until then.
    eng::Ref<eng::GameObject> keep(banner);
    anim->PlayOutro([keep, after] {
      if (eng::GameObject* b = keep.get()) b->SetActive(false);
      after();
    });
  } else {
    banner->SetActive(false);
    after();
  }
}

// These show or close a banner and nothing more; no level, value or cash changes.
void CarManager::LevelUp(std::string str) { ShowBanner(0, str); }
void CarManager::LevelUpHandling(std::string str) { ShowBanner(1, str); }
void CarManager::LevelUpBraking(std::string str) { ShowBanner(2, str); }
void CarManager::LevelUpPanelOff() { BannerOff(0); }
void CarManager::LevelUpPanelOffHandling() { BannerOff(1); }
void CarManager::LevelUpPanelOffBraking() { BannerOff(2); }

// ------------------------------------------------------------------ the panel

void CarManager::NechyWalaPowerUpClick() {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  // Enabling the panel also runs CheckUpgradesScript::OnEnable when that component sits on it,
  // which brings the rows up to date.
  SetActive(ui->UperWalaPoweUpsPanel, true);
  SetActive(ui->FullScreenTouch, true);
  SetActive(ui->NechyWalaArrow, false);
}

void CarManager::PowerUpPanelBandKaro() {
  UIManager* ui = UIManager::Instance();
  eng::GameObject* panel = ui ? ui->UperWalaPoweUpsPanel.get() : nullptr;
  if (!panel) return;
  // Shared by both ways of closing. The panel must stay active until its outro has played, so it
  // is switched off here and not before.
  auto after = [] {
    UIManager* u = UIManager::Instance();
    if (!u) return;
    SetActive(u->UperWalaPoweUpsPanel, false);
    SetActive(u->FullScreenTouch, false);
    // The arrow returns only when the stored Upgrades value is 1.
    if (Prefs::Get(PrefKeys::Upgrades) == 1) SetActive(u->NechyWalaArrow, true);
  };
  if (eng::UiAnimation* anim = panel->GetComponent<eng::UiAnimation>()) {
    anim->PlayOutro(after);
  } else {
    after();
  }
}

void CarManager::ReflectUpgrades(eng::Reflector<CarManager>& r) {
  using C = CarManager;
  r.field("LevelWiseCash", &C::LevelWiseCash)
      .field("totalCash", &C::totalCash)
      .field("total", &C::total)
      .op("UpgradeTheSpeedLevelWise", &C::UpgradeTheSpeedLevelWise)
      .op("UpgradeTheHandlingLevelWise", &C::UpgradeTheHandlingLevelWise)
      .op("UpgradeTheBrakeLevelWise", &C::UpgradeTheBrakeLevelWise)
      .op("UpgradeTheSpeedLevelWiseOnRv", &C::UpgradeTheSpeedLevelWiseOnRv)
      .op("UpgradeTheHandlingLevelWiseForRV", &C::UpgradeTheHandlingLevelWiseForRV)
      .op("UpgradeTheBrakeLevelWiseForRV", &C::UpgradeTheBrakeLevelWiseForRV)
      .op("UpgradeSpeed", &C::UpgradeSpeed)
      .op("UpgradeHandling", &C::UpgradeHandling)
      .op("UpgradeBrake", &C::UpgradeBrake)
      .op("UpgradeSpeedForRv", &C::UpgradeSpeedForRv)
      .op("UpgradeHandlingForRv", &C::UpgradeHandlingForRv)
      .op("UpgradeBrakeForRV", &C::UpgradeBrakeForRV)
      .op("LevelUp", &C::LevelUp)
      .op("LevelUpHandling", &C::LevelUpHandling)
      .op("LevelUpBraking", &C::LevelUpBraking)
      .op("LevelUpPanelOff", &C::LevelUpPanelOff)
      .op("LevelUpPanelOffHandling", &C::LevelUpPanelOffHandling)
      .op("LevelUpPanelOffBraking", &C::LevelUpPanelOffBraking)
      .op("NechyWalaPowerUpClick", &C::NechyWalaPowerUpClick)
      .op("PowerUpPanelBandKaro", &C::PowerUpPanelBandKaro);
}
