/*
 * Runs the tutorial's lessons, with progress kept in saved keys so that a restart resumes from
 * them. Start turns the keys into unlocked buttons and quest flags and launches four polling
 * routines. Triggers, buttons and other managers then call the step methods, which show and hide
 * cues and, where a lesson ends, write its key. Update follows the look-around, the bonnet press
 * and the hunt lesson's hunger, while LateUpdate filters the player's stick after it was read.
 */
#include "tutorial/TutorialsManager.h"

#include <algorithm>
#include <cmath>

#include "economy/ShopManager.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/environment/DayAndNightController.h"
#include "platform/input/TouchControls.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/DriveButtons.h"
#include "quests/QuestsManager.h"
#include "tutorial/InstructionManager.h"
#include "vehicle/CarManager.h"
#include "world/GlowingMaterial_Setting.h"
#include "world/PatchObjects.h"
#include "services/AnalyticsInitialize.h"
#include "survival/HungerManage.h"

namespace {

// Hunger of a player the hunt lesson has made hungry: below the hunt quest's offer threshold.
constexpr float kLessonHunger = 70.f;
constexpr int kGetOutHint = 19;       // "Tap GET OUT ..."
constexpr int kSteerRightHint = 35;   // "Steer right ..."

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void Tag(const eng::Ref<eng::GameObject>& go, const char* tag) {
  if (eng::GameObject* g = go.get()) g->tag = tag;
}

void Interactable(const eng::Ref<eng::Button>& b) {
  if (eng::Button* button = b.get()) button->interactable = true;
}

void Interactable(const eng::Ref<eng::GameObject>& go) {
  if (auto* b = go ? go->GetComponent<eng::Button>() : nullptr) b->interactable = true;
}

// Entry `i` of a scene list, or nothing when the scene gave fewer.
template <class T>
eng::Ref<T> At(const std::vector<eng::Ref<T>>& list, std::size_t i) {
  return i < list.size() ? list[i] : eng::Ref<T>{};
}

// Without standing, the hint shows once and the watchdog later returns to whatever curIndex
// already held.
void Hint(int index, bool standing = false) {
  if (InstructionManager* im = InstructionManager::Instance()) {
    im->ShowSimpleInstrucion(index);
    if (standing) im->curIndex = index;
  }
}

// The lesson keys are the manager's own string members, while other classes read lesson state
// through PrefKeys, so the names have to agree.
int Key(const std::string& key) { return Prefs::GetInt(key); }

eng::FirstPersonController* Player() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  return player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
}

const eng::TouchControls* Controls() {
  eng::Engine* e = eng::Engine::Current();
  return e ? e->findSystem<eng::TouchControls>() : nullptr;
}

// An empty button name counts as not held, so a control left unnamed sets nothing off.
bool Held(std::string_view name) {
  const eng::TouchControls* tc = Controls();
  return tc && !name.empty() && tc->GetButton(name);
}

void DoorGlow() {
  if (CarManager* cars = CarManager::Instance()) {
    if (GlowingMaterial_Setting* glow = cars->Door_Highlighter.get()) glow->Add_Glowing();
  }
}

// Switches the four buttons' own objects and leaves the panel that holds them as it is; a button
// the panel does not reference is skipped.
void SetRccButtons(bool active) {
  ReferenceManager* refs = ReferenceManager::Instance();
  if (!refs || !refs->drivingControlsCanvas) return;
  // The panel may be switched off while the player walks, so look among inactive objects too.
  auto* panel = refs->drivingControlsCanvas->GetComponentInChildren<eng::DriveButtons>(true);
  if (!panel) return;
  for (const auto* b : {&panel->brakeButton, &panel->gasButton, &panel->leftButton, &panel->rightButton}) {
    if (eng::DriveButton* button = b->get()) button->gameObject().SetActive(active);
  }
}

// Night wraps round the end of the clock: 0.8 and 0.1 are night, 0.5 is day, and so are exactly
// 0.25 and 0.75. Without a clock it counts as day.
bool IsNight() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* go = refs ? refs->DayAndNightController.get() : nullptr;
  auto* clock = go ? go->GetComponent<eng::DayAndNightController>() : nullptr;
  return clock && (clock->currentTime > 0.75f || clock->currentTime < 0.25f);
}

}  // namespace

// ------------------------------------------------------------------ start-up

