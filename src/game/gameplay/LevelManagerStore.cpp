// The store panel, its four tabs (0 maintenance, 1 weapons, 2 camp, 3 currency) and the weapon
// selection panel of the gameplay controller. The purchases themselves are ShopManager's.
#include <string>

#include "economy/ShopLinks.h"
#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarManager.h"

namespace {

using shoplinks::ClickSound;

// Compared with a strict greater-than, so a counter has to reach 10 before it counts as past the
// cap.
constexpr int kUpgradeLevelCap = 9;

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}

// Row r of store tab `tab`, or null.
eng::GameObject* Row(ReferenceManager& refs, int tab, std::size_t r) {
  // A tab outside the list, or one without a content parent, gives null here and 0 in RowCount, so
  // loops over such a tab do nothing.
  if (tab < 0 || static_cast<std::size_t>(tab) >= refs.storeContentParents.size()) return nullptr;
  eng::RectTransform* content = refs.storeContentParents[static_cast<std::size_t>(tab)].get();
  return content ? content->gameObject().child(r) : nullptr;
}

std::size_t RowCount(ReferenceManager& refs, int tab) {
  if (tab < 0 || static_cast<std::size_t>(tab) >= refs.storeContentParents.size()) return 0;
  eng::RectTransform* content = refs.storeContentParents[static_cast<std::size_t>(tab)].get();
  return content ? content->gameObject().children().size() : 0;
}

// The price text is child 1 of the row's third child. If a part is missing, the row keeps its
// text.
void SetPriceText(eng::GameObject& row, int price) {
  eng::GameObject* priceEl = row.child(2);
  eng::GameObject* text = priceEl ? priceEl->child(1) : nullptr;
  if (eng::Text* t = text ? text->GetComponent<eng::Text>() : nullptr) t->text = std::to_string(price);
}

// Owned goods hide their price; the rest show it.
template <class List>
void ShowOwnership(ReferenceManager& refs, int tab, const List& items) {
  // The list's order must match the order of the rows in the scene, since row r shows item r.
  // Items beyond the last row are not displayed.
  for (std::size_t r = 0, n = RowCount(refs, tab); r < n; ++r) {
    eng::GameObject* row = Row(refs, tab, r);
    eng::GameObject* priceEl = row ? row->child(2) : nullptr;
    if (!priceEl) continue;
    // Surplus rows are logged one by one and left untouched; going on would read past the end of
    // the list.
    if (r >= items.size()) {
      eng::log::Error("LevelManager: store tab " + std::to_string(tab) + " has a row " + std::to_string(r) +
                      " without a catalogue item");
      continue;
    }
    priceEl->SetActive(!items[r].isBaughted);
    if (!items[r].isBaughted) SetPriceText(*row, items[r].itemPrice);
  }
}

}  // namespace

// Only raises the two flags; the panel itself is opened by OnStoreBtnClick.
void LevelManager::onStoreClick() {
  onStore = true;
  onStoreBtnClick = true;
}

void LevelManager::OnStoreBtnClick() {
  UIManager* ui = _UIManager.get();
  if (!ui || !ui->StorePanel) {
    eng::log::Error("LevelManager: the scene has no store panel");
    return;
  }
  if (ui->NechyWalaArrow && ui->NechyWalaArrow->activeSelf()) ui->NechyWalaArrow->SetActive(false);
  // The slow-down before the store may have raised the brakes; give the car back its bought torque.
  if (CarManager* cars = CarManager::Instance()) cars->RestoreUpgradeBrakeTorque();

  TogglePlayerControlUI(false, false, true);
  SetActive(ui->StorePanel, true);
  // The store opens on tab 0 with its prices refreshed. StoreTab, called from there, also plays
  // the click sound, so this method plays none.
  OpenMaintenanceStorePanel(0);

  if (TutorialsManager* tutorials = TutorialsManager::Instance()) {
    SetActive(tutorials->ShopHandButton, false);
    SetActive(tutorials->Shop_CutOut, false);
  }
  if (eng::GameObject* strip = ui->instructionPanel.get()) {
    if (eng::GameObject* text = strip->child(0)) text->SetActive(true);
  }
  if (eng::Text* speed = ui->MPHMeter.get()) speed->gameObject().SetActive(true);

  // The guided tutorial's locks and hands that open with the store.
  if (ShopManager* shop = _shopManager ? _shopManager.get() : ShopManager::Instance()) {
    // Runs last, when the panel and its first tab are already showing, so the tab setup above
    // can't undo what these steps change.
    shop->StoreOpenedTutorialSteps(*this);
  }
}

// Shows one tab and hides the others. The index must fit both the panel list and the button list;
// a bad one returns before anything is hidden, so the current tab stays up.
void LevelManager::StoreTab(int _index) {
  ReferenceManager* refs = _referenceManager.get();
  if (!refs) return;
  if (_index < 0 || static_cast<std::size_t>(_index) >= refs->storePanels.size() ||
      static_cast<std::size_t>(_index) >= refs->storeActiveButtons.size()) {
    eng::log::Error("LevelManager: there is no store tab " + std::to_string(_index));
    return;
  }
  // Everything goes off before the chosen pair goes on; in the reverse order the chosen tab would
  // be hidden too.
  for (const auto& b : refs->storeActiveButtons) SetActive(b, false);
  for (const auto& p : refs->storePanels) SetActive(p, false);
  SetActive(refs->storeActiveButtons[static_cast<std::size_t>(_index)], true);
  SetActive(refs->storePanels[static_cast<std::size_t>(_index)], true);
  ClickSound();
}

