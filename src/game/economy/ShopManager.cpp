/*
 * Handles purchases of maintenance, weapon and camp items, together with their tutorial steps,
 * hints and pop-ups. A Buy method takes a list position, checks the range and the balance, and on
 * a sale takes the player out of the car, charges the price, saves and puts the item in hand. The
 * balance lives in Prefs under totalCash, the fill of the gasoline can on the hand item with
 * gasolineCanLitres as a fallback, and what is held in LevelManager. Saving has to follow the
 * charge and the ownership change so that the stored game agrees with the cash.
 */
#include "economy/ShopManager.h"

#include <cmath>
#include <string>

#include "economy/EconomyManager.h"
#include "animals/WeaponsManager.h"
#include "economy/PendingRewardedVideo.h"
#include "economy/ShopLinks.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "quests/QuestsManager.h"
#include "services/AdManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/RCCCarHandler.h"
#include "vehicle/CarBootSpace.h"
#include "vehicle/CarManager.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

using shoplinks::ClickSound;
using shoplinks::SendEvent;
using shoplinks::ShowInstruction;

constexpr float kInstructionDelay = 0.4f;
constexpr float kArrowShown = 15.f;
constexpr float kArrowHidden = 5.f;
constexpr int kFirstCampHandItem = 3;  // the camp's hand item is child 3 + its position
const char* const kNotEnoughCash = "You don't have enough cash.";
const char* const kCanFull = "Your fuel can is full";
const char* const kVideoLabel = "100";
constexpr int kVideoCash = 100;

const glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
const glm::vec4 kCoolantHint{1.f, 0.f, 102.f / 255.f, 1.f};

const char* const kWeaponEvents[] = {"Store_Weapons_Knife_bought", "Store_Weapons_Blowgun_bought",
                                     "Store_Weapons_CrossBow_bought", "Store_Weapons_Shotgun_bought",
                                     "Store_Weapons_Rifle_bought"};

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}

void SetCrossHair(bool on) {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* cross = refs ? refs->crossHair.get() : nullptr;
  if (eng::Image* image = cross ? cross->GetComponent<eng::Image>() : nullptr) image->SetEnabled(on);
}

void ColourHitPointText(const glm::vec4& c) {
  UIManager* ui = UIManager::Instance();
  eng::GameObject* go = ui ? ui->hitPointInfoText.get() : nullptr;
  if (eng::Text* text = go ? go->GetComponent<eng::Text>() : nullptr) text->color = c;
}

// Takes the price without checking the balance, so callers run CanAfford first. In the fallback a
// balance of 500 and a price of 120 store 380.
void Charge(int price) {
  if (EconomyManager* economy = EconomyManager::Instance()) {
    economy->AddAmount(price, 0, true, false);
  } else {
    // Without the economy manager the stored balance is still the truth; charge it directly.
    eng::log::Error("ShopManager: the scene has no EconomyManager; the price is taken without a counter");
    Prefs::Set(PrefKeys::totalCash, Prefs::Get(PrefKeys::totalCash) - price);
  }
}

// Hand items are addressed by their child position under PickUpObjects: 0 coolant, 1 oil, 2
// gasoline, and from 3 on the camp items. Null comes back when the parent is missing or the index
// is negative, so callers test the result.
eng::GameObject* HandItem(int index) {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* items = refs ? refs->PickUpObjects.get() : nullptr;
  return items && index >= 0 ? items->child(static_cast<std::size_t>(index)) : nullptr;
}

// A list position that came from a button or the save file: out of range is logged, never used.
template <class List>
bool InRange(const List& list, int p, const char* what) {
  if (p >= 0 && static_cast<std::size_t>(p) < list.size()) return true;
  eng::log::Error(std::string("ShopManager: ") + what + " " + std::to_string(p) + " is not in the catalogue (" +
                  std::to_string(list.size()) + " items); nothing bought");
  return false;
}