void TutorialsManager::Start() {
  // The order below matters: the hunt key is dropped before the hunt block reads it, and
  // ApplyStationLessonDone writes Quest_Tutorial before the block that tests it. The blocks only
  // ever make buttons usable, never lock them, so several may apply in one start and their unlocks
  // add up.
  const int gas = Key(Gas_StationTutorial);
  // A knife bought but no meat yet: the hunt lesson starts again from the purchase.
  if (gas == 1 && Key(HuntTutorial) == 1 && Prefs::Get(PrefKeys::HunTutorialPart) == 0) Prefs::DeleteKey(HuntTutorial);
  StartRoutine(BonnetGlowDisappear());

  UIManager* ui = UIManager::Instance();
  QuestsManager* quests = QuestsManager::Instance();
  if (gas == 1) {
    Show(Gas_Trigger, false);
    Interactable(At(StoreButtonsDisable, 3));
    // The restart fell between the lesson's refuelling and the station exit: the exit's lasting
    // steps never ran, and with the lesson now counted done its trigger never will.
    if (Key(Quest_Tutorial) == 0) ApplyStationLessonDone();
  } else {
    // If nothing carries the tag, the reference PickupHandle already holds stays in place.
    if (eng::Engine* e = gameObject().engine()) {
      if (eng::GameObject* pump = e->FindWithTag("Pump")) PickupHandle = pump;
    }
    if (Key(MovementTutorial) == 1) Hint(25, true);
  }
  if (Key(MovementTutorial) == 1 && ui) Interactable(ui->QuestButton);
  StartRoutine(DropWeaponButton());
  StartRoutine(offrotation());

  if (Key(HuntTutorial) == 0) {
    // Hunger is restored only with a saved place on the road: ChunkId 0 with PatchId 1 qualifies,
    // PatchId 0 does not. Clearing isQuestStarted also lets QuestButtonStepCurrent point at the
    // quest button again.
    if (Prefs::Get(PrefKeys::ChunkId) >= 0 && Prefs::Get(PrefKeys::PatchId) > 0 && quests) {
      quests->isQuestStarted = false;
      quests->Hungry = true;
    }
    Show(HungerTrigger, true);
  } else {
    if (ui) Interactable(ui->StoreButton);
    Interactable(At(StoreButtonsDisable, 1));
    Interactable(At(StoreButtonsDisable, 3));
    if (Key(Quest_Tutorial4) == 0 && quests) quests->EngineOil = true;
    for (const auto& b : WeaponHunts) Interactable(b);
  }
  ShowWeaponsButtonIfOwned();
  // With the last quest key set, all of shopBtns opens and the three quest flags go down,
  // including a Hungry raised further up.
  if (Key(Quest_Tutorial4) == 1) {
    Interactable(At(StoreButtonsDisable, 3));
    Interactable(At(StoreButtonsDisable, 2));
    if (quests) quests->Hungry = quests->EngineOil = quests->Coolant = false;
    for (const auto& b : shopBtns) Interactable(b);
  }
  // This also holds in the very start that caught up on the station exit above, because
  // ApplyStationLessonDone has just written the key.
  if (Key(Quest_Tutorial) == 1) {
    Interactable(At(StoreButtonsDisable, 3));
    if (ui) {
      Interactable(ui->QuestButton);
      Interactable(ui->StoreButton);
    }
  }
  // Shop entries 1 and 2 open here; entry 0 is left to the third or fourth quest key.
  if (Key(Quest_Tutorial4) == 0 && Key(Quest_Tutorial2) == 1) {
    if (ui) {
      Interactable(ui->StoreButton);
      Interactable(ui->QuestButton);
    }
    Interactable(At(StoreButtonsDisable, 3));
    Interactable(At(StoreButtonsDisable, 1));
    Interactable(At(shopBtns, 1));
    Interactable(At(shopBtns, 2));
    if (quests) quests->Coolant = true;
  }
  if (Key(Quest_Tutorial3) == 1) {
    Interactable(At(StoreButtonsDisable, 3));
    Interactable(At(StoreButtonsDisable, 1));
    Interactable(At(shopBtns, 0));
    if (ui) {
      Interactable(ui->StoreButton);
      Interactable(ui->QuestButton);
    }
  }
  StartRoutine(HandButtonHandle());
  // PatchCheck comes second, so that check goes up after the chunks have been gathered.
  Invoke("CollectClones", 2.f, [this] {
    CollectClones();
    PatchCheck();
  });
}

// Called by the station exit, and by Start when a restart fell before it. Quest_Tutorial doubles
// as the mark that these steps have run: Start calls this only while the key is 0, so without the
// write each start would apply them again.
void TutorialsManager::ApplyStationLessonDone() {
  Prefs::SetInt(Quest_Tutorial, 1);
  if (QuestsManager* quests = QuestsManager::Instance()) quests->startHungeryTime();
  Show(HungerTrigger, true);
  for (const auto* part : {&bootspace, &bonnet, &GasolinePoint}) Tag(*part, "Usable");
  if (PickupHandle) Tag(PickupHandle, "Usable");
  EntranceInGasStation = false;
}

void TutorialsManager::OnDisable() {
  // Switched off during play, not the scene going away: the first-sit interstitial is once per
  // installation, and every scene load ends with its managers torn down.
  if (!enabled() || !gameObject().activeInHierarchy()) Prefs::Set(PrefKeys::FirstTimeAdShow, 0);
}

// ------------------------------------------------------------------ walking step

void TutorialsManager::start_Tutorial() {
  if (Key(MovementTutorial) != 0) return;
  // Every gating collider but the last, which the scene keeps as it is.
  for (std::size_t i = 0; i + 1 < TutorialColliders.size(); ++i) Show(TutorialColliders[i], true);
  // Untagged parts are not offered for use during the walk; bootspace gets its Usable tag back in
  // ApplyStationLessonDone.
  for (const auto* part : {&frontBonnet, &WaterLid, &EngineOilLid, &bootspace}) Tag(*part, "Untagged");
  Show(MagicRing, true);
  Show(FirstTriggerTutorial, true);
  Show(Footsteps, true);
  if (UIManager* ui = UIManager::Instance()) Show(ui->JoystickHandAnimObj, true);
  LayWalkingPath();
  Hint(12, true);
  // The accelerator stays hidden until the braking step is over; TutorialDetector or
  // CarLessonBrakePressed brings it back.
  if (eng::Button* gas = Acceleration_Rcc_Button.get()) gas->gameObject().SetActive(false);
  // While this is false, GateWalkInput lets the player go forward only.
  OffTheMovement = false;
  // Turning the head counts for nothing until OnRotation_Tutorial arms the measurement.
  lookArmed_ = lookedPlus_ = lookedMinus_ = false;
}

