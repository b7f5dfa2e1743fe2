#include "scenes/ShopBuild.h"

#include <string>
#include <utility>
#include <vector>

#include "economy/EconomyManager.h"
#include "economy/GameTest.h"
#include "economy/MoveWithTween.h"
#include "economy/ShopManager.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiBuild.h"
#include "vehicle/CarManager.h"
#include "vehicle/CheckUpgradesScript.h"
#include "vehicle/SpeedUpgradeRV.h"

namespace scenes {

namespace {

using eng::GameObject;
using namespace ui;

constexpr glm::vec4 kFuelColor{0.95f, 0.75f, 0.15f, 1.f};
constexpr glm::vec4 kRowColor{1.f, 1.f, 1.f, 0.08f};


using ui::OnClick;  // the Button overload; this one adds the playing screen's object refs

template <class M, class Fn>
void OnClick(const eng::Ref<GameObject>& go, Fn fn) {
  eng::Button* b = go ? go->GetComponent<eng::Button>() : nullptr;
  if (!b) {
    eng::log::Error("ShopBuild: a button to wire is missing from the playing screen");
    return;
  }
  OnClick<M>(*b, std::move(fn));
}

// ---- the floating "+N" / "-N" labels: they appear just under their counters (clear of the panels)
// and drift up into them

void BuildEconomy(GameObject& canvas, GameplayScene& s) {
  GameObject& managerObject = s.managers->CreateChild("EconomyManager");
  EconomyManager& economy = managerObject.AddComponent<EconomyManager>();
  UIManager& ui = *s.ui;
  // Same rectangle as the HUD, so the labels and the counters share one anchor space.
  GameObject& layer = Stretched(canvas, "EconomyLabels");
  struct LabelDef {
    const char* name;
    glm::vec2 start;
    eng::Text* counter;
    eng::Ref<GameObject>* obj;
    eng::Ref<eng::Text>* text;
  };
  for (const LabelDef& d : {LabelDef{"CashLabel", {-40.f, -170.f}, ui.gamePlayCoinsText.get(), &economy.cashAnimObj,
                                     &economy.animCashText},
                            LabelDef{"XPLabel", {-40.f, -230.f}, ui.gamePlayXPText.get(), &economy.xpAnimObj,
                                     &economy.animXPText}}) {
    GameObject& start = Element(layer, std::string(d.name) + "Start", d.start, {260.f, 60.f}, kTopRight);
    eng::Text& label = Label(layer, d.name, "", d.start, {260.f, 60.f}, kTopRight, 44.f);
    label.alignment = eng::TextAnchor::MiddleRight;
    label.bold = true;
    MoveWithTween& tween = label.gameObject().AddComponent<MoveWithTween>();
    tween.CashAndXp = true;
    tween.initialTransform = &start;
    if (d.counter) tween.endObjTransform = &d.counter->gameObject();
    label.gameObject().SetActive(false);
    *d.obj = &label.gameObject();
    *d.text = &label;
  }
}

// ---- the store

// A row is a button without a label: child 0 its name, child 1 the info element, child 2 the price.
eng::GameObject& StoreRow(GameObject& content, std::size_t r) {
  // Five weapons fit the tab.
  const float y = -40.f - 115.f * static_cast<float>(r);
  return Button(content, "Row" + std::to_string(r), "", {0.f, y}, {1500.f, 100.f}, kTop).gameObject();
}

void FillRow(GameObject& row, const std::string& name, int price) {
  Label(row, "Name", name, {40.f, 0.f}, {600.f, 80.f}, kLeft).alignment = eng::TextAnchor::MiddleLeft;
  GameObject& info = Element(row, "Info", {700.f, 0.f}, {300.f, 80.f}, kLeft);
  AddImage(info, {0.f, 0.f, 0.f, 0.f});
  Label(info, "Icon", "", {0.f, 0.f}, {60.f, 60.f}, kLeft);
  Label(info, "Litres", "", {80.f, 0.f}, {200.f, 60.f}, kLeft);
  GameObject& priceEl = Element(row, "Price", {-40.f, 0.f}, {300.f, 80.f}, kRight);
  AddImage(priceEl, {0.f, 0.f, 0.f, 0.3f}, "cash");
  Label(priceEl, "CashIcon", "$", {0.f, 0.f}, {60.f, 60.f}, kLeft);
  Label(priceEl, "PriceText", std::to_string(price), {70.f, 0.f}, {220.f, 60.f}, kLeft);
}

void BuildStore(const UiLayers& layers, const GameplayValues& values, GameplayScene& s) {
  ReferenceManager& refs = *s.references;
  UIManager& ui = *s.ui;
  GameObject& store = Panel(*layers.panels, "StorePanel", "STORE");
  // Opaque: the playing screen's own counters and buttons must not show through.
  store.GetComponent<eng::Image>()->color.a = 1.f;
  ui.StorePanel = &store;
  // The store's own cash counter sits top left, clear of the title and of the close button.
  Label(store, "CashIcon", "$", {40.f, -40.f}, {60.f, 60.f}, kTopLeft, 40.f);
  eng::Text& coins = Label(store, "CoinsText", "0", {100.f, -40.f}, {300.f, 60.f}, kTopLeft, 40.f);
  coins.alignment = eng::TextAnchor::MiddleLeft;
  ui.StorePlayCoinsText = &coins;

  // Four tabs: 0 maintenance, 1 weapons, 2 camp, 3 currency. Each row: child 1 an info element (the
  // gasoline row shows its litres in that element's child 1), child 2 the price element whose child 1
  // is the price text.
  const char* tabNames[] = {"Maintenance", "Weapons", "Camp", "Currency"};
  using Open = void (LevelManager::*)(int);
  const Open opens[] = {&LevelManager::OpenMaintenanceStorePanel, &LevelManager::OpenWeaponStorePanel,
                        &LevelManager::OpenCampStorePanel, &LevelManager::OpenCurrencyPanel};
  std::vector<std::vector<std::pair<std::string, int>>> rows(3);
  for (const auto& i : values.maintenanceItems) rows[0].emplace_back(i.name, i.itemPrice);
  for (const auto& i : values.weaponItems) rows[1].emplace_back(i.name, i.itemPrice);
  for (const auto& i : values.campItems) rows[2].emplace_back(i.name, i.itemPrice);
  for (int tab = 0; tab < 4; ++tab) {
    const float x = -540.f + 360.f * static_cast<float>(tab);
    eng::Button& tabButton = Button(store, std::string(tabNames[tab]) + "Tab", tabNames[tab], {x, -140.f},
                                    {340.f, 80.f}, kTop);
    OnClick<LevelManager>(tabButton, [open = opens[tab], tab](LevelManager& l) { (l.*open)(tab); });
    GameObject& highlight = Stretched(tabButton.gameObject(), "Active");
    AddImage(highlight, {1.f, 1.f, 1.f, 0.35f}).raycastTarget = false;
    highlight.SetActive(tab == 0);
    refs.storeActiveButtons.push_back(&highlight);

    // Below the tabs down to a 21:9 screen's height.
    GameObject& tabPanel = Element(store, std::string(tabNames[tab]) + "Panel", {0.f, -100.f}, {1600.f, 640.f});
    tabPanel.SetActive(tab == 0);
    refs.storePanels.push_back(&tabPanel);
    GameObject& content = Stretched(tabPanel, "Content");
    refs.storeContentParents.push_back(content.GetComponent<eng::RectTransform>());
    if (tab == 3) {
      // The currency tab: cash for a rewarded video.
      GameObject& row = StoreRow(content, 0);
      Label(row, "Name", "Watch a video for 100 cash", {40.f, 0.f}, {900.f, 80.f}, kLeft).alignment =
          eng::TextAnchor::MiddleLeft;
      OnClick<LevelManager>(*row.GetComponent<eng::Button>(),
                            [](LevelManager& l) { l.ShowRewardedVideo(100, AdRewardType::Cash); });
      continue;
    }
    for (std::size_t r = 0; r < rows[tab].size(); ++r) {
      const auto& [name, price] = rows[tab][r];
      GameObject& row = StoreRow(content, r);
      FillRow(row, name, price);
      eng::Button& buy = *row.GetComponent<eng::Button>();
      const int p = static_cast<int>(r);
      if (tab == 0) OnClick<ShopManager>(buy, [p](ShopManager& shop) { shop.BuyMaintenanceItem(p); });
      if (tab == 1) OnClick<LevelManager>(buy, [p](LevelManager& l) { l.buyStoreWeaponBtnClick(p); });
      if (tab == 2) OnClick<ShopManager>(buy, [p](ShopManager& shop) { shop.BuyCampItem(p); });
      if (tab == 0 && r == 2) {
        GameObject& info = *row.child(1);
        ui.gasoline_Filler = &FillBar(info, "CanFill", {0.f, 0.f}, {280.f, 8.f}, kFuelColor, kBottom, 0.f);
      }
    }
  }
  if (!ui.gasoline_Filler) {  // a catalogue without a gasoline row still gets the can's gauge
    ui.gasoline_Filler = &FillBar(store, "CanFill", {0.f, 40.f}, {280.f, 12.f}, kFuelColor, kBottom, 0.f);
  }

  GameObject& notEnough = Panel(store, "NotEnoughCashPanel", "You don't have enough cash.");
  ui.StorBtnNotEnoughPanel = &notEnough;
  eng::Button& close = Button(store, "CloseButton", "X", {-40.f, -40.f}, {90.f, 90.f}, kTopRight);
  OnClick<LevelManager>(close, [](LevelManager& l) { l.OnStoreCloseBtnClick(); });

  GameObject& arrow = Element(*layers.hints, "ArrowDownward", {0.f, 200.f}, {120.f, 120.f});
  AddImage(arrow, kWhite, "arrow_down");
  arrow.SetActive(false);
  ui.Arrow_Downward = &arrow;
}

// ---- the upgrade panel and the level-up banners

void BuildUpgrades(const UiLayers& layers, const GameplayValues& values, GameplayScene& s) {
  UIManager& ui = *s.ui;
  s.carManager->LevelWiseCash = values.levelWiseCash;
  // The closer lies behind the panel: a tap beside the panel closes it.
  GameObject& closer = Stretched(*layers.panels, "FullScreenTouch");
  AddImage(closer, {0.f, 0.f, 0.f, 0.45f});
  OnClick<CarManager>(closer.AddComponent<eng::Button>(), [](CarManager& c) { c.PowerUpPanelBandKaro(); });
  closer.SetActive(false);
  ui.FullScreenTouch = &closer;

  GameObject& panel = Element(*layers.panels, "UpgradePanel", {0.f, 60.f}, {1400.f, 640.f});
  AddImage(panel, {kPanelColor.r, kPanelColor.g, kPanelColor.b, 1.f});
  Label(panel, "Title", "UPGRADES", {0.f, -20.f}, {800.f, 80.f}, kTop, 54.f);
  OnClick<CarManager>(Button(panel, "CloseButton", "X", {-20.f, -20.f}, {90.f, 90.f}, kTopRight),
                      [](CarManager& c) { c.PowerUpPanelBandKaro(); });
  // One row per kind, in the order speed, handling, brake.
  struct KindDef {
    const char* name;
    void (CarManager::*buy)();
    void (LevelManager::*video)();
  };
  const KindDef kinds[] = {
      {"Speed", &CarManager::UpgradeTheSpeedLevelWise, &LevelManager::ShowRewardedVideoForForUpgradingSpeed},
      {"Handling", &CarManager::UpgradeTheHandlingLevelWise, &LevelManager::ShowRewardedVideoForForUpgradingHandling},
      {"Brake", &CarManager::UpgradeTheBrakeLevelWise, &LevelManager::ShowRewardedVideoForForUpgradingBrake}};
  for (int k = 0; k < 3; ++k) {
    GameObject& row = Element(panel, std::string(kinds[k].name) + "Row", {0.f, -130.f - 165.f * static_cast<float>(k)},
                              {1300.f, 150.f}, kTop);
    AddImage(row, kRowColor);
    Label(row, "Name", kinds[k].name, {40.f, 0.f}, {300.f, 80.f}, kLeft).alignment = eng::TextAnchor::MiddleLeft;
    ui.UpgradeLevelTexts.push_back(&Label(row, "LevelText", "Level0", {360.f, 0.f}, {260.f, 80.f}, kLeft));
    // The cash and the video button share one place: a kind shows one of them.
    eng::Button& cash = Button(row, "CashButton", "0", {-30.f, 0.f}, {240.f, 110.f}, kRight);
    OnClick<CarManager>(cash, [buy = kinds[k].buy](CarManager& c) { (c.*buy)(); });
    ui.CashTexts.push_back(cash.gameObject().FindChild("Text")->GetComponent<eng::Text>());
    ui.CashButtons.push_back(&cash.gameObject());
    eng::Button& rv = Button(row, "RVButton", "WATCH", {-30.f, 0.f}, {240.f, 110.f}, kRight);
    rv.gameObject().AddComponent<SpeedUpgradeRV>();
    OnClick<LevelManager>(rv, [video = kinds[k].video](LevelManager& l) { (l.*video)(); });
    ui.RVButtons.push_back(&rv.gameObject());
    ui.ParentOfUpgrades.push_back(&row);
  }
  panel.AddComponent<CheckUpgradesScript>();
  panel.SetActive(false);
  ui.UperWalaPoweUpsPanel = &panel;

  struct Banner {
    const char* name;
    eng::Ref<GameObject>* panel;
    eng::Ref<eng::Text>* text;
  };
  for (const Banner& b : {Banner{"LevelUpPanel", &ui.LevelUpPanel, &ui.LevelUpText},
                          Banner{"LevelUpPanelHandling", &ui.LevelUpPanelHandling, &ui.LevelUpHandlingText},
                          Banner{"LevelUpPanelBraking", &ui.LevelUpPanelBraking, &ui.LevelUpBrakingText}}) {
    // Between the upgrade panel and the speed read-out, so it hides neither the row just bought nor
    // the new speed.
    GameObject& banner = Element(*layers.popUps, b.name, {0.f, 140.f}, {900.f, 120.f}, kBottom);
    AddImage(banner, kPanelColor).raycastTarget = false;
    *b.text = &Label(banner, "Text", "", {0.f, 0.f}, {860.f, 120.f}, kCenter, 48.f);
    banner.SetActive(false);
    *b.panel = &banner;
  }
}

// ---- the developer's cash and XP buttons: hidden at start unless the scene sets isTest

void BuildTestPanel(GameObject& canvas) {
  GameObject& panel = Element(canvas, "GameTest", {40.f, 420.f}, {260.f, 200.f}, kBottomLeft);
  GameTest& test = panel.AddComponent<GameTest>();
  test.isTest = false;
  GameObject& buttons = Stretched(panel, "TestingObjects");
  OnClick<EconomyManager>(Button(buttons, "AddXP", "+100 XP", {0.f, 50.f}, {240.f, 80.f}),
                          [](EconomyManager& e) { e.AddXP(100); });
  OnClick<EconomyManager>(Button(buttons, "AddCash", "+100 CASH", {0.f, -50.f}, {240.f, 80.f}),
                          [](EconomyManager& e) { e.AddCash(100); });
  test.testingObjects = &buttons;
}

// ---- the playing screen's buttons

void WirePlayingScreen(UIManager& ui) {
  OnClick<LevelManager>(ui.StoreButton, [](LevelManager& l) { l.onStoreClick(); });
  OnClick<LevelManager>(ui.RewardedButton, [](LevelManager& l) { l.ShowRewardedVideo(100, AdRewardType::Cash); });
  OnClick<CarManager>(ui.NechyWalaArrow, [](CarManager& c) { c.NechyWalaPowerUpClick(); });
}

}  // namespace

void BuildShop(const UiLayers& layers, const GameplayValues& values, GameplayScene& s) {
  BuildStore(layers, values, s);
  BuildUpgrades(layers, values, s);
  BuildEconomy(*layers.hints, s);
  BuildTestPanel(*layers.hud);
  WirePlayingScreen(*s.ui);
}

}  // namespace scenes