void ShowGreenLight() {
  TutorialsManager* tutorials = TutorialsManager::Instance();
  eng::GameObject* light = tutorials ? tutorials->Green_Light.get() : nullptr;
  // A light that is already on is left alone, including its child 3.
  if (!light || light->activeSelf()) return;
  light->SetActive(true);
  if (eng::GameObject* child = light->child(3)) child->SetActive(true);
}

void ShopHand(TutorialsManager& tm, std::size_t i, bool on) {
  if (i < tm.shopHands.size()) SetActive(tm.shopHands[i], on);
}

// The green marker at the bonnet for the oil and coolant lessons; the station's when the scene has
// no marker of its own for them.
const eng::Ref<eng::GameObject>& EngineAndCoolantLight(TutorialsManager& tm) {
  return tm.Green_Light_For_Engine_And_Coolant ? tm.Green_Light_For_Engine_And_Coolant : tm.Green_Light;
}

void Glow(const eng::Ref<eng::GameObject>& go) {
  eng::GameObject* g = go.get();
  if (GlowingMaterial_Setting* glow = g ? g->GetComponent<GlowingMaterial_Setting>() : nullptr) glow->Add_Glowing();
}

}  // namespace

void ShopManager::Start() {
  if (!_levelManager) _levelManager = LevelManager::Instance();
}

void ShopManager::Save() {
  // Falls back to the singleton so that a purchase made before Start has run can still be saved.
  if (LevelManager* level = _levelManager ? _levelManager.get() : LevelManager::Instance()) {
    level->saveGameInternally();
  } else {
    eng::log::Error("ShopManager: the scene has no LevelManager; the purchase was not saved");
  }
}

// Has a side effect: a refusal opens the cash pop-up, so call it once per purchase and not as a
// plain query. A price equal to the balance passes, e.g. 100 against 100.
bool ShopManager::CanAfford(int price) {
  if (price <= Prefs::Get(PrefKeys::totalCash)) return true;
  showPopUppanel(kNotEnoughCash, false, false);
  return false;
}

// Takes a position in weaponItems, not the weaponIndex slot stored in the item; a position outside
// the list reads as not bought.
bool ShopManager::IsWeaponBaughted(int _weaponIndex) const {
  if (_weaponIndex < 0 || static_cast<std::size_t>(_weaponIndex) >= weaponItems.size()) return false;
  return weaponItems[static_cast<std::size_t>(_weaponIndex)].isBaughted;
}

bool ShopManager::isWeaponItemBaughted() const {
  for (const WeaponShopItem& w : weaponItems) {
    if (w.isBaughted) return true;
  }
  return false;
}

void ShopManager::GetPlayerOutOfCar() {
  LevelManager* level = LevelManager::Instance();
  // Without this test the deregistering call would also run for a player on foot.
  if (!level || !level->isPlayerInCar) return;
  if (CarManager* cars = CarManager::Instance()) cars->dDegisterRCCCar(0);
}

// ------------------------------------------------------------------ gasoline can

float ShopManager::GasolineCanLitres() const {
  // The can's own quantity takes precedence; the field answers when the can or its quantity is
  // missing.
  if (eng::GameObject* can = HandItem(2)) {
    if (std::optional<float> q = carparts::PickableQuantity(*can)) return *q;
  }
  return gasolineCanLitres;
}

void ShopManager::SetGasolineCanLitres(float litres) {
  // Both places are written, so the fallback in GasolineCanLitres agrees with the can.
  gasolineCanLitres = litres;
  if (eng::GameObject* can = HandItem(2)) carparts::SetPickableQuantity(*can, litres);
}