// Lays the walk from where the player stands to the car door. Everything is placed from one flat
// unit direction, dir, and its perpendicular, side, so ring, first trigger, walls and footprints
// line up whatever way the car stands. Without a player or a door, the scene's own placement
// stays.
void TutorialsManager::LayWalkingPath() {
  eng::FirstPersonController* fps = Player();
  eng::GameObject* door = Door.get();
  if (!fps || !door) return;
  const glm::vec3 from = fps->transform().position();
  const glm::vec3 doorAt = door->transform().position();
  glm::vec3 way = doorAt - from;
  way.y = 0.f;
  const float length = glm::length(way);
  // With the door at the player's own spot there is no direction, and dividing by the length would
  // put invalid numbers into every position below.
  if (length < 1e-3f) return;
  const glm::vec3 dir = way / length;
  // The car in view and straight ahead from the first frame. Looking round stays on: a player who
  // turns away must be able to turn back.
  const float heading = std::atan2(dir.x, dir.z);
  // The heading is measured from +Z towards +X, so a way along +Z gives 0 and one along +X gives
  // 90 degrees.
  fps->transform().SetRotation(glm::angleAxis(heading, glm::vec3(0.f, 1.f, 0.f)));
  // The player's position is taken as the middle of the body: at y 1.9 with a height of 1.8 the
  // floor is at 1.0.
  const float ground = from.y - fps->height * 0.5f;
  // A way along +Z gives a side along +X.
  const glm::vec3 side = glm::cross(glm::vec3(0.f, 1.f, 0.f), dir);
  // The ring where the player stops to look round, a little short of the door; the prints up to it.
  const float ringAt = std::max(0.f, length - 1.8f);
  // The small lift, 0.03 here and 0.02 for the prints, keeps the markers out of the floor's own
  // plane.
  if (eng::GameObject* ring = MagicRing.get()) ring->transform().SetPosition(glm::vec3(from.x, ground + 0.03f, from.z) + dir * ringAt);
  const glm::quat facing = glm::angleAxis(heading, glm::vec3(0.f, 1.f, 0.f));
  const glm::vec3 feet(from.x, ground, from.z);
  if (eng::GameObject* first = FirstTriggerTutorial.get()) {
    // On a short way the trigger moves in so that it still comes before the ring: with the door 5
    // away the ring is at 3.2 and the trigger at 1.6; with the door 10 away the ring is at 8.2 and
    // the trigger stops at 2.5.
    first->transform().SetPosition(feet + dir * std::min(2.5f, ringAt * 0.5f) + glm::vec3(0.f, 1.f, 0.f));
    first->transform().SetRotation(facing);
  }
  // The gating walls: both sides of the way and behind the start, each along its edge.
  const float half = ringAt * 0.5f + 0.5f;
  // With the ring at 3.2, half is 2.1, so each side wall is 4.2 long round a middle of 1.6 and
  // reaches from 0.5 behind the start to 0.5 past the ring. The rear wall's 3.4 spans both side
  // walls to their outer faces: 1.6 plus 0.1 on either side.
  const glm::vec3 middle = feet + dir * (ringAt * 0.5f) + glm::vec3(0.f, 1.f, 0.f);
  const struct {
    glm::vec3 at;
    glm::vec3 size;
  } walls[] = {{middle - side * 1.6f, {0.2f, 2.f, 2.f * half}},
               {middle + side * 1.6f, {0.2f, 2.f, 2.f * half}},
               {feet - dir * 0.8f + glm::vec3(0.f, 1.f, 0.f), {3.4f, 2.f, 0.2f}}};
  // Only the first three entries are walls of the walk; a fourth keeps its place and is opened
  // later through ActivateCollider. A shorter list places as many walls as it has.
  for (std::size_t i = 0; i < 3 && i < TutorialColliders.size(); ++i) {
    eng::GameObject* wall = TutorialColliders[i].get();
    if (!wall) continue;
    wall->transform().SetPosition(walls[i].at);
    // The box size is in the wall's own axes, so the turn is what makes the long z side run along
    // the way.
    wall->transform().SetRotation(facing);
    if (auto* box = wall->GetComponent<eng::BoxCollider>()) box->SetSize(walls[i].size);
  }
  if (eng::GameObject* prints = Footsteps.get()) {
    const std::size_t n = prints->children().size();
    for (std::size_t i = 0; i < n; ++i) {
      eng::GameObject& step = *prints->children()[i];
      // Prints stand 0.6 apart from 0.8 on, and those within 0.5 of the ring or beyond it are
      // switched off. With the ring at 3.2 the limit is 2.7, so the prints at 0.8, 1.4, 2.0 and
      // 2.6 show and the fifth, at 3.2, does not.
      const float along = 0.8f + 0.6f * static_cast<float>(i);
      step.SetActive(along < ringAt - 0.5f);
      // Even and odd prints fall on opposite sides of the line, as left and right feet do.
      step.transform().SetPosition(glm::vec3(from.x, ground + 0.02f, from.z) + dir * along +
                                   side * (i % 2 == 0 ? -0.14f : 0.14f));
      step.transform().SetRotation(glm::angleAxis(heading, glm::vec3(0.f, 1.f, 0.f)));
    }
  }
}

