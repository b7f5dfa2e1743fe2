/*
 * Turns using the meat into a meal. Start shows the hunting hint while that tutorial part is open.
 * PickUpItem either refuses and leaves everything as it was, or closes the tutorial part, feeds
 * and heals the player, completes the hunt quest if it is due, reports the event and removes the
 * object. Progress is kept in Prefs, so the one-time steps hold across separate pieces of meat.
 */
#include "animals/FoodPickup.h"

#include <algorithm>

#include "economy/ShopLinks.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "frontend/SoundManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/inspect/Reflect.h"
#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "survival/HungerManage.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarManager.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

eng::FirstPersonController* Player() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* p = refs ? refs->FpsPlayer.get() : nullptr;
  return p ? p->GetComponent<eng::FirstPersonController>() : nullptr;
}

void Hint(int k) {
  if (InstructionManager* hints = InstructionManager::Instance()) {
    hints->ShowSimpleInstrucion(k);
    hints->curIndex = k;
  }
}

void Tag(eng::Ref<eng::GameObject>& go, const char* tag) {
  if (go) go->tag = tag;
}

// Flags that the tutorial and the quest chain keep by name (absent until those parts have them).
void SetFlag(eng::Component* c, const char* field, bool value) {
  // The field is found by name at run time; a null component, an unknown name or a field without a
  // setter makes this do nothing.
  if (const eng::FieldInfo* f = c ? c->type().field(field) : nullptr; f && f->set) f->set(c, eng::Value(value));
}

void CompleteQuest(QuestsManager& quests) {
  if (const eng::OpInfo* op = quests.type().op("QuestCompleted"); op && op->call) {
    op->call(&quests, {});
    return;
  }
  eng::log::Error("FoodPickup: the quest chain cannot complete quests; the hunt stays open");
}

}  // namespace

bool FoodPickup::CompletesHuntQuest(const QuestsManager& quests) {
  // The list may be shorter than the hunt's index, so its size is checked before the entry is
  // read.
  if (quests.Quests.size() <= static_cast<std::size_t>(QuestIndex::Hunt)) return false;
  const QuestStatus& hunt = quests.Quests[QuestIndex::Hunt].questStatus;
  if (hunt.isCompleted || !(hunt.isActive || hunt.isStarted)) return false;
  // A started hunt counts even if another quest is started too. A hunt that is only active must
  // pass the check below: one other quest started and not completed gives false.
  if (hunt.isStarted) return true;
  // Offered but not started: only when no other quest is under way, which the completion would end.
  return std::none_of(quests.Quests.begin(), quests.Quests.end(),
                      [](const ::Quests& q) { return q.questStatus.isStarted && !q.questStatus.isCompleted; });
}

void FoodPickup::Start() {
  // The meat's collider is a trigger the use ray sees; the player walks through it.
  if (Prefs::Get(PrefKeys::HunTutorialPart) == 0) {
    SetFlag(TutorialsManager::Instance(), "selectWeapon", true);
    Hint(31);
  }
}

void FoodPickup::PickUpItem() {
  eng::FirstPersonController* fps = Player();
  SoundManager* sound = SoundManager::Instance();
  // A missing controller or switched-off hunger is refused the same way as a full player. At 99
  // points the meat is still eaten, at 100 it is not.
  if (!fps || fps->hungerPoints >= 100.f || !fps->usePlayerHunger) {
    ++refusedFull;
    if (sound) sound->ErrorSoundPlay();
    return;
  }
  if (Prefs::Get(PrefKeys::HunTutorialPart) == 0) {
    if (TutorialsManager* tut = TutorialsManager::Instance()) {
      if (tut->HandButtonInteractionForCar) tut->HandButtonInteractionForCar->SetActive(false);
      for (auto* go : {&tut->WaterLid, &tut->GasolinePoint, &tut->bootspace, &tut->Door, &tut->frontBonnet}) Tag(*go, "Usable");
    }
    Hint(0);
    // Setting this to 1 closes the branch, so later meals skip it and later meat shows no hint in
    // Start.
    Prefs::Set(PrefKeys::HunTutorialPart, 1);
    SetFlag(QuestsManager::Instance(), "ManuallyStartedQuest", false);
    if (CarManager* cars = CarManager::Instance()) {
      if (GlowingMaterial_Setting* glow = cars->Door_Highlighter.get()) glow->Add_Glowing();
    }
  }
  if (HungerManage* hunger = HungerManage::Instance()) {
    hunger->AddHunger(static_cast<float>(hungerToRemove));
  } else {
    // Without a HungerManage the cap is applied here: 90 + 15 gives 105, stored as 100.
    fps->hungerPoints = std::min(fps->hungerPoints + static_cast<float>(hungerToRemove), 100.f);
  }
  fps->HealPlayer(static_cast<float>(healthToRestore));
  if (QuestsManager* quests = QuestsManager::Instance(); quests && CompletesHuntQuest(*quests)) CompleteQuest(*quests);
  if (sound) sound->PickupSoundPlay();
  ++eaten;
  // AnalyticsPresent() is tested first, so without analytics Tutorial_Meat stays 0 and the events
  // can still be sent after a later meal. Once it is 1 they are not repeated.
  if (shoplinks::AnalyticsPresent() && Prefs::Get(PrefKeys::Tutorial_Meat) == 0 &&
      Prefs::Get(PrefKeys::Gas_StationTutorial) == 1 && Prefs::Get(PrefKeys::Hunt_Tutorial) == 1) {
    Prefs::Set(PrefKeys::Tutorial_Meat, 1);
    shoplinks::SendEvent("T_14_MeatCollected");
    shoplinks::SendEvent("SF_T_AnimalKill_GotMeat");
  }
  if (removeOnUse) {
    // Removal comes last because this component goes with its object.
    gameObject().tag = "Untagged";
    if (eng::Engine* e = gameObject().engine()) e->Destroy(gameObject());
  }
}

void FoodPickup::Reflect(eng::Reflector<FoodPickup>& r) {
  r.field("removeOnUse", &FoodPickup::removeOnUse)
      .field("hungerToRemove", &FoodPickup::hungerToRemove)
      .field("healthToRestore", &FoodPickup::healthToRestore)
      .field("eaten", &FoodPickup::eaten)
      .field("refusedFull", &FoodPickup::refusedFull)
      .op("PickUpItem", &FoodPickup::PickUpItem);
}