void ShopManager::RefreshGasolineRow() {
  const float litres = GasolineCanLitres();
  UIManager* ui = UIManager::Instance();
  if (eng::Image* fill = ui ? ui->gasoline_Filler.get() : nullptr) fill->fillAmount = litres / kGasolineCanCapacity;
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::RectTransform* content = refs && !refs->storeContentParents.empty() ? refs->storeContentParents[0].get() : nullptr;
  // Rows and labels are found by child position: row 2 of the content, then 1 and 1 for the
  // litres, and 2 and 1 for the price. Reordering these children in the scene would make the
  // update miss its texts or write into others.
  eng::GameObject* row = content ? content->gameObject().child(2) : nullptr;
  if (!row) return;
  eng::GameObject* info = row->child(1);
  eng::GameObject* litresGo = info ? info->child(1) : nullptr;
  if (eng::Text* t = litresGo ? litresGo->GetComponent<eng::Text>() : nullptr) {
    // With the default rounding mode 2.5 gives "2 L" and 3.5 gives "4 L".
    t->text = std::to_string(std::lrint(litres)) + " L";  // the current rounding mode: halves to even
  }
  eng::GameObject* price = row->child(2);
  eng::GameObject* priceText = price ? price->child(1) : nullptr;
  if (eng::Text* t = priceText ? priceText->GetComponent<eng::Text>() : nullptr) {
    const int perLitre = maintenanceItems.size() > 2 ? maintenanceItems[2].itemPrice : 0;
    t->text = std::to_string(perLitre) + "/L";
  }
}

// ------------------------------------------------------------------ purchases

void ShopManager::HandItemStep(int position, int can, float litres, int price) {
  // Here position is the catalogue slot given to LevelManager, while can is the hand item's child
  // index, so the two may differ. The item is filled and recorded as held before Charge and Save,
  // so the save comes after the whole purchase.
  LevelManager* level = LevelManager::Instance();
  GetPlayerOutOfCar();
  if (eng::GameObject* item = HandItem(can)) carparts::SetPickableQuantity(*item, litres);
  if (level) {
    level->EnablePickableObject(position);
    if (UIManager* ui = UIManager::Instance()) SetActive(ui->ThrowButton, true);
    level->isHandNotEmpty = true;
    level->currentPickUpID = position;
  }
  Charge(price);
  Save();
  if (level) level->TogglePlayerControlUI(true, true, false);
  if (UIManager* ui = UIManager::Instance()) SetActive(ui->StorePanel, false);
}