// Takes down the joystick cue but leaves OffTheMovement as it is, so the player can still walk on
// to the ring.
void TutorialsManager::OffJoystick_Tutorial() {
  if (Key(MovementTutorial) != 0) return;
  if (UIManager* ui = UIManager::Instance()) Show(ui->JoystickHandAnimObj, false);
  Show(FirstTriggerTutorial, false);
  Hint(14, true);
}

// Starts the look-around that Update measures. TutorialDetector calls this and then sets
// OffTheMovement, which stops forward walking. Entering the zone again during the walk lesson
// starts the measurement afresh, dropping a direction already seen.
void TutorialsManager::OnRotation_Tutorial() {
  if (Key(MovementTutorial) != 0) return;
  Show(MagicRing, false);
  eng::FirstPersonController* fps = Player();
  if (fps) fps->canLook = true;
  Hint(13, true);
  if (UIManager* ui = UIManager::Instance()) Show(ui->RotationAnimObject, true);
  JamUser = true;
  // The look-around is measured from where the player faces now.
  lookOrigin_ = fps ? glm::vec2(fps->yaw, fps->pitch) : glm::vec2(0.f);
  lookArmed_ = true;
  lookedPlus_ = lookedMinus_ = false;
}

// Update calls this once for each direction seen. The first call only changes the hint and hides
// the collider; the second finds both flags set and moves the cue on to the car door.
void TutorialsManager::OFFRotation_Tutorial() {
  if (Key(MovementTutorial) != 0) return;
  Hint(15, true);
  Show(TutorialCollider1, false);
  // Both ways seen: the cue has done its job and the door is what to use next.
  if (lookedPlus_ && lookedMinus_) {
    if (UIManager* ui = UIManager::Instance()) Show(ui->RotationAnimObject, false);
    Show(HandButtonInteractionForCar, true);
    DoorGlow();
  }
}

void TutorialsManager::Instruction() { Hint(15, true); }

// Once MovementTutorial is 1, the walking steps return at their first line and GateWalkInput gives
// back the full stick. Disarming the look-around keeps Update from bringing its hints back if the
// player reached the car before looking both ways.
void TutorialsManager::First_Tutorial_End() {
  if (Key(MovementTutorial) != 0) return;
  Show(Footsteps, false);
  Show(HandButtonInteractionForCar, false);
  if (UIManager* ui = UIManager::Instance()) {
    // The walking lesson's cues have done their job once the player is in the car.
    Show(ui->JoystickHandAnimObj, false);
    Show(ui->RotationAnimObject, false);
    Interactable(ui->QuestButton);
  }
  Show(MagicRing, false);
  lookArmed_ = false;
  Prefs::SetInt(MovementTutorial, 1);
  Hint(25);
}

namespace {

// The panel's own switch counts, so one that is on under an inactive parent still reads as open.
bool Open(const eng::Ref<eng::GameObject>& panel) { return panel && panel->activeSelf(); }

}  // namespace

// The cue is due while the quest panel is closed and no quest runs. A missing UI counts as closed
// and a missing quest manager as nothing started.
bool TutorialsManager::QuestButtonStepCurrent() const {
  UIManager* ui = UIManager::Instance();
  if (ui && Open(ui->QuestPanel)) return false;
  QuestsManager* quests = QuestsManager::Instance();
  return !quests || !quests->isQuestStarted;
}

// The number of store openings is noted when the cue is raised: raised at 4, the cue is over once
// the count is 5, even after the store panel has closed again.
void TutorialsManager::RaiseShopCue() {
  OverlayWhenInCarForShop = true;
  shopCueOpenings_ = storeOpenings_;
}

// The panel is tested as well as the count, so the cue is not current while the store is open,
// whatever the count says.
bool TutorialsManager::ShopCueCurrent() const {
  UIManager* ui = UIManager::Instance();
  return storeOpenings_ == shopCueOpenings_ && !(ui && Open(ui->StorePanel));
}

// Tells whether the lesson of a quest row is still to come, with rows numbered as in QuestRowHand.
// Apart from row 1, a live flag also ends the wait while the saved key is still 0. A missing shop
// or tutorial manager reads as the flag being down, and a number outside 0 to 4 gives false.
bool TutorialsManager::LessonStepAhead(int quest) {
  const ShopManager* shop = ShopManager::Instance();
  switch (quest) {
    case 0: {
      const TutorialsManager* tm = Instance();
      return Key(Gas_StationTutorial) == 0 && !(tm && tm->EntranceInGasStation);
    }
    case 1:
      return Key(HuntTutorial) == 0;
    case 2:
      return Key(Quest_Tutorial2) == 0 && !(shop && shop->EngineOil);
    case 3:
      return Key(Quest_Tutorial3) == 0 && !(shop && shop->Coolant);
    case 4:
      return Key(Quest_Tutorial4) == 0 && !(shop && (shop->onetime || shop->Camp_Opening));
    default:
      return false;
  }
}

