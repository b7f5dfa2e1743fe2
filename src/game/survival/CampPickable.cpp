/*
 * Runs a placed tent through unfolding, sleep, folding and destruction. OpenCampToSleep() starts
 * the unfolding routine, and PickUpItem() then decides from the clock and the fold weight whether
 * to start the sleep, refuse, or return the camp to the hand. SleepingTime() fills the shared
 * sleep panel, calls Morning() to set the clock, quests and controls, and folds the tent away.
 * `fold_` links the steps: the animations write it through SetFoldWeight() and PickUpItem() reads
 * it to tell whether the tent stands.
 */
#include "survival/CampPickable.h"

#include <algorithm>
#include <string>

#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/environment/DayAndNightController.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "quests/QuestRecords.h"
#include "quests/QuestsManager.h"
#include "services/AnalyticsInitialize.h"
#include "stations/StationLinks.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarManager.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

constexpr float kStepWait = 0.005f;      // per fold step: in effect one frame
constexpr float kSleepStep = 0.05f;      // of the progress bar, every kSleepStepWait of real time
constexpr float kSleepStepWait = 0.25f;  // twenty steps: about five seconds asleep
const glm::vec4 kPanelRest{1.f, 1.f, 1.f, 128.f / 255.f};

eng::DayAndNightController* Clock() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* go = refs ? refs->DayAndNightController.get() : nullptr;
  return go ? go->GetComponent<eng::DayAndNightController>() : nullptr;
}

// Without a clock it is day: nobody sleeps in a scene that has no night.
bool IsDay() {
  const eng::DayAndNightController* c = Clock();
  return !c || c->isDay;
}

void Hint(int k) {
  if (InstructionManager* hints = InstructionManager::Instance()) {
    hints->ShowSimpleInstrucion(k);
    hints->curIndex = k;
  }
}

// The sleep panel's progress bar: the first child of its first child.
eng::Image* SleepProgress() {
  UIManager* ui = UIManager::Instance();
  eng::GameObject* panel = ui ? ui->CampSleepPanel.get() : nullptr;
  eng::GameObject* frame = panel ? panel->child(0) : nullptr;
  eng::GameObject* bar = frame ? frame->child(0) : nullptr;
  return bar ? bar->GetComponent<eng::Image>() : nullptr;
}

eng::Image* SleepPanelImage() {
  UIManager* ui = UIManager::Instance();
  eng::GameObject* panel = ui ? ui->CampSleepPanel.get() : nullptr;
  return panel ? panel->GetComponent<eng::Image>() : nullptr;
}

// The white veil over the sleeping view by how far the night has gone: it brightens to full white
// and clears again towards morning. Bands not listed keep the veil as it is.
float VeilAlpha(float fill, float current) {
  // Alpha is given on a 0 to 255 scale and divided on return: a fill of 0.25 lies in the second
  // band and gives 190 / 255, about 0.75.
  struct Band {
    float from, to, alpha;
  };
  static constexpr Band kBands[] = {{0.1f, 0.2f, 150.f}, {0.2f, 0.3f, 190.f}, {0.3f, 0.4f, 220.f},
                                    {0.4f, 0.5f, 240.f}, {0.5f, 0.6f, 255.f}, {0.7f, 0.8f, 150.f},
                                    {0.8f, 0.9f, 100.f}, {0.9f, 1.0f, 0.f}};
  // `from` belongs to a band and `to` does not. At 0.65 no band matches, so the full white of the
  // band before stays; at 1.0 none does either, so the veil stays clear.
  for (const Band& b : kBands) {
    if (fill >= b.from && fill < b.to) return b.alpha / 255.f;
  }
  return current;
}

// A tutorial hand the tutorial component may or may not carry yet; hidden when it does.
void HideTutorialObject(const char* field) {
  // The field is found by its name at run time, so the compiler does not catch a renamed one: the
  // lookup then finds nothing and the object is left as it is. A value that is no object, or a
  // handle that no longer resolves, ends the same way.
  TutorialsManager* t = TutorialsManager::Instance();
  const eng::FieldInfo* f = t ? t->type().field(field) : nullptr;
  if (!f || !f->get) return;
  const eng::Value v = f->get(t);
  const auto* ov = std::get_if<eng::ObjectValue>(&v);
  if (auto* go = ov ? static_cast<eng::GameObject*>(eng::Object::Resolve(ov->handle)) : nullptr) go->SetActive(false);
}

void PutWeaponAway(LevelManager& level) {
  if (!level.isPlayerHoldWeapon) return;
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  if (auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr) fps->SelectWeapon(0);
  level.isPlayerHoldWeapon = false;
}

}  // namespace