// The list position p picks the hint and some tutorial steps, while k, the item's own itemIndex,
// decides what is delivered. With the catalogue in the order coolant, oil, gasoline the two are
// equal; changing that order would separate the hint from the item.
void ShopManager::BuyMaintenanceItem(int p) {
  ClickSound();
  if (!InRange(maintenanceItems, p, "maintenance item")) return;
  const MaintenanceShopItem item = maintenanceItems[static_cast<std::size_t>(p)];
  const int k = item.itemIndex;
  LevelManager* level = LevelManager::Instance();
  TutorialsManager* tutorials = TutorialsManager::Instance();

  // The hint for what to do with the item comes whether or not the purchase goes through.
  if (p == 0) {
    Invoke("coolantInstruction", kInstructionDelay, [this] { coolantInstruction(); });
  } else if (p == 1) {
    Invoke("EngineOilInstruct", kInstructionDelay, [this] { EngineOilInstruct(); });
  } else if (p == 2) {
    if (Prefs::Get(PrefKeys::Gas_StationTutorial) == 1) {
      Invoke("gasolineInstructionAfterTutorial", kInstructionDelay, [this] { gasolineInstructionAfterTutorial(); });
    } else {
      Invoke("gasolineInstruction", kInstructionDelay, [this] { gasolineInstruction(); });
    }
  }

  // Tutorial steps, also before the cash test.
  const bool huntDone = Prefs::Get(PrefKeys::Hunt_Tutorial) == 1 && Prefs::Get(PrefKeys::Quest_Tutorial) == 1;
  if (p == 2 && Prefs::Get(PrefKeys::Quest_Tutorial) == 0) {
    if (tutorials) tutorials->Activate_RccButtons();
    // Shown at once as a passing hint; unless Gas_StationTutorial is 1, gasolineInstruction
    // repeats it 0.4 s later and makes it the standing one.
    ShowInstruction(20, false);
    if (tutorials) SetActive(tutorials->close_Btn, true);
  }
  if (tutorials && Prefs::Get(PrefKeys::Hunt_Tutorial) == 0) {
    ShopHand(*tutorials, 2, false);
    SetActive(tutorials->close_Btn, true);
  }
  if (tutorials && huntDone && Prefs::Get(PrefKeys::Quest_Tutorial2) == 0 && k == 1 && shoplinks::QuestActive(2)) {
    ShopHand(*tutorials, 1, false);
    Glow(tutorials->frontBonnet);
    SetActive(tutorials->close_Btn, true);
    // EngineOil makes the light a one-time step: a second can of oil bought during the lesson does
    // not switch it on again.
    if (!EngineOil) {
      SetActive(EngineAndCoolantLight(*tutorials), true);
      EngineOil = true;
    }
  }
  // The coolant lesson follows the oil lesson: Quest_Tutorial2 must be 1 here and 0 above, so a
  // single purchase cannot run both blocks.
  if (tutorials && huntDone && Prefs::Get(PrefKeys::Quest_Tutorial2) == 1 && Prefs::Get(PrefKeys::Quest_Tutorial3) == 0 &&
      k == 0 && shoplinks::QuestActive(3)) {
    ShopHand(*tutorials, 0, false);
    for (const auto& b : tutorials->shopBtns) {
      if (eng::Button* button = b.get()) button->interactable = true;
    }
    Glow(tutorials->frontBonnet);
    SetActive(tutorials->close_Btn, true);
    if (!Coolant) {
      Coolant = true;
      SetActive(EngineAndCoolantLight(*tutorials), true);
      SetActive(tutorials->Collider_for_engine_coolant, true);
    }
  }

  // Hints and tutorial changes above have already happened by now; the refusal itself ends here
  // with no charge and no save.
  if (!CanAfford(item.itemPrice)) {
    if (UIManager* ui = UIManager::Instance()) {
      SetActive(ui->StoreButton, true);
      SetActive(ui->RewardedButton, true);
    }
    return;
  }
  if (level && level->isPlayerHoldWeapon) {
    if (ReferenceManager* refs = ReferenceManager::Instance(); refs && refs->FpsPlayer) {
      if (auto* fps = refs->FpsPlayer->GetComponent<eng::FirstPersonController>()) fps->SelectWeapon(0);
    }
  }

  if (k == 2) {
    GetPlayerOutOfCar();
    const float litres = GasolineCanLitres();
    // The test looks at the level before filling, and each press adds the item's quantity for one
    // itemPrice. For example, with quantity 1 a can at 3 litres goes to 4, provided 3 is below
    // kGasolineCanFull.
    if (litres < kGasolineCanFull) {
      SetGasolineCanLitres(litres + static_cast<float>(item.quantity));
      Charge(item.itemPrice);
      ShowGreenLight();
      SendEvent("Store_Gasoline_bought");
    } else {
      showPopUppanelForFuelTank(kCanFull, false, false);
      ShowGreenLight();
    }
    // Runs for a full can too, which is put in the hand without a charge.
    if (level) {
      level->EnablePickableObject(p);
      if (UIManager* ui = UIManager::Instance()) SetActive(ui->ThrowButton, true);
      level->isHandNotEmpty = true;
      level->currentPickUpID = p;
    }
    Save();
    if (level) level->TogglePlayerControlUI(true, true, false);
    RefreshGasolineRow();  // the store stays open for another litre
    ColourHitPointText(kWhite);
  } else if (k == 1) {
    HandItemStep(p, 1, 4.f, item.itemPrice);
    SendEvent("Store_EngineOil_bought");
    ColourHitPointText(kWhite);
    if (shoplinks::AnalyticsPresent() && Prefs::Get(PrefKeys::Quest_Tutorial2) == 0 &&
        Prefs::Get(PrefKeys::Hunt_Tutorial) == 1) {
      if (TutorialsManager* t = TutorialsManager::Instance()) t->BonnetOpen = true;  // the bonnet step is next
      SendEvent("Tutorial_17_EngineOilPurchased");
    }
  } else if (k == 0) {
    HandItemStep(p, 0, 2.f, item.itemPrice);
    SendEvent("Store_Coolant_bought");
    ColourHitPointText(kCoolantHint);
    if (shoplinks::AnalyticsPresent() && Prefs::Get(PrefKeys::Quest_Tutorial3) == 0 &&
        Prefs::Get(PrefKeys::Quest_Tutorial2) == 1) {
      if (TutorialsManager* t = TutorialsManager::Instance()) t->BonnetOpen = true;  // the bonnet step is next
      SendEvent("Tutorial_22_CollantPurchased");
    }
  }
}