// Filters the stick by lesson state. For an input of (0.5, 1), the walk gives (0, 0.9), the
// look-around after OffTheMovement gives (0.5, 0), and a finished walk lesson lets it through
// unchanged.
glm::vec2 TutorialsManager::GateWalkInput(glm::vec2 in) const {
  // Clamping would let a NaN through, since its comparisons are all false, so non-finite values
  // become 0 first.
  const auto finite = [](float v) { return std::isfinite(v) ? v : 0.f; };
  in = {finite(in.x), finite(in.y)};
  if (Key(MovementTutorial) == 0 && !OffTheMovement) {
    in = {0.f, std::clamp(in.y, 0.f, 0.9f)};  // forward along the footprints, never back
  } else if (Key(MovementTutorial) == 0) {
    in.y = 0.f;
    in.x = std::clamp(in.x, -1.f, 1.f);
  } else {
    in = glm::clamp(in, glm::vec2(-1.f), glm::vec2(1.f));
  }
  // Until the station key is set, restrictPlayerMovement overrides whatever the walk rules
  // allowed; afterwards the flag has no effect on the stick.
  if (Key(Gas_StationTutorial) == 0) {
    if (restrictPlayerMovement) {
      in = glm::vec2(0.f);
    } else if (EntranceInGasStation) {
      in = glm::clamp(in, glm::vec2(-1.f), glm::vec2(1.f));
    }
  }
  return in;
}

// ------------------------------------------------------------------ driving step

void TutorialsManager::CarBrakeTutorial() { Show(CarBrakeHandInteractionButton, true); }

// An active brake hand is what marks the braking step, so a press at another time is ignored.
// Hiding the hand below also makes a second press do nothing.
void TutorialsManager::CarLessonBrakePressed() {
  if (Prefs::Get(PrefKeys::Car_Tutorials) != 0) return;
  eng::GameObject* hand = CarBrakeHandInteractionButton.get();
  if (!hand || !hand->activeSelf()) return;  // not at this step
  // As the lesson's road trigger does: on to the accelerator, which is shown and made usable.
  Show(TutorialCarReverseCollider, false);
  Show(TutorialCollider, false);
  Show(ImageWithQuestStarted, false);
  Show(CarBrakeHandInteractionButton, false);
  // start_Tutorial switched this button's object off, so it has to be activated as well as made
  // interactable.
  if (eng::Button* gas = Acceleration_Rcc_Button.get()) {
    gas->interactable = true;
    gas->gameObject().SetActive(true);
  }
  AccelerationHandTutorial();
  Hint(18, true);
  if (CarManager* cars = CarManager::Instance()) cars->brakeDone = true;
}

void TutorialsManager::LeftHandTutorial() { Show(CarLeftHandInteraction, true); }
void TutorialsManager::rightHandTutorial() { Show(RightArrowHandInteraction, true); }
void TutorialsManager::AccelerationHandTutorial() { Show(AccelerationHandInteraction, true); }

void TutorialsManager::Deactivate_RccButtons() { SetRccButtons(false); }
void TutorialsManager::Activate_RccButtons() { SetRccButtons(true); }

// The place in the array is the quest number, so a new row must keep the order LessonStepAhead
// uses. Other numbers give null.
eng::GameObject* TutorialsManager::QuestRowHand(int quest) const {
  const eng::Ref<eng::GameObject>* hands[] = {&QuestGo1Hand, &HandButtonAnimalHunt, &RefillEngineOilHand,
                                              &RefillCoolantHand, &CampHand};
  return quest >= 0 && quest < 5 ? hands[quest]->get() : nullptr;
}

void TutorialsManager::HideQuestRowHands() {
  for (int q = 0; q < 5; ++q) {
    if (eng::GameObject* hand = QuestRowHand(q)) hand->SetActive(false);
  }
}

// ------------------------------------------------------------------ other operations

void TutorialsManager::OFFtheFireHandTutorial() {
  // WeaponBought has to be still 1 here; DropWeaponButton therefore clears it only after this
  // call.
  if (Prefs::Get(PrefKeys::WeaponBought) != 1) return;
  Show(FireHand, false);
  Prefs::Set(PrefKeys::AnimalKilled, 0);
}

// The list is cleared before the key is tested, so a call after the station lesson leaves it
// empty. Gas_Station_Exit needs the chunks gathered before that.
void TutorialsManager::CollectClones() {
  Clones.clear();
  eng::Engine* e = gameObject().engine();
  if (!e || Key(Gas_StationTutorial) != 0) return;
  for (PatchObjects* chunk : e->FindObjectsOfType<PatchObjects>(true)) Clones.emplace_back(&chunk->gameObject());
}

void TutorialsManager::SpawnTutorialAnimal() {
  eng::GameObject* tmpl = AnimalTemplate.get();
  eng::GameObject* at = TutorialAnimalPoint.get();
  eng::Engine* e = gameObject().engine();
  if (!tmpl || !at || !e) {
    eng::log::Error("TutorialsManager: no AnimalTemplate or TutorialAnimalPoint; the hunt lesson has no animal");
    return;
  }
  // In the world, not under the moving point (the car carries it).
  eng::GameObject& animal = e->Instantiate(*tmpl, at->transform().position(), at->transform().rotation(), nullptr);
  animal.name = "TutorialAnimal";
  // Activated explicitly, so the animal appears even when the template itself is kept switched
  // off.
  animal.SetActive(true);
}

void TutorialsManager::PatchCheck() { check = true; }

// inGasStation is read when the delay ends, not when the call is made: a player no longer in the
// station 0.1 s later keeps walking. EnablePlayer is one way canWalk comes back.
void TutorialsManager::JamIt() {
  Invoke("JamIt", 0.1f, [this] {
    if (!inGasStation) return;
    if (eng::FirstPersonController* fps = Player()) fps->canWalk = false;
  });
}