void CampPickable::Awake() { SetFoldWeight(fold_); }

// `fold_` keeps the weight as given and only the shape is clamped. The closing loop of
// SleepingTime() depends on that: it ends on reading a weight above 100, which a clamped field
// would never hold.
void CampPickable::SetFoldWeight(float w) {
  fold_ = w;
  eng::MeshRenderer* r = _meshRenderer.get();
  if (!r) return;
  // Folding flattens the tent first and draws it in to a bundle on the ground.
  const float t = std::clamp(w, 0.f, kFolded) / kFolded;
  const glm::vec3 bundle{0.3f, 0.12f, 0.35f};
  // Weight 50 gives t = 0.5, which scales `pitchedScale` by 0.65, 0.56 and 0.675 on x, y and z.
  r->transform().SetLocalScale(pitchedScale * glm::mix(glm::vec3(1.f), bundle, t));
}

void CampPickable::OpenCampToSleep() {
  if (ShopManager* shop = ShopManager::Instance()) {
    shop->Camp_Opening = false;
    shop->stop_Arrow_Co_Routine();
  }
  StartRoutine(OpenCamp());
  Hint(32);
}

eng::Routine CampPickable::OpenCamp() {
  co_await eng::Wait{0.1f};
  // The test reads `fold_` and not the counter, so the pass with counter 0 still runs (the weight
  // is 1 by then) and leaves the tent at exactly 0, the value PickUpItem() needs to accept a
  // sleep.
  for (blendSpeed = static_cast<int>(kFolded); fold_ > 0.f; --blendSpeed) {
    SetFoldWeight(static_cast<float>(blendSpeed));
    co_await eng::Wait{kStepWait};
  }
  if (AnalyticsInitialize::Instance() && Prefs::Get(PrefKeys::Quest_Tutorial4) == 0 &&
      Prefs::Get(PrefKeys::Camp_Build) == 0) {
    // Stored before the half-second wait, so another tent pitched in that time does not send the
    // events again.
    Prefs::Set(PrefKeys::Camp_Build, 1);
    SendAnalyticsEvent("Tutorial_28_Camp_build");
    co_await eng::Wait{0.5f};
    SendAnalyticsEvent("SF_T_Camp_Build");
  }
}

void CampPickable::PickUpItem() {
  const bool day = IsDay();
  cannotPickup = !day;
  LevelManager* level = LevelManager::Instance();
  if (fold_ <= 0.f && !day) {
    stations::SetShown(CampCam, true);
    if (level) level->TogglePlayerControlUI(false, false, true);
    gameObject().tag = "Untagged";
    if (eng::Image* progress = SleepProgress()) {
      // The bar belongs to the shared panel and is left full by a finished sleep. The routine
      // stops at 1, so without this reset the next sleep would end at once.
      progress->fillAmount = 0.f;
    } else {
      eng::log::Error("CampPickable: the sleep panel has no progress bar (first child of its first child)");
    }
    sleeping_ = true;
    StartRoutine(SleepingTime());
    return;
  }
  // This is the day case, `cannotPickup` being the negation of `day`; setting `once` sends the
  // call into the refusal below whatever the hand holds.
  if (!cannotPickup) {
    Hint(cannotInstruction);
    once = true;
  }
  if (level) PutWeaponAway(*level);
  if ((level && level->isHandNotEmpty) || once) {
    stations::PopUp("You Cannot Sleep In day Light", false, false);
    if (eng::Engine* e = gameObject().engine()) e->Destroy(gameObject());
    return;
  }
  // Night, the tent still unfolding, empty hands: it is folded and taken back into the hand.
  SetFoldWeight(kFolded);
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* items = refs ? refs->PickUpObjects.get() : nullptr;
  eng::GameObject* held = items && pickableIndex >= 0 ? items->child(static_cast<std::size_t>(pickableIndex)) : nullptr;
  // Checked before the hand state is written, so this return leaves `isHandNotEmpty` and the item
  // id as they were.
  if (!held || !level) {
    eng::log::Error("CampPickable: there is no hand item " + std::to_string(pickableIndex) +
                    " to fold the camp into; it stays where it is");
    return;
  }
  held->SetActive(true);
  level->currentPickUpID = pickableIndex;
  level->isHandNotEmpty = true;
  if (UIManager* ui = UIManager::Instance()) stations::SetShown(ui->ThrowButton, true);
  Instruction();
  // Last: outside a frame the tent, and this component with it, is freed at once.
  RemovePickup();
}

void CampPickable::RemovePickup() {
  if (SoundManager* s = SoundManager::Instance()) s->PickupSoundPlay();
  if (removeOnUse) {
    if (eng::Engine* e = gameObject().engine()) e->Destroy(gameObject());
  }
}

