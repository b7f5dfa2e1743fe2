/*
 * Brings the upgrade panel in line with the car manager's levels and the stored cash, each time
 * the panel is enabled and after each upgrade. One call runs four independent passes over the
 * three kinds, always in the slot order speed, handling, brake, which the UI lists must share.
 * Texts and hidden rows follow the car manager's live counters, while the choice of buttons reads
 * levels and cash from the store, so both must be up to date before a refresh.
 */
#include "vehicle/CheckUpgradesScript.h"

#include <string>

#include "economy/PendingRewardedVideo.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/UIManager.h"
#include "services/AdManager.h"
#include "vehicle/CarManager.h"

namespace {

// A list shorter than three or an unwired slot is passed over, so a partly wired panel still
// refreshes the rest.
void SetActive(const std::vector<eng::Ref<eng::GameObject>>& list, int i, bool on) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return;
  if (eng::GameObject* g = list[static_cast<std::size_t>(i)].get()) g->SetActive(on);
}

void SetText(const std::vector<eng::Ref<eng::Text>>& list, int i, const std::string& s) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return;
  if (eng::Text* t = list[static_cast<std::size_t>(i)].get()) t->text = s;
}

// Reads the manager's live counter and clamps only the copy; the field itself is left alone.
int Counter(const CarManager& cars, int kind) {
  const int raw = kind == 0 ? cars.speedcounter : kind == 1 ? cars.Handlingcounter : cars.Brakecounter;
  return CarManager::ClampLevel(raw, kind == 0 ? "speed" : kind == 1 ? "handling" : "brake");
}

}  // namespace

void CheckUpgradesScript::OnEnable() {
  const AdManager* ads = AdManager::Instance();
  // Asks for a video as the panel opens if none is loaded, since the rows may offer one in place
  // of cash.
  if (ads && !ads->isRewardedVideoLoaded()) PendingRewardedVideo::LoadRequest();
  checkingSystemForUpgrading();
}

void CheckUpgradesScript::checkingSystemForUpgrading() {
  UpdateLevelText();
  UpdateCashText();
  checkCashAvailableForLevelingUp();
  checkUpgradesLevel();
}

void CheckUpgradesScript::UpdateLevelText() {
  CarManager* cars = CarManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (!cars || !ui) return;
  for (int k = 0; k < 3; ++k) SetText(ui->UpgradeLevelTexts, k, "Level" + std::to_string(Counter(*cars, k)));
}

void CheckUpgradesScript::UpdateCashText() {
  CarManager* cars = CarManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (!cars || !ui) return;
  for (int k = 0; k < 3; ++k) {
    const int c = Counter(*cars, k);
    // A level with no entry in the price list keeps the text it had.
    if (static_cast<std::size_t>(c) < cars->LevelWiseCash.size()) {
      SetText(ui->CashTexts, k, std::to_string(cars->LevelWiseCash[static_cast<std::size_t>(c)]));
    }
  }
}

void CheckUpgradesScript::checkUpgradesLevel() {
  CarManager* cars = CarManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (!cars || !ui) return;
  for (int k = 0; k < 3; ++k) {
    // Rows are only ever hidden here; nothing in this class shows one again.
    if (Counter(*cars, k) > CarManager::kUpgradeLevels - 1) SetActive(ui->ParentOfUpgrades, k, false);
  }
}

void CheckUpgradesScript::checkCashAvailableForLevelingUp() {
  CarManager* cars = CarManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (!cars || !ui) return;
  cars->totalCash = Prefs::Get(PrefKeys::totalCash);
  speedCount = CarManager::ClampLevel(Prefs::Get(PrefKeys::SpeedCount), "speed");
  handlingCount = CarManager::ClampLevel(Prefs::Get(PrefKeys::HandlingCount), "handling");
  brakeCount = CarManager::ClampLevel(Prefs::Get(PrefKeys::BrakeCount), "brake");

  int available = 0;
  const int tutorialOver = Prefs::Get(PrefKeys::Quest_Tutorial4);
  // Before the tutorial value reaches 1, the price at index kUpgradeLevels is held back: with 1000
  // cash and 200 there, 800 counts as available. The list therefore needs an entry past the ten
  // levels; without it the buttons stay as they were.
  if (tutorialOver == 0) {
    const std::optional<int> reserve = cars->LevelCash(CarManager::kUpgradeLevels);
    if (!reserve) return;
    available = cars->totalCash - *reserve;
  } else if (tutorialOver == 1) {
    available = cars->totalCash;
  } else {
    return;
  }

  const int levels[3] = {speedCount, handlingCount, brakeCount};
  int sum = 0;
  bool covered = true;
  for (int k = 0; k < 3; ++k) {
    if (levels[k] == CarManager::kUpgradeLevels) continue;  // finished: its row is hidden
    const std::optional<int> price = cars->LevelCash(levels[k]);
    // A missing price ends the pass; kinds already handled keep their new buttons and later ones
    // their old.
    if (!price) return;
    // Prices add up across the open kinds. With 1000 available and prices 300, 500 and 400, the
    // sums are 300, 800 and 1200, so speed and handling offer cash and brake the video.
    sum += *price;
    // From the first kind the cash cannot cover, every later kind offers the video instead.
    if (covered && sum > available) covered = false;
    SetActive(ui->CashButtons, k, covered);
    SetActive(ui->RVButtons, k, !covered);
  }
}

void CheckUpgradesScript::Reflect(eng::Reflector<CheckUpgradesScript>& r) {
  using C = CheckUpgradesScript;
  r.field("speedCount", &C::speedCount)
      .field("handlingCount", &C::handlingCount)
      .field("brakeCount", &C::brakeCount)
      .op("checkingSystemForUpgrading", &C::checkingSystemForUpgrading)
      .op("UpdateLevelText", &C::UpdateLevelText)
      .op("UpdateCashText", &C::UpdateCashText)
      .op("checkCashAvailableForLevelingUp", &C::checkCashAvailableForLevelingUp)
      .op("checkUpgradesLevel", &C::checkUpgradesLevel);
}