// Marks the lessons as done in one go. HunTutorialPart belongs with them: left at 0 beside a
// finished hunt key, it would make the next Start delete that key and begin the hunt lesson again.
void TutorialsManager::PrefSet() {
  for (const std::string* key : {&MovementTutorial, &carTutorial, &Gas_StationTutorial, &Quest_Tutorial, &HuntTutorial,
                                 &Quest_Tutorial2, &Quest_Tutorial3, &Quest_Tutorial4}) {
    Prefs::SetInt(*key, 1);
  }
  Prefs::Set(PrefKeys::HunTutorialPart, 1);
}

// Sets the button both ways: without a shop manager, or with no weapon owned, it is hidden.
void TutorialsManager::ShowWeaponsButtonIfOwned() {
  UIManager* ui = UIManager::Instance();
  if (!ui || !ui->WeaponsButton) return;
  ShopManager* shop = ShopManager::Instance();
  ui->WeaponsButton->SetActive(shop && shop->isWeaponItemBaughted());
}

// ------------------------------------------------------------------ per frame

void TutorialsManager::Update() {
  // A quick tap on use is down for one frame only and falls between the 0.1 s polls of the
  // bonnet's routine: the press itself is read here.
  if (BonnetOpen) {
    const eng::TouchControls* tc = Controls();
    if (tc && (tc->GetButtonDown(HandButton) || tc->GetButtonDown(HandButton1))) BonnetUsed();
  }
  if (Key(Quest_Tutorial4) == 0 && checkOilCompleted) {
    LevelManager* level = LevelManager::Instance();
    // The step waits until the hand is empty, then points back to the car; dropping
    // checkOilCompleted keeps it from repeating each frame.
    if (level && !level->isHandNotEmpty) {
      checkOilCompleted = false;
      Show(weaponDropHand, false);
      DoorGlow();
      Hint(0, true);
    }
  }
  // The hunt lesson's "you are hungry" is true of the player too: a full player could not eat the
  // lesson's meat, and the lesson would never end.
  if (Key(Quest_Tutorial) == 1 && Key(HuntTutorial) == 0) {
    QuestsManager* quests = QuestsManager::Instance();
    eng::FirstPersonController* fps = quests && quests->Hungry ? Player() : nullptr;
    // Hunger is only ever lowered here: at 90 points the change is -20, which brings it to 70,
    // while a player already at 60 is left alone.
    if (fps && fps->hungerPoints > kLessonHunger) {
      if (HungerManage* hunger = HungerManage::Instance()) {
        hunger->AddHunger(kLessonHunger - fps->hungerPoints);
      } else {
        fps->hungerPoints = kLessonHunger;
      }
    }
  }
  // The look-around: once right or up, once left or down, each by more than 2 degrees.
  if (lookArmed_ && Key(MovementTutorial) == 0) {
    if (eng::FirstPersonController* fps = Player()) {
      // Going from yaw 350 to 5 gives a raw difference of -345, which the remainder turns into
      // +15, a turn to the right.
      const glm::vec2 d = glm::vec2(fps->yaw, fps->pitch) - lookOrigin_;
      // A heading that wrapped round counts the short way.
      const float yaw = std::remainder(d.x, 360.f);
      if (!lookedPlus_ && (yaw > 2.f || d.y > 2.f)) {
        // The flag goes up before the call, because OFFRotation_Tutorial reads both flags to
        // decide whether the look-around is complete.
        lookedPlus_ = true;
        OFFRotation_Tutorial();
      }
      // Tested separately from the plus side, since one diagonal move can meet both: 3 degrees
      // right and 3 down finish the look-around in a single frame.
      if (!lookedMinus_ && (yaw < -2.f || d.y < -2.f)) {
        lookedMinus_ = true;
        OFFRotation_Tutorial();
      }
      if (lookedPlus_ && lookedMinus_) lookArmed_ = false;
    }
  }
}

void TutorialsManager::LateUpdate() {
  // The accelerator press raises the leave-car hand and the steer-right hand together, with their
  // two hints. Steering is the step that ends the car lesson, so its hand and its hint are the ones
  // shown: never two hands at once, and no "get out" while the car drives off.
  if (eng::GameObject* out = GetOutHandTutorial.get(); out && out->activeSelf()) {
    // The steer hand has to be active through its parents too; if it is hidden with its panel, the
    // leave-car hand stays.
    if (eng::GameObject* steer = RightArrowHandInteraction.get(); steer && steer->activeInHierarchy()) {
      out->SetActive(false);
      // The hint is swapped only while the leave-car hint is the standing one, so a hint set by
      // another step is not overwritten.
      if (InstructionManager* im = InstructionManager::Instance(); im && im->curIndex == kGetOutHint) Hint(kSteerRightHint, true);
    }
  }
  // The player's stick as read this frame, gated before the next frame's steps move the body.
  if (Key(MovementTutorial) == 1 && Key(Gas_StationTutorial) == 1) return;
  if (eng::FirstPersonController* fps = Player()) fps->moveInput = GateWalkInput(fps->moveInput);
}

// ------------------------------------------------------------------ routines