// The weapon is handed over by the weapons manager; without one the store still closes.
static void SelectWeapon(int weaponIndex) {
  if (WeaponsManager* weapons = WeaponsManager::Instance()) {
    weapons->selectWeaponLocaly(weaponIndex);
  } else if (LevelManager* level = LevelManager::Instance()) {
    eng::log::Error("Shop: the scene has no WeaponsManager; weapon slot " + std::to_string(weaponIndex) + " not handed over");
    level->OnStoreCloseBtnClick();
  }
}

void ShopManager::BuyWeaponItem(int p) {
  ClickSound();
  if (!InRange(weaponItems, p, "weapon")) return;
  WeaponShopItem& item = weaponItems[static_cast<std::size_t>(p)];
  if (item.isBaughted) {
    // Already owned: taking it out again is a selection, not a second sale.
    SelectWeapon(item.weaponIndex);
  } else if (CanAfford(item.itemPrice)) {
    GetPlayerOutOfCar();
    item.isBaughted = true;
    const int weaponIndex = item.weaponIndex;
    Charge(item.itemPrice);
    // Ownership is already set above, so the weapons manager can see the new weapon when it
    // configures and selects.
    if (WeaponsManager* weapons = WeaponsManager::Instance()) weapons->ConfigureBaughtedWeapons();
    SelectWeapon(weaponIndex);
    // Saved at once: the cash is already gone, so the weapon must not wait for the hunting lesson.
    Save();
    if (LevelManager* level = LevelManager::Instance()) level->TogglePlayerControlUI(true, true, false);
    // Names are matched by list position: p = 4 sends the fifth, and a sixth weapon is sold
    // without an event from this list. A negative p cannot get here because InRange has already
    // turned it away.
    if (p < static_cast<int>(std::size(kWeaponEvents))) SendEvent(kWeaponEvents[p]);
  }
  if (p == 0 && Prefs::Get(PrefKeys::Hunt_Tutorial) == 0 && shoplinks::AnalyticsPresent()) {
    SendEvent("Tutorial_12_KnifePurchased");
  }
}

void ShopManager::BuyCampItem(int p) {
  LevelManager* level = LevelManager::Instance();
  // This step needs night, quest 4 active and Quest_Tutorial4 at 0; onetime keeps it from running
  // twice. Since IsDay answers day when there is no cycle, the step cannot run in a scene without
  // one.
  if (!shoplinks::IsDay() && !onetime && Prefs::Get(PrefKeys::Quest_Tutorial4) == 0 && shoplinks::QuestActive(4)) {
    if (QuestsManager* quests = QuestsManager::Instance(); quests && quests->Quest.size() > 4) quests->Quest[4] = false;
    onetime = true;
    if (TutorialsManager* tm = TutorialsManager::Instance()) {
      SetActive(tm->campBuyHandButton, false);
      for (const auto& b : tm->StoreButtonsDisable) {
        if (eng::Button* button = b.get()) button->interactable = true;
      }
      SetActive(tm->close_Btn, true);
      SetActive(tm->weaponDropHand, true);
    }
    ShowInstruction(24, false);
  }
  ClickSound();
  if (!InRange(campItems, p, "camp item")) return;
  const CampShopItem item = campItems[static_cast<std::size_t>(p)];
  UIManager* ui = UIManager::Instance();
  if (!CanAfford(item.itemPrice)) {
    if (ui) {
      SetActive(ui->StoreButton, true);
      SetActive(ui->RewardedButton, true);
    }
    return;
  }
  if (ui) SetActive(ui->Arrow_Downward, true);
  Camp_Opening = true;
  // An earlier cycle is stopped first, or two routines would switch the same arrow on and off out
  // of step. Camp_Opening must be true before the start, as the loop tests it on entry.
  if (_CampCo) StopRoutine(_CampCo);
  _CampCo = StartRoutine(ArrowRoutine());
  GetPlayerOutOfCar();
  // Clears the hand, so that the camp item switched on further down is the one shown.
  if (ReferenceManager* refs = ReferenceManager::Instance(); refs && refs->PickUpObjects) {
    for (const auto& child : refs->PickUpObjects->children()) child->SetActive(false);
  }
  Charge(item.itemPrice);
  if (level) {
    level->isHandNotEmpty = true;
    // The held id counts from the first camp child: p = 2 gives 3 + 2 = 5, the same index HandItem
    // gets below.
    level->currentPickUpID = kFirstCampHandItem + p;
  }
  Save();
  if (level) level->TogglePlayerControlUI(true, true, false);
  if (eng::GameObject* camp = HandItem(kFirstCampHandItem + p)) camp->SetActive(true);
  ShowInstruction(41, false);
  if (level) level->OnStoreCloseBtnClick();
  SendEvent("Store_Camp_bought");
  if (shoplinks::AnalyticsPresent()) SendEvent("Tutorial_27_Camp_Purchased");
}