// Refreshes the prices, then shows the tab. The index selects the rows and the panel, but the
// prices come from maintenanceItems whatever the index is.
void LevelManager::OpenMaintenanceStorePanel(int _index) {
  ReferenceManager* refs = _referenceManager.get();
  ShopManager* shop = _shopManager ? _shopManager.get() : ShopManager::Instance();
  if (refs && shop) {
    for (std::size_t r = 0, n = RowCount(*refs, _index); r < n; ++r) {
      // Row 2 is left to ShopManager instead of taking its price from the catalogue here. Other
      // rows beyond the catalogue are skipped without a log entry.
      if (r == 2) {
        shop->RefreshGasolineRow();
      } else if (eng::GameObject* row = Row(*refs, _index, r); row && r < shop->maintenanceItems.size()) {
        SetPriceText(*row, shop->maintenanceItems[r].itemPrice);
      }
    }
  }
  StoreTab(_index);
}

void LevelManager::OpenWeaponStorePanel(int _index) {
  ReferenceManager* refs = _referenceManager.get();
  ShopManager* shop = _shopManager ? _shopManager.get() : ShopManager::Instance();
  // The tutorial steps come before ownership is read, so a change they make to an item shows in
  // the rows at once.
  if (shop) shop->WeaponTabTutorialSteps();
  if (refs && shop) ShowOwnership(*refs, _index, shop->weaponItems);
  StoreTab(_index);
}

void LevelManager::OpenCampStorePanel(int _index) {
  ReferenceManager* refs = _referenceManager.get();
  ShopManager* shop = _shopManager ? _shopManager.get() : ShopManager::Instance();
  if (shop) shop->CampTabTutorialSteps(*this);
  if (refs && shop) ShowOwnership(*refs, _index, shop->campItems);
  StoreTab(_index);
}

// Nothing is refreshed for this tab; its rows appear as they last stood.
void LevelManager::OpenCurrencyPanel(int _index) { StoreTab(_index); }

void LevelManager::OnStoreCloseBtnClick() {
  onStoreBtnClick = false;
  ClickSound();
  TogglePlayerControlUI(true, true, false);
  if (UIManager* ui = _UIManager.get()) SetActive(ui->StorePanel, false);
  // Closing the store is an occasion for an interstitial.
  EventAds = true;
  CheckIfAdvertisementTime();
  if (isPlayerInCar) ShowUpgradeHint();
}

// Called when the pause, quest or store panel closes with the player in the car. With Upgrades at
// 1, the first call shows the power-ups panel and later ones show the arrow.
void LevelManager::ShowUpgradeHint() {
  UIManager* ui = _UIManager.get();
  if (!ui) return;
  if (Prefs::Get(PrefKeys::Upgrades) == 1) {
    if (Prefs::Get(PrefKeys::CarFirstTime) == 0) {
      // Saved as soon as the introduction is shown, so the next call takes the arrow branch.
      Prefs::Set(PrefKeys::CarFirstTime, 1);
      SetActive(ui->UperWalaPoweUpsPanel, true);
      SetActive(ui->FullScreenTouch, true);
    } else if (Prefs::Get(PrefKeys::CarFirstTime) == 1) {
      SetActive(ui->NechyWalaArrow, true);
    }
  }
  // Checked last so that it overrides the arrow just shown. All three counters must be past the
  // cap: 10, 10 and 10 hide it, while 10, 10 and 9 leave it.
  CarManager* cars = CarManager::Instance();
  if (cars && cars->speedcounter > kUpgradeLevelCap && cars->Brakecounter > kUpgradeLevelCap &&
      cars->Handlingcounter > kUpgradeLevelCap) {
    SetActive(ui->NechyWalaArrow, false);
  }
}

void LevelManager::OnWeaponBtnClick() {
  ClickSound();
  TogglePlayerControlUI(false, false, true);
  if (UIManager* ui = _UIManager.get()) SetActive(ui->weaponSelectionPanel, true);
}

void LevelManager::OnWeaponBackBtnClick() {
  ClickSound();
  TogglePlayerControlUI(true, true, false);
  if (UIManager* ui = _UIManager.get()) SetActive(ui->weaponSelectionPanel, false);
  // Lowers the mark that buyStoreWeaponBtnClick sets during the hunting lesson.
  if (Prefs::Get(PrefKeys::WeaponBought) == 1) Prefs::Set(PrefKeys::WeaponBought, 0);
}

void LevelManager::buyStoreWeaponBtnClick(int _weaponIndex) {
  ShopManager* shop = _shopManager ? _shopManager.get() : ShopManager::Instance();
  if (!shop) {
    eng::log::Error("LevelManager: the scene has no ShopManager; nothing bought");
    return;
  }
  shop->BuyWeaponItem(_weaponIndex);
  // The hunting lesson's first weapon moves the lesson on whether or not it could be paid for.
  if (_weaponIndex == 0 && Prefs::Get(PrefKeys::Hunt_Tutorial) == 0) {
    shop->KnifeLessonTutorialSteps();
    shoplinks::ShowInstruction(21, false);
    // Closes the condition above, so buying weapon 0 again is a plain purchase and doesn't spawn a
    // second tutorial animal.
    Prefs::Set(PrefKeys::Hunt_Tutorial, 1);
    Prefs::Set(PrefKeys::WeaponBought, 1);
    fire = true;
    if (TutorialsManager* tutorials = TutorialsManager::Instance()) tutorials->SpawnTutorialAnimal();
  }
}

// The action and fire buttons are exclusive: holding a weapon shows fire, otherwise action shows.
// The flag is stored even without a UIManager.
void LevelManager::playerHoldWeapon(bool _isflag) {
  isPlayerHoldWeapon = _isflag;
  if (UIManager* ui = _UIManager.get()) {
    SetActive(ui->ActionButton, !_isflag);
    SetActive(ui->FireButton, _isflag);
  }
}
