/*
 * Forwards the station's and fillers' requests to the economy, quest, shop and level managers.
 * Each function looks its manager up at the moment of the call and keeps no state of its own, so a
 * scene without that manager gives a logged error, a default price or a plain false. The quest
 * functions report a missing manager only through their return value.
 */
#include "stations/StationLinks.h"

#include <string>

#include "economy/EconomyManager.h"
#include "economy/ShopManager.h"
#include "platform/log/Log.h"
#include "quests/QuestsManager.h"

namespace stations {

namespace {
// The scene's price of a litre, used only when the scene has no shop row for gasoline.
constexpr int kDefaultGasolinePrice = 25;
}  // namespace

// The bill: a plain cash change, without the floating label.
void ChargeCash(int cash) {
  if (EconomyManager* economy = EconomyManager::Instance()) {
    economy->AddCash(-cash);
  } else {
    eng::log::Error("Pump bill of " + std::to_string(cash) + " not charged: the scene has no EconomyManager");
  }
}

// With its "+" label, as every reward.
void RewardXp(int xp) {
  if (EconomyManager* economy = EconomyManager::Instance()) {
    economy->AddAmount(0, xp, false, false);
  } else {
    eng::log::Error("Reward of " + std::to_string(xp) + " XP not paid: the scene has no EconomyManager");
  }
}

bool CompleteQuestIfRunning(int questIndex) {
  QuestsManager* quests = QuestsManager::Instance();
  // The negative test comes before the cast: -1 turned into std::size_t would be a huge number,
  // and the whole check keeps the index below inside Quests.
  if (!quests || questIndex < 0 || static_cast<std::size_t>(questIndex) >= quests->Quests.size()) return false;
  const QuestStatus& status = quests->Quests[static_cast<std::size_t>(questIndex)].questStatus;
  if (!status.isActive || status.isCompleted) return false;
  quests->QuestCompleted();  // marks it done, shows the panel and pays the quest's reward once
  return true;
}

bool AnyQuestStarted() {
  QuestsManager* quests = QuestsManager::Instance();
  if (!quests) return false;
  for (const auto& q : quests->Quests) {
    if (q.questStatus.isStarted && !q.questStatus.isCompleted) return true;
  }
  return false;
}

int GasolinePricePerLitre() {
  const ShopManager* shop = ShopManager::Instance();
  // Index 2 needs at least three rows; a shop with two rows falls through to the logged default of
  // 25.
  if (shop && shop->maintenanceItems.size() > 2) return shop->maintenanceItems[2].itemPrice;
  eng::log::Error("Gasoline price: the scene's shop has no gasoline row; using " +
                  std::to_string(kDefaultGasolinePrice) + " a litre");
  return kDefaultGasolinePrice;
}

}  // namespace stations

#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"

namespace stations {

void PopUp(const std::string& message, bool storeButton, bool videoButton) {
  LevelManager* level = LevelManager::Instance();
  if (!level) {
    eng::log::Error("Pop-up \"" + message + "\" not shown: the scene has no LevelManager");
    return;
  }
  // The callbacks run on a later click, so each looks its manager up again then and holds no
  // pointer from the time the pop-up opened. `store` carries its own copy of `hide` for the same
  // reason.
  auto hide = [](int) {
    if (UIManager* ui = UIManager::Instance()) SetShown(ui->popUpPanel, false);
  };
  auto store = [hide](int v) {
    if (LevelManager* lm = LevelManager::Instance()) lm->OnStoreBtnClick();
    hide(v);
  };
  auto video = [](int) {
    if (LevelManager* lm = LevelManager::Instance()) lm->ShowRewardedVideo(100, AdRewardType::Cash);
  };
  level->conFigurePopupPanel(message, store, storeButton, 0, video, videoButton, 100, hide, true, 0,
                             videoButton ? "100" : "");
}

}  // namespace stations