// Repeats a 20 s cycle: the arrow, switched on by BuyCampItem, stays for 15 s and is hidden for 5
// s. The flag is tested once per cycle, so clearing Camp_Opening alone lets the current cycle
// finish with the arrow on.
eng::Routine ShopManager::ArrowRoutine() {
  while (Camp_Opening) {
    co_await eng::Wait{kArrowShown};
    if (UIManager* ui = UIManager::Instance()) SetActive(ui->Arrow_Downward, false);
    co_await eng::Wait{kArrowHidden};
    if (UIManager* ui = UIManager::Instance()) SetActive(ui->Arrow_Downward, true);
  }
}

// Hides the arrow and stops the routine, which would otherwise show it again later in its cycle.
// An empty handle is skipped.
void ShopManager::stop_Arrow_Co_Routine() {
  if (UIManager* ui = UIManager::Instance()) SetActive(ui->Arrow_Downward, false);
  if (_CampCo) StopRoutine(_CampCo);
}

// ------------------------------------------------------------------ pop-ups

void ShopManager::showPopUppanel(const std::string& _message, bool, bool) {
  // The two bool parameters are ignored. The pop-up is given three callbacks: StoreBtnPanel, a
  // rewarded video for 100 cash, and OffThePopUpPanel.
  LevelManager* level = LevelManager::Instance();
  if (!level) {
    eng::log::Error("ShopManager: the scene has no LevelManager; \"" + _message + "\" not shown");
    return;
  }
  const AdManager* ads = AdManager::Instance();
  // A video is requested now, while the player reads the message, so that one may be ready when
  // the button is pressed.
  if (ads && !ads->isRewardedVideoLoaded()) PendingRewardedVideo::LoadRequest();
  level->conFigurePopupPanel(
      _message, [this](int) { StoreBtnPanel(); }, true, 0,
      [](int) {
        // LevelManager is looked up again when pressed, not captured, because the callback runs
        // after this method has set up the pop-up.
        if (LevelManager* l = LevelManager::Instance()) l->ShowRewardedVideo(kVideoCash, AdRewardType::Cash);
      },
      true, 0, [this](int) { OffThePopUpPanel(); }, true, 0, kVideoLabel);
}

void ShopManager::showPopUppanelForFuelTank(const std::string& _message, bool, bool _isRewarded) {
  LevelManager* level = LevelManager::Instance();
  if (!level) return;
  const AdManager* ads = AdManager::Instance();
  if (ads && !ads->isRewardedVideoLoaded() && CarManager::Instance()) PendingRewardedVideo::LoadRequest();
  // No store callback is given, and _isRewarded is passed along with the video callback;
  // BuyMaintenanceItem passes false. Closing leaves the crosshair alone, unlike OffThePopUpPanel.
  level->conFigurePopupPanel(
      _message, nullptr, false, 0,
      [](int) {
        if (LevelManager* l = LevelManager::Instance()) l->ShowRewardedVideo(kVideoCash, AdRewardType::Cash);
      },
      _isRewarded, 0,
      [](int) {
        if (UIManager* ui = UIManager::Instance()) SetActive(ui->popUpPanel, false);
      },
      true, 0, kVideoLabel);
}

