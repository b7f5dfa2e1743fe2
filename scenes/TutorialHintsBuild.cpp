#include "scenes/TutorialHintsBuild.h"

#include <string>
#include <tuple>
#include <string_view>

#include "economy/Store_Panel_Script.h"
#include "economy/WeaponsButtonGate.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Image.h"
#include "stations/GasPumpScript.h"
#include "tutorial/DownArrowEffect.h"
#include "tutorial/FillingTutorial.h"
#include "tutorial/FirstTutorial.h"
#include "tutorial/TutorialDetector.h"
#include "tutorial/TriggerEventsExtended.h"
#include "tutorial/TurnToTargetCue.h"
#include "tutorial/TutorialsManager.h"
#include "tutorial/UiPanelHighLighter.h"

namespace scenes {

namespace {

using eng::GameObject;
using namespace ui;

constexpr glm::vec4 kHandColor{1.f, 0.86f, 0.25f, 0.95f};
constexpr glm::vec4 kGlowColor{1.f, 0.92f, 0.55f, 1.f};
constexpr float kGlowMax = 0.45f;  // a tint the label stays readable through
constexpr glm::vec2 kPointerSize{90.f, 90.f};
constexpr float kBob = 14.f;  // pixels the pointer bobs towards its target

// A hand over `target`: a pulsing glow on the target and a pointer beside it at `pointer` (from the
// target's `anchor`), bobbing by kBob towards it. Hidden until its step shows it. Neither takes touches.
GameObject& Hand(GameObject& target, glm::vec2 pointer, glm::vec2 anchor, glm::vec2 bobTowards) {
  GameObject& hand = Stretched(target, "TutorialHand");
  GameObject& glow = Stretched(hand, "Glow");
  AddImage(glow, {kGlowColor.r, kGlowColor.g, kGlowColor.b, 0.f}, "rounded").raycastTarget = false;
  auto& pulse = glow.AddComponent<UiPanelHighLighter>();
  pulse.glowMaxValue = kGlowMax;
  pulse.color = kGlowColor;
  GameObject& hint = Element(hand, "Pointer", pointer, kPointerSize, anchor);
  AddImage(hint, kHandColor, "icon_hand").raycastTarget = false;
  auto& bob = hint.AddComponent<DownArrowEffect>();
  bob.autoPlayEffect = true;
  bob.zPosition = pointer.y + kBob * bobTowards.y;
  hand.SetActive(false);
  return hand;
}

// Pointer places: below a tab (pointing up at it), in the gap of a store row between its info and
// its price, left of an on-foot button.
GameObject& BelowHand(GameObject& target) { return Hand(target, {0.f, -100.f}, kBottom, {0.f, 1.f}); }
GameObject& RowHand(GameObject& row) { return Hand(row, {1040.f, -45.f}, kLeft, {0.f, 1.f}); }
GameObject& LeftHand(GameObject& button) { return Hand(button, {-100.f, 0.f}, kLeft, {0.f, 1.f}); }

eng::Button* ButtonOf(GameObject* go) { return go ? go->GetComponent<eng::Button>() : nullptr; }

GameObject* Find(GameObject& from, const std::string& path) {
  GameObject* go = from.FindChild(path);
  if (!go) eng::log::Error("BuildTutorialHints: the store has no " + path);
  return go;
}

void BuildStoreLocks(TutorialsManager& tm, UIManager& ui) {
  GameObject* store = ui.StorePanel.get();
  if (!store) {
    eng::log::Error("BuildTutorialHints: the scene has no store panel; its lessons have no cues");
    return;
  }
  const char* tabs[] = {"MaintenanceTab", "WeaponsTab", "CampTab", "CurrencyTab"};
  for (const char* name : tabs) tm.StoreButtonsDisable.emplace_back(ButtonOf(Find(*store, name)));
  for (int r = 0; r < 3; ++r) {
    GameObject* row = Find(*store, "MaintenancePanel/Content/Row" + std::to_string(r));
    tm.shopBtns.emplace_back(ButtonOf(row));
    tm.shopHands.emplace_back(row ? &RowHand(*row) : nullptr);
  }
  if (GameObject* weapons = Find(*store, "WeaponsPanel/Content")) {
    for (const auto& row : weapons->children()) tm.WeaponHunts.emplace_back(ButtonOf(row.get()));
    if (GameObject* knife = weapons->child(0)) tm.huntingWeaponsHand = &RowHand(*knife);
  }
  if (GameObject* tab = Find(*store, "WeaponsTab")) tm.WeaponsShopHandButton = &BelowHand(*tab);
  if (GameObject* tab = Find(*store, "CampTab")) tm.CampHandButtonStore = &BelowHand(*tab);
  if (GameObject* camp = Find(*store, "CampPanel/Content/Row0")) tm.campBuyHandButton = &RowHand(*camp);
  tm.close_Btn = Find(*store, "CloseButton");

  // The padlocks on the hunting and camp tabs, at the tab's left end clear of its label; open, they
  // show what the tab sells.
  ui.locked_Imgs = {"icon_lock", "icon_lock"};
  ui.unlocked_Imgs = {"icon_drumstick", "icon_star"};
  auto& locks = store->AddComponent<Store_Panel_Script>();
  for (auto [tab, img] : {std::pair{"WeaponsTab", &locks.hunting_Img}, std::pair{"CampTab", &locks.camp_Img}}) {
    if (GameObject* t = Find(*store, tab)) {
      *img = &Icon(*t, "LockImage", "icon_lock", {12.f, 0.f}, {56.f, 56.f}, kLeft);
    }
  }
}

void BuildOnFootHands(TutorialsManager& tm, UIManager& ui) {
  if (GameObject* fire = ui.FireButton.get()) tm.FireHand = &LeftHand(*fire);
  if (GameObject* weapons = ui.WeaponsButton.get()) {
    tm.gunSelectionHand = &LeftHand(*weapons);
    weapons->AddComponent<WeaponsButtonGate>();
  }
  if (GameObject* drop = ui.ThrowButton.get()) tm.weaponDropHand = &LeftHand(*drop);
  if (GameObject* store = ui.StoreButton.get(); store && !tm.ShopHandButton) tm.ShopHandButton = &BelowHand(*store);
}

// The store's down-arrows (the camp's spot, the upgrade button) bob where they point.
void BobArrows(UIManager& ui) {
  for (const eng::Ref<GameObject>* arrow : {&ui.Arrow_Downward, &ui.NechyWalaArrow}) {
    GameObject* a = arrow->get();
    eng::RectTransform* rect = a ? a->GetComponent<eng::RectTransform>() : nullptr;
    if (!rect) continue;
    auto& bob = a->AddComponent<DownArrowEffect>();
    bob.autoPlayEffect = true;
    bob.zPosition = rect->anchoredPosition.y - kBob;
  }
}

GameObject* FindByName(GameObject& under, std::string_view name) {
  for (const auto& child : under.children()) {
    if (child->name == name) return child.get();
    if (GameObject* found = FindByName(*child, name)) return found;
  }
  return nullptr;
}

// A trigger zone in metres whatever its parent's scale (the lesson's rings are flattened cylinders,
// and a zone taking their scale would be a sheet on the ground no one walks into).
template <class C>
C& TriggerZone(GameObject& parent, std::string name, glm::vec3 at, glm::vec3 size) {
  GameObject& zone = parent.CreateChild(std::move(name));
  const glm::vec3 scale = parent.transform().localScale();
  zone.transform().SetLocalScale(1.f / scale);
  zone.transform().SetLocalPosition(at / scale);
  zone.AddComponent<eng::BoxCollider>(size).SetIsTrigger(true);
  return zone.AddComponent<C>();
}

// The walking lesson's two zones ride on its footprints and ring, which the lesson lays out from
// wherever the player starts: the first a few steps along (the stick's hint has done its job),
// the detector at the ring short of the door (stop, look round).
void BuildWalkingZones(TutorialsManager& tm) {
  GameObject* prints = tm.Footsteps.get();
  if (GameObject* step = prints ? prints->child(1) : nullptr) {
    auto& first = TriggerZone<FirstTutorial>(*step, "FirstTriggerTutorial", glm::vec3(0.f), {1.6f, 3.f, 1.f});
    first.gameObject().SetActive(false);  // shown by the walking lesson
    tm.FirstTriggerTutorial = &first.gameObject();
  }
  // A new player still standing where the trail starts ten seconds on is told where it leads. It
  // rides on the first footprint, so it goes with the trail when the walk is done.
  if (GameObject* step = prints ? prints->child(0) : nullptr) {
    auto& linger = TriggerZone<TriggerEventsExtended>(*step, "LingerAtTheStart", {0.f, 1.f, 0.f}, {3.f, 3.f, 3.f});
    eng::Ref<TutorialsManager> manager(&tm);
    linger.EventCallOnStayTime.AddListener([manager] {
      if (TutorialsManager* m = manager.get()) m->Instruction();
    });
  }
  if (GameObject* ring = tm.MagicRing.get()) {
    TriggerZone<TutorialDetector>(*ring, "TutorialDetector", {0.f, 1.5f, 0.f}, {1.6f, 3.f, 1.6f});
  }
}

// The green ring beside the pump in the station lesson: stepping in makes the pump usable and
// holds the player there until the nozzle is taken.
void BuildPumpRing(GameplayScene& s) {
  GameObject* ring = s.root ? FindByName(*s.root, "MagicRingGreen") : nullptr;
  GameObject* station = s.root ? FindByName(*s.root, "GasStation") : nullptr;
  GameObject* pump = station ? station->FindChild("Pump_0") : nullptr;
  if (!ring || !pump) {
    eng::log::Error("BuildTutorialHints: the station lesson has no green ring or pump; the pump ring is left out");
    return;
  }
  // The zone is the square around the pump from which it can be used (the pump island is large),
  // so the player is held as soon as the pump is within reach, from whichever side they come or
  // wherever the lesson put them out of the car.
  auto& filling = TriggerZone<FillingTutorial>(*ring, "FillingTutorial", {0.f, 1.5f, -1.3f}, {16.f, 3.f, 16.f});
  filling.Green_Ring = ring;
  filling.pumpHandle = pump;
  if (auto* gas = pump->GetComponent<GasPumpScript>()) filling.Gas_Station_Colliders = gas->Gas_Station_Colliders;
}

// With the nozzle in hand the fuel cork is on the car's far side, behind the player who faced the
// pump: an arrow at the screen's edge says which way to turn until the cork's marker is in view.
void BuildCorkCue(const UiLayers& layers, TutorialsManager& tm, GameplayScene& s) {
  GameObject* player = s.references ? s.references->FpsPlayer.get() : nullptr;
  if (!layers.hints || !player || !tm.Green_Light) {
    eng::log::Error("BuildTutorialHints: no hint layer, player or fuel-cork marker; the turn-to-the-cork cue is left out");
    return;
  }
  GameObject& cue = Stretched(*layers.hints, "TurnToCorkCue");
  auto& turn = cue.AddComponent<TurnToTargetCue>();
  turn.target = tm.Green_Light;
  turn.player = player;
  for (auto [side, anchor, sprite, x] : {std::tuple{&turn.left, kLeft, "arrow_left", 40.f},
                                         std::tuple{&turn.right, kRight, "arrow_right", -40.f}}) {
    GameObject& arrow = Element(cue, sprite, {x, 0.f}, {120.f, 170.f}, anchor);
    AddImage(arrow, kHandColor, sprite).raycastTarget = false;
    arrow.SetActive(false);
    *side = &arrow;
  }
}

}  // namespace

GameObject& TutorialHand(GameObject& target, glm::vec2 pointer, glm::vec2 anchor, glm::vec2 bobTowards) {
  return Hand(target, pointer, anchor, bobTowards);
}

void BuildTutorialHints(const UiLayers& layers, GameplayScene& s) {
  TutorialsManager* tm = s.managers ? s.managers->GetComponentInChildren<TutorialsManager>(true) : nullptr;
  if (!tm || !s.ui) {
    eng::log::Error("BuildTutorialHints: the scene has no TutorialsManager; the tutorial shows no cues");
    return;
  }
  BuildStoreLocks(*tm, *s.ui);
  BuildOnFootHands(*tm, *s.ui);
  BobArrows(*s.ui);
  BuildWalkingZones(*tm);
  BuildPumpRing(s);
  BuildCorkCue(layers, *tm, s);
}

}  // namespace scenes