eng::Routine TutorialsManager::BonnetGlowDisappear() {
  while (true) {
    co_await eng::Wait{0.1f};
    // A button held over several polls calls this each time; BonnetUsed copes, since its report
    // goes out only while BonnetOpen is set.
    if (Held(HandButton) || Held(HandButton1)) BonnetUsed();
  }
}

// Reached from the press in Update and from the polling routine. The glow goes off in any case,
// but the report needs BonnetOpen and a matching lesson: HuntTutorial at 1 with Quest_Tutorial2 at
// 0, or Quest_Tutorial2 at 1 with Quest_Tutorial3 at 0. In other states BonnetOpen stays up, so a
// later press can still report.
void TutorialsManager::BonnetUsed() {
  GlowingMaterial_Setting::SetGlowing(frontBonnet, false);
  AnalyticsInitialize* analytics = AnalyticsInitialize::Instance();
  if (!analytics || !BonnetOpen) return;
  if (Key(HuntTutorial) == 1 && Key(Quest_Tutorial2) == 0) {
    analytics->Tutorial_18_BonetOpened();
    BonnetOpen = false;
  } else if (Key(Quest_Tutorial2) == 1 && Key(Quest_Tutorial3) == 0) {
    analytics->Tutorial_23_BonetOpened();
    BonnetOpen = false;
  }
}

eng::Routine TutorialsManager::DropWeaponButton() {
  while (true) {
    co_await eng::Wait{0.1f};
    LevelManager* level = LevelManager::Instance();
    if (!level || !level->fire) continue;
    Show(QuestHandInteractionButton, false);
    // Without a selected weapon the shot only hides the quest hand; fire is left as it is and is
    // seen again at the next poll.
    if (!selectWeapon) continue;
    co_await eng::Wait{0.2f};
    // Has to come before WeaponBought is cleared below, since it does nothing unless that key is
    // 1.
    OFFtheFireHandTutorial();
    // Looked up again because the manager may have gone during the wait.
    if ((level = LevelManager::Instance())) level->fire = false;
    selectWeapon = false;
    if (Prefs::Get(PrefKeys::WeaponBought) == 1) Prefs::Set(PrefKeys::WeaponBought, 0);
  }
}

eng::Routine TutorialsManager::offrotation() {
  while (true) {
    co_await eng::Wait{0.2f};
    if (Held(FireButton)) {
      Show(weaponDropHand, false);
      Show(FireHand, false);
    }
    if (Held(ButtonDrop)) {
      Show(weaponDropHand, false);
      // The second hide, 0.2 s later, takes down a drop hand that was shown again in the meantime;
      // onetime2 keeps it from repeating at later drops.
      if (IsNight() && Key(Quest_Tutorial4) == 0 && !onetime2) {
        onetime2 = true;
        co_await eng::Wait{0.2f};
        Show(weaponDropHand, false);
      }
    }
    if (Held(HandButton) || Held(HandButton1)) {
      Show(HandButtonInteractionForCar, false);
      // This wait holds up the whole loop, so the fire and drop buttons are not polled during that
      // second.
      co_await eng::Wait{1.f};
      Picked_PumpINHand = false;
      GlowingMaterial_Setting::SetGlowing(frontBonnet, false);
    }
  }
}

eng::Routine TutorialsManager::HandButtonHandle() {
  while (true) {
    co_await eng::Wait{0.2f};
    // However the car lesson ended (here, or at its steer-right step), its hand on the leave-car
    // button goes with it: nothing asks the player to get out while driving on.
    if (Key(carTutorial) == 1 && GetOutHandTutorial && GetOutHandTutorial->activeSelf()) Show(GetOutHandTutorial, false);
    CarManager* cars = CarManager::Instance();
    if (!cars || !cars->AccelerationPressed || onetime) continue;
    // Raised before the wait, so the accelerator still being pressed afterwards does not start a
    // second countdown.
    onetime = true;
    co_await eng::Wait{4.f};
    // Read again after the four seconds: another step may have ended the car lesson meanwhile, and
    // its hint must not be replaced by 25.
    if (Key(carTutorial) != 0) continue;
    Show(GetOutHandTutorial, false);
    Hint(25, true);
    Prefs::SetInt(carTutorial, 1);
  }
}

// ------------------------------------------------------------------ inspector