void ShopManager::showPopUppanelToRepairCar(const std::string& _message, bool, bool) {
  LevelManager* level = LevelManager::Instance();
  if (!level) return;
  const AdManager* ads = AdManager::Instance();
  if (ads && !ads->isRewardedVideoLoaded() && CarManager::Instance()) PendingRewardedVideo::LoadRequest();
  level->conFigurePopupPanel(
      _message, nullptr, false, 0,
      [](int) {
        if (LevelManager* l = LevelManager::Instance()) l->ShowRewardedVideoToRepairCar(true);
      },
      true, 0, [this](int) { OffThePopUpPanel(); }, true, 0, kVideoLabel);
  // Hidden while the pop-up is open; OffThePopUpPanel, given as the closing callback, brings it
  // back.
  SetCrossHair(false);
}

void ShopManager::OffThePopUpPanel() {
  if (UIManager* ui = UIManager::Instance()) SetActive(ui->popUpPanel, false);
  SetCrossHair(true);
}

void ShopManager::StoreBtnPanel() {
  // The message is closed before the currency panel opens, so the two are not open together.
  if (UIManager* ui = UIManager::Instance()) SetActive(ui->popUpPanel, false);
  if (LevelManager* level = LevelManager::Instance()) level->OpenCurrencyPanel(3);
}

// ------------------------------------------------------------------ timed hints

void ShopManager::coolantInstruction() { ShowInstruction(7, true); }
// Like its neighbours, this runs 0.4 s after the purchase press through Invoke and makes its hint
// the standing one.
void ShopManager::EngineOilInstruct() { ShowInstruction(8, true); }
void ShopManager::gasolineInstruction() { ShowInstruction(20, true); }
void ShopManager::gasolineInstructionAfterTutorial() { ShowInstruction(37, true); }

void ShopManager::Reflect(eng::Reflector<ShopManager>& r) {
  using S = ShopManager;
  // The string names are what lookups by name depend on, so renaming one breaks whoever uses it.
  // gasolineCanLitres exposes the stored field, not the can's own quantity, and _CampCo is shown
  // as whether the routine is running.
  r.field("maintenanceItems", &S::maintenanceItems)
      .field("weaponItems", &S::weaponItems)
      .field("campItems", &S::campItems)
      .field("_levelManager", &S::_levelManager)
      .field("EngineOil", &S::EngineOil)
      .field("Coolant", &S::Coolant)
      .field("onetime", &S::onetime)
      .field("Camp_Opening", &S::Camp_Opening)
      .field("gasolineCanLitres", &S::gasolineCanLitres)
      .property("_CampCo", [](const S& s) { return s._CampCo.IsRunning(); })
      .property("isWeaponItemBaughted", [](const S& s) { return s.isWeaponItemBaughted(); })
      .op("BuyMaintenanceItem", &S::BuyMaintenanceItem)
      .op("BuyWeaponItem", &S::BuyWeaponItem)
      .op("BuyCampItem", &S::BuyCampItem)
      .op("IsWeaponBaughted", &S::IsWeaponBaughted)
      .op("GetPlayerOutOfCar", &S::GetPlayerOutOfCar)
      .op("OffThePopUpPanel", &S::OffThePopUpPanel)
      .op("StoreBtnPanel", &S::StoreBtnPanel)
      .op("stop_Arrow_Co_Routine", &S::stop_Arrow_Co_Routine)
      .op("coolantInstruction", &S::coolantInstruction)
      .op("EngineOilInstruct", &S::EngineOilInstruct)
      .op("gasolineInstruction", &S::gasolineInstruction)
      .op("gasolineInstructionAfterTutorial", &S::gasolineInstructionAfterTutorial);
}
