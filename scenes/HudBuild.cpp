#include "scenes/HudBuild.h"

#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "scenes/PanelsBuild.h"

namespace scenes {

namespace {

using eng::GameObject;
using namespace ui;

constexpr glm::vec4 kCardColor{0.f, 0.f, 0.f, 0.38f};
constexpr glm::vec4 kHintColor{1.f, 0.86f, 0.25f, 0.95f};  // the tutorial's pointing hands

// The gauge card's rows, from its top-left corner: an icon, then the bar or the text.
constexpr float kRowPitch = 48.f;
constexpr float kRowTop = -14.f;
constexpr glm::vec2 kIconSize{40.f, 40.f};
constexpr float kIconX = 14.f;
constexpr float kBarX = 64.f;
constexpr glm::vec2 kBarSize{266.f, 28.f};

float RowY(int row) { return kRowTop - kRowPitch * static_cast<float>(row); }

eng::Text& LeftText(eng::Text& t) {
  t.alignment = eng::TextAnchor::MiddleLeft;
  return t;
}

// A gauge row: the icon and a fill bar whose label sits inside it, on the left.
eng::Image& GaugeRow(GameObject& card, int row, const char* name, const char* label, const char* icon,
                     glm::vec4 color) {
  // The icon a shade lighter than its bar, so that the darker fluids stand out on the card too.
  Icon(card, std::string(name) + "Icon", icon, {kIconX, RowY(row)}, kIconSize, kTopLeft,
       glm::mix(color, glm::vec4(1.f), 0.3f));
  eng::Image& fill = FillBar(card, name, {kBarX, RowY(row) - 6.f}, kBarSize, color, kTopLeft);
  GameObject& bar = *fill.gameObject().parent();
  eng::Text& text = LeftText(Label(bar, "Label", label, {10.f, 0.f}, {kBarSize.x - 20.f, kBarSize.y}, kLeft, 22.f));
  text.bold = true;
  return fill;
}

void BuildGauges(GameObject& hud, UIManager& ui) {
  GameObject& card = Element(hud, "Gauges", {20.f, -20.f}, {350.f, 264.f}, kTopLeft);
  AddImage(card, kCardColor, "rounded").raycastTarget = false;
  ui.gasolineFillBar = &GaugeRow(card, 0, "GasolineBar", "FUEL", "icon_pump", kFuelColor);
  ui.engineOilFillBar = &GaugeRow(card, 1, "EngineOilBar", "ENGINE OIL", "icon_oil", kOilColor);
  ui.waterFillBar = &GaugeRow(card, 2, "CoolantBar", "COOLANT", "icon_coolant", kCoolantColor);

  Icon(card, "MilesIcon", "icon_road", {kIconX, RowY(3)}, kIconSize, kTopLeft, {0.85f, 0.87f, 0.9f, 1.f});
  ui.milesText = &LeftText(Label(card, "MilesText", "0 Miles", {kBarX, RowY(3)}, {kBarSize.x, 40.f}, kTopLeft, 30.f));

  // The hunger bar: the bar as child 0 and its "57 / 100" text as child 1, which the hunger rules
  // write; the label and the icon follow.
  Icon(card, "HungerIcon", "icon_drumstick", {kIconX, RowY(4)}, kIconSize, kTopLeft, kHungerColor);
  GameObject& hunger = Element(card, "HungerBar", {kBarX, RowY(4) - 6.f}, kBarSize, kTopLeft);
  FillBar(hunger, "Bar", {0.f, 0.f}, kBarSize, kHungerColor);
  eng::Text& value = Label(hunger, "Text", "100 / 100", {-10.f, 0.f}, {120.f, kBarSize.y}, kRight, 22.f);
  value.alignment = eng::TextAnchor::MiddleRight;
  LeftText(Label(hunger, "Label", "HUNGER", {10.f, 0.f}, {130.f, kBarSize.y}, kLeft, 22.f)).bold = true;
  ui.hungerBarParent = &hunger;
}

void BuildWallet(GameObject& hud, UIManager& ui) {
  GameObject& card = Element(hud, "Wallet", {-20.f, -20.f}, {300.f, 150.f}, kTopRight);
  AddImage(card, kCardColor, "rounded").raycastTarget = false;
  Icon(card, "CoinIcon", "icon_coin", {-228.f, -14.f}, {48.f, 48.f}, kTopRight, kCoinColor);
  eng::Text& cash = Label(card, "CoinsText", "0", {-16.f, -12.f}, {200.f, 52.f}, kTopRight, 44.f);
  cash.alignment = eng::TextAnchor::MiddleRight;
  cash.bold = true;
  ui.gamePlayCoinsText = &cash;
  Icon(card, "XPIcon", "icon_star", {-232.f, -74.f}, {40.f, 40.f}, kTopRight, kXpColor);
  LeftText(Label(card, "XPLabel", "XP", {-170.f, -74.f}, {50.f, 40.f}, kTopRight, 26.f)).bold = true;
  eng::Text& xp = Label(card, "XPText", "0", {-16.f, -72.f}, {110.f, 44.f}, kTopRight, 32.f);
  xp.alignment = eng::TextAnchor::MiddleRight;
  ui.gamePlayXPText = &xp;
  ui.xpFillBar = &FillBar(card, "XPBar", {-16.f, -124.f}, {268.f, 14.f}, kXpColor, kTopRight, 0.f);
}

// The buttons along the top, centred on the pause button so that they keep clear of the gauge card
// and the wallet on a 4:3 screen too.
void BuildTopButtons(GameObject& hud, ReferenceManager& refs, UIManager& ui) {
  const glm::vec2 size{190.f, 80.f};
  ui.RewardedButton = &Button(hud, "RewardedButton", "FREE CASH", {-175.f, -40.f}, size, kTop).gameObject();
  BuildPauseButton(hud);
  ui.StoreButton = &Button(hud, "StoreButton", "STORE", {175.f, -40.f}, size, kTop).gameObject();
  ui.QuestButton = &Button(hud, "QuestButton", "QUESTS", {385.f, -40.f}, size, kTop).gameObject();
  GameObject& questIndicator = Element(*ui.QuestButton, "QuestAvailable", {-10.f, -10.f}, {36.f, 36.f}, kTopRight);
  AddImage(questIndicator, {0.9f, 0.2f, 0.2f, 1.f}, "dot");
  questIndicator.SetActive(false);
  refs.questPlayButton = &questIndicator;

  // Under the pause button and under the free-cash button, above the instruction strip.
  ui.AdTimer = &Label(hud, "AdTimer", "", {0.f, -132.f}, {120.f, 36.f}, kTop, 26.f).gameObject();
  ui.AdTimer->SetActive(false);
  ui.OfferLoading = &Label(hud, "OfferLoading", "Loading offer...", {-175.f, -132.f}, {220.f, 36.f}, kTop, 24.f)
                         .gameObject();
  ui.OfferLoading->SetActive(false);
}

// Warnings in the hint layer, under the instruction strip: the low-fluid text and the on-foot
// hunger warning take turns in one place (the hunger rules hide one when they show the other).
void BuildWarnings(GameObject& hints, ReferenceManager& refs, UIManager& ui) {
  const float alertTop = kInstructionStripTop + kInstructionStripSize.y + 10.f;
  auto warning = [&](const char* name, const char* text, float top, float height, float fontSize) -> GameObject& {
    eng::Text& t = Label(hints, name, text, {0.f, -top}, {1000.f, height}, kTop, fontSize);
    t.bold = true;
    t.color = {1.f, 0.92f, 0.35f, 1.f};
    t.gameObject().SetActive(false);
    return t.gameObject();
  };
  ui.lubricantTextPopUp = &warning("LubricantTextPopUp", "", alertTop, 70.f, 44.f);
  ui.HungerTextPopUp = &warning("HungerTextPopUp", "You are hungry!", alertTop, 70.f, 44.f);
  refs.animalKillText = &warning("AnimalKillText", "", alertTop + 76.f, 60.f, 40.f);
}

}  // namespace

void BuildHud(const UiLayers& layers, ReferenceManager& refs, UIManager& ui) {
  GameObject& hud = Stretched(*layers.hud, "Hud");
  BuildGauges(hud, ui);
  BuildWallet(hud, ui);
  BuildTopButtons(hud, refs, ui);

  // The speed read-out, bottom centre between the steering buttons; shown only in the car.
  GameObject& meter = Element(hud, "MPHMeter", {0.f, 24.f}, {360.f, 84.f}, kBottom);
  AddImage(meter, kCardColor, "rounded").raycastTarget = false;
  eng::Text& speed = AddText(meter, "0  KM/H", 52.f);
  speed.bold = true;
  ui.MPHMeter = &speed;
  meter.SetActive(false);

  // The aiming read-out (a can's or a lid's fluid), beside the crosshair; hidden until the player
  // aims at one.
  GameObject& readOut = Element(hud, "HitPointInfoText", {40.f, 0.f}, {300.f, 90.f}, kCenter);
  readOut.GetComponent<eng::RectTransform>()->pivot = {0.f, 0.5f};
  LeftText(AddText(readOut, " ", 30.f));
  readOut.SetActive(false);
  ui.hitPointInfoText = &readOut;

  BuildWarnings(*layers.hints, refs, ui);

  // The upgrade hint arrow.
  ui.NechyWalaArrow = &Button(hud, "UpgradeArrow", "UPGRADE", {40.f, 300.f}, {200.f, 80.f}, kBottomLeft).gameObject();
  ui.NechyWalaArrow->SetActive(false);

  // Tutorial cues. They lie over the controls they point at, so they must not take the touches
  // meant for those controls.
  ui.JoystickHandAnimObj = &Icon(hud, "JoystickHandAnim", "icon_hand", {260.f, 200.f}, {120.f, 120.f}, kBottomLeft,
                                 kHintColor).gameObject();
  ui.RotationAnimObject = &Icon(hud, "RotationAnim", "icon_hand", {-300.f, 300.f}, {160.f, 120.f}, kBottomRight,
                                kHintColor).gameObject();
  ui.Gas_Can = &Icon(hud, "GasCan", "icon_fuel", {40.f, -330.f}, {80.f, 80.f}, kTopLeft, kFuelColor).gameObject();
  for (GameObject* go : {ui.JoystickHandAnimObj.get(), ui.RotationAnimObject.get(), ui.Gas_Can.get()}) {
    go->SetActive(false);
  }
}

}  // namespace scenes