void TutorialsManager::Reflect(eng::Reflector<TutorialsManager>& r) {
  using T = TutorialsManager;
  // The exposed names are plain strings beside the members, so renaming a member alone leaves its
  // outside name unchanged. The look-around's private state is not exposed.
  r.field("MovementTutorial", &T::MovementTutorial)
      .field("carTutorial", &T::carTutorial)
      .field("Gas_StationTutorial", &T::Gas_StationTutorial)
      .field("HuntTutorial", &T::HuntTutorial)
      .field("Quest_Tutorial", &T::Quest_Tutorial)
      .field("Quest_Tutorial2", &T::Quest_Tutorial2)
      .field("Quest_Tutorial3", &T::Quest_Tutorial3)
      .field("Quest_Tutorial4", &T::Quest_Tutorial4)
      .field("MagicRing", &T::MagicRing)
      .field("FirstTriggerTutorial", &T::FirstTriggerTutorial)
      .field("Footsteps", &T::Footsteps)
      .field("TutorialCollider1", &T::TutorialCollider1)
      .field("TutorialColliders", &T::TutorialColliders)
      .field("HandButtonInteractionForCar", &T::HandButtonInteractionForCar)
      .field("CarBrakeHandInteractionButton", &T::CarBrakeHandInteractionButton)
      .field("CarLeftHandInteraction", &T::CarLeftHandInteraction)
      .field("RightArrowHandInteraction", &T::RightArrowHandInteraction)
      .field("AccelerationHandInteraction", &T::AccelerationHandInteraction)
      .field("GetOutHandTutorial", &T::GetOutHandTutorial)
      .field("TutorialCollider", &T::TutorialCollider)
      .field("TutorialCarReverseCollider", &T::TutorialCarReverseCollider)
      .field("Left_Rcc_Button", &T::Left_Rcc_Button)
      .field("Right_Rcc_Button", &T::Right_Rcc_Button)
      .field("Acceleration_Rcc_Button", &T::Acceleration_Rcc_Button)
      .field("QuestHandInteractionButton", &T::QuestHandInteractionButton)
      .field("QuestGo1Hand", &T::QuestGo1Hand)
      .field("Quest_CloseBtn", &T::Quest_CloseBtn)
      .field("HandButtonAnimalHunt", &T::HandButtonAnimalHunt)
      .field("RefillEngineOilHand", &T::RefillEngineOilHand)
      .field("RefillCoolantHand", &T::RefillCoolantHand)
      .field("CampHand", &T::CampHand)
      .field("Quest_CutOut", &T::Quest_CutOut)
      .field("ImageWithQuestStarted", &T::ImageWithQuestStarted)
      .field("ShopHandButton", &T::ShopHandButton)
      .field("Shop_CutOut", &T::Shop_CutOut)
      .field("StoreButtonsDisable", &T::StoreButtonsDisable)
      .field("shopBtns", &T::shopBtns)
      .field("WeaponHunts", &T::WeaponHunts)
      .field("shopHands", &T::shopHands)
      .field("WeaponsShopHandButton", &T::WeaponsShopHandButton)
      .field("huntingWeaponsHand", &T::huntingWeaponsHand)
      .field("CampHandButtonStore", &T::CampHandButtonStore)
      .field("campBuyHandButton", &T::campBuyHandButton)
      .field("close_Btn", &T::close_Btn)
      .field("gunSelectionHand", &T::gunSelectionHand)
      .field("Green_Light_For_Engine_And_Coolant", &T::Green_Light_For_Engine_And_Coolant)
      .field("Collider_for_engine_coolant", &T::Collider_for_engine_coolant)
      .field("FireHand", &T::FireHand)
      .field("weaponDropHand", &T::weaponDropHand)
      .field("frontBonnet", &T::frontBonnet)
      .field("bonnet", &T::bonnet)
      .field("Door", &T::Door)
      .field("WaterLid", &T::WaterLid)
      .field("EngineOilLid", &T::EngineOilLid)
      .field("GasolinePoint", &T::GasolinePoint)
      .field("bootspace", &T::bootspace)
      .field("PickupHandle", &T::PickupHandle)
      .field("Gas_Trigger", &T::Gas_Trigger)
      .field("Green_Light", &T::Green_Light)
      .field("HungerTrigger", &T::HungerTrigger)
      .field("Clones", &T::Clones)
      .field("OverlayWhenInCar", &T::OverlayWhenInCar)
      .field("OverlayWhenInCarForShop", &T::OverlayWhenInCarForShop)
      .field("OffTheMovement", &T::OffTheMovement)
      .field("restrictPlayerMovement", &T::restrictPlayerMovement)
      .field("EntranceInGasStation", &T::EntranceInGasStation)
      .field("inGasStation", &T::inGasStation)
      .field("forGasSTation", &T::forGasSTation)
      .field("picked_PumpHandle", &T::picked_PumpHandle)
      .field("AfterPickingHandle", &T::AfterPickingHandle)
      .field("fuelUp", &T::fuelUp)
      .field("Picked_PumpINHand", &T::Picked_PumpINHand)
      .field("JamUser", &T::JamUser)
      .field("Hungery", &T::Hungery)
      .field("checkOilCompleted", &T::checkOilCompleted)
      .field("gasolineFilled", &T::gasolineFilled)
      .field("BonnetOpen", &T::BonnetOpen)
      .field("check", &T::check)
      .field("PatchesCheck", &T::PatchesCheck)
      .field("selectWeapon", &T::selectWeapon)
      .op("start_Tutorial", &T::start_Tutorial)
      .op("OffJoystick_Tutorial", &T::OffJoystick_Tutorial)
      .op("OnRotation_Tutorial", &T::OnRotation_Tutorial)
      .op("OFFRotation_Tutorial", &T::OFFRotation_Tutorial)
      .op("Instruction", &T::Instruction)
      .op("First_Tutorial_End", &T::First_Tutorial_End)
      .op("CarBrakeTutorial", &T::CarBrakeTutorial)
      .op("LeftHandTutorial", &T::LeftHandTutorial)
      .op("rightHandTutorial", &T::rightHandTutorial)
      .op("AccelerationHandTutorial", &T::AccelerationHandTutorial)
      .op("Deactivate_RccButtons", &T::Deactivate_RccButtons)
      .op("Activate_RccButtons", &T::Activate_RccButtons)
      .op("OFFtheFireHandTutorial", &T::OFFtheFireHandTutorial)
      .op("CollectClones", &T::CollectClones)
      .op("PatchCheck", &T::PatchCheck)
      .op("JamIt", &T::JamIt)
      .op("PrefSet", &T::PrefSet);
}