void CampPickable::Instruction() { Hint(instructionIndex); }

// If the sleep panel has no bar, the loop is skipped and morning comes after the first short wait.
// The bar is fetched afresh on each pass, since the panel may have gone during a wait.
eng::Routine CampPickable::SleepingTime() {
  UIManager* ui = UIManager::Instance();
  if (ui) stations::SetShown(ui->CampSleepPanel, true);
  co_await eng::WaitRealtime{0.1f};
  // Real time: the game stands still while the player sleeps.
  while (eng::Image* progress = SleepProgress()) {
    if (progress->fillAmount >= 1.f) break;
    progress->fillAmount = std::min(progress->fillAmount + kSleepStep, 1.f);
    if (eng::Image* veil = SleepPanelImage()) veil->color = {1.f, 1.f, 1.f, VeilAlpha(progress->fillAmount, veil->color.a)};
    co_await eng::WaitRealtime{kSleepStepWait};
  }
  // Runs before the folding, so the player has the view and the controls back while the tent is
  // still closing.
  Morning();
  co_await eng::Wait{0.1f};
  // Folding up; the tent goes on the step after the weight passed 100.
  for (blendSpeed = 0;; ++blendSpeed) {
    // Weights 0 to 100 are shown, then 101 is stored, and the pass after it destroys the tent. The
    // return must follow at once, because this component goes with the tent.
    if (fold_ < 0.f || fold_ > kFolded) {
      if (eng::Engine* e = gameObject().engine()) e->Destroy(gameObject());
      co_return;
    }
    SetFoldWeight(static_cast<float>(blendSpeed));
    co_await eng::Wait{kStepWait};
  }
}

void CampPickable::Morning() {
  if (eng::DayAndNightController* clock = Clock()) {
    clock->currentTime = kMorning;
    // Set together with the hour so that IsDay() gives the new answer at once, before the clock
    // has updated itself.
    clock->isDay = eng::DayAndNightController::IsDayAt(kMorning);
  }
  UIManager* ui = UIManager::Instance();
  if (ui) stations::SetShown(ui->CampSleepPanel, false);
  if (eng::Image* veil = SleepPanelImage()) veil->color = kPanelRest;
  QuestsManager* quests = QuestsManager::Instance();
  if (quests && quests->Quests.size() > static_cast<std::size_t>(QuestIndex::Camp)) {
    const QuestStatus& camp = quests->Quests[QuestIndex::Camp].questStatus;
    if (camp.isActive && !camp.isCompleted) quests->CampQuestCompleted();
  }
  // Done for the first completed sleep only: the stored flag closes this block for later ones and
  // also stops the build events in OpenCamp().
  if (Prefs::Get(PrefKeys::Quest_Tutorial4) == 0) {
    Prefs::Set(PrefKeys::Quest_Tutorial4, 1);
    if (quests) quests->ManuallyStartedQuest = false;
    if (CarManager* cars = CarManager::Instance()) {
      if (GlowingMaterial_Setting* door = cars->Door_Highlighter.get()) door->Add_Glowing();
    }
    HideTutorialObject("weaponDropHand");
    Hint(0);
    Prefs::Set(PrefKeys::FirstTime, 0);
  }
  if (LevelManager* level = LevelManager::Instance()) level->TogglePlayerControlUI(true, true, false);
  stations::SetShown(CampCam, false);
  gameObject().tag = "Usable";
  sleeping_ = false;
  // The flag is stored only together with the event, so a sleep without analytics leaves the event
  // for a later one.
  if (AnalyticsInitialize::Instance() && Prefs::Get(PrefKeys::Slept_In_Camp) == 0) {
    Prefs::Set(PrefKeys::Slept_In_Camp, 1);
    SendAnalyticsEvent("Tutorial_29_PlayerSlept");
  }
}

void CampPickable::Reflect(eng::Reflector<CampPickable>& r) {
  using C = CampPickable;
  r.field("instructionIndex", &C::instructionIndex)
      .field("cannotInstruction", &C::cannotInstruction)
      .field("pickableIndex", &C::pickableIndex)
      .field("removeOnUse", &C::removeOnUse)
      .field("CampCam", &C::CampCam)
      .field("_meshRenderer", &C::_meshRenderer)
      .field("cannotPickup", &C::cannotPickup)
      .field("once", &C::once)
      .property("foldWeight", [](const C& c) { return c.foldWeight(); })
      .property("isSleeping", [](const C& c) { return c.isSleeping(); })
      .op("OpenCampToSleep", &C::OpenCampToSleep)
      .op("PickUpItem", &C::PickUpItem);
}
