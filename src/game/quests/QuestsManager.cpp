/*
 * Runs the quest chain: what is on offer, what is in progress, what a completion pays and how the
 * first-play lessons are paced. Once a second UnlockPass rewrites the quest statuses from the time
 * of day, the gauges and the tutorial keys. StartQuest moves an offered quest to started, and
 * EffectQuestComplete marks it done, pays and frees the chain for the next offer. These share
 * isQuestStarted, _currentQuest and countQuest, while the tutorial routines steer the offers
 * through flags such as EngineOil, Coolant and Camping. Start rebuilds the progress flags from the
 * saved statuses before it launches the routines.
 */
#include "quests/QuestsManager.h"

#include <string>
#include <utility>

#include "economy/EconomyManager.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "lift/Bus_Candidates_List.h"
#include "platform/character/FirstPersonController.h"
#include "platform/environment/DayAndNightController.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "world/PatchObjects.h"
#include "world/RoadGenerator.h"
#include "services/AnalyticsInitialize.h"

namespace {

using K = IntPref;

int Key(const K& k) { return Prefs::Get(k); }
bool TutorialOver() { return Prefs::Get(PrefKeys::Quest_Tutorial4) == 1; }

void SetActive(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
template <class T>
void SetActive(const eng::Ref<T>& r, bool on) {
  if (T* t = r.get()) {
    if constexpr (std::is_same_v<T, eng::GameObject>) {
      t->SetActive(on);
    } else {
      t->gameObject().SetActive(on);
    }
  }
}

// A missing panel or bar reads as full. The oil and coolant tests compare with limits below 1, so
// a scene without those bars does not offer their quests for a low level.
float Gauge(const eng::Ref<eng::Image> UIManager::*bar) {
  UIManager* ui = UIManager::Instance();
  eng::Image* image = ui ? (ui->*bar).get() : nullptr;
  return image ? image->fillAmount : 1.f;
}

// Without a player the answer is 100, which is above the hunger limits used here, so nobody counts
// as hungry.
float Hunger() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
  return fps ? fps->hungerPoints : 100.f;
}

// No car means 0 miles, which UnlockPass treats as being before the first mile unless the
// FirstTime key is 1.
float TotalMiles() {
  CarManager* cars = CarManager::Instance();
  CarController* car = cars ? cars->playerCar.get() : nullptr;
  return car ? car->_TotalMiles : 0.f;
}

// Event names count quests from one: index 0 with "started" is sent as "Quest1_started".
void QuestEvent(int questIndex, const char* what) {
  SendAnalyticsEvent("Quest" + std::to_string(questIndex + 1) + "_" + what);
}

// The instruction strip's backdrop and text hidden for a tutorial cue.
void StripTransparent() {
  UIManager* ui = UIManager::Instance();
  eng::GameObject* strip = ui ? ui->instructionPanel.get() : nullptr;
  if (!strip) return;
  // Just the alpha is dropped. Start has kept the strip's full colour in stripColour before the
  // lessons can reach this.
  if (auto* image = strip->GetComponent<eng::Image>()) image->color = {image->color.r, image->color.g, image->color.b, 0.f};
  SetActive(strip->child(0), false);
}

constexpr float kFirstMile = 1.f;

}  // namespace

// ------------------------------------------------------------------ helpers

::Quests* QuestsManager::At(int i) {
  // An index outside the scene's list gives null, and the callers test for it, so a scene with
  // fewer quests than QuestIndex names still works.
  if (i < 0 || static_cast<std::size_t>(i) >= Quests.size()) return nullptr;
  return &Quests[static_cast<std::size_t>(i)];
}

eng::DayAndNightController* QuestsManager::Clock() const {
  // The fallback lets the clock be found before Start has filled _referanceManager.
  ReferenceManager* refs = _referanceManager ? _referanceManager.get() : ReferenceManager::Instance();
  eng::GameObject* go = refs ? refs->DayAndNightController.get() : nullptr;
  return go ? go->GetComponent<eng::DayAndNightController>() : nullptr;
}

bool QuestsManager::IsNight() const {
  const eng::DayAndNightController* c = Clock();
  // With no clock in the scene it counts as day, so the night offers stay shut.
  return c && !c->isDay;
}

void QuestsManager::Offer(int i) {
  ::Quests* q = At(i);
  if (!q) return;
  // UnlockPass can offer the same quest again every second. This key lets the counter rise once,
  // until a completion sets it back to 0.
  if (Prefs::Get(PrefKeys::QuestNumberGet) == 0) {
    ++prefForRequestReview;
    Prefs::SetInt(actualNumberForReview, prefForRequestReview);
    Prefs::Set(PrefKeys::QuestNumberGet, 1);
  }
  // Opens the gate in EffectQuestComplete again, so the newly offered quest can be completed.
  onlyTime = false;
  // The whole status is replaced, in the order active, started, completed, expired. Offering a
  // quest again therefore also wipes its started and completed marks.
  q->questStatus = {true, false, false, false};
}

void QuestsManager::Expire(int i) {
  ::Quests* q = At(i);
  if (!q) return;
  // A started quest that the time of day takes away is no longer in progress: without this nothing
  // would be offered again until a restart.
  if (isQuestStarted && _currentQuest == i && q->questStatus.isStarted && !q->questStatus.isCompleted) {
    isQuestStarted = false;
  }
  // The completed mark goes as well. After a night has expired the day quests, the chain begins
  // again from the refuel in the morning.
  q->questStatus = {false, false, false, true};
}

void QuestsManager::Clear(int i) {
  if (::Quests* q = At(i)) {
    // The progress flag is released along with the status; left set, it would keep UnlockPass from
    // offering the next day quest.
    if (isQuestStarted && _currentQuest == i && q->questStatus.isStarted) isQuestStarted = false;
    q->questStatus = {};
  }
}

void QuestsManager::ShowHint(int k) {
  if (InstructionManager* hints = InstructionManager::Instance()) {
    hints->ShowSimpleInstrucion(k);
    // Recording the index makes this the standing hint, which is what InvokeStartStep compares
    // when a delayed step comes due.
    hints->curIndex = k;
  } else {
    eng::log::Error("QuestsManager: the scene has no InstructionManager; hint " + std::to_string(k) + " not shown");
  }
}

int QuestsManager::StandingHint() {
  InstructionManager* hints = InstructionManager::Instance();
  return hints ? hints->curIndex : -1;
}

// The quest start's hints come after waits of game time, which stand still while the store is
// open, so a purchase made quickly lands inside them. A put-off hint shows only while its step is
// still the player's: the standing hint is still the one it follows (a later step puts up its
// own), and in a lesson the lesson's own step is still ahead (the knife and the camp show their
// hints without making them standing). A dropped step takes the quest picture with it.
void QuestsManager::InvokeStartStep(std::string name, float delay, int follows, int lesson, std::function<void()> step) {
  // The step and its conditions are stored by value, because the caller's locals are gone when the
  // delay ends. The conditions are tested at that moment and not when the step is queued.
  Invoke(std::move(name), delay, [this, follows, lesson, step = std::move(step)] {
    const bool current = StandingHint() == follows && (lesson == kNoLesson || TutorialsManager::LessonStepAhead(lesson));
    if (current) {
      step();
    } else {
      HideQuestImage();
    }
  });
}

void QuestsManager::HideQuestImage() {
  if (TutorialsManager* t = TutorialsManager::Instance()) SetActive(t->ImageWithQuestStarted, false);
}

void QuestsManager::QuestImage(int k) {
  TutorialsManager* t = TutorialsManager::Instance();
  eng::GameObject* go = t ? t->ImageWithQuestStarted.get() : nullptr;
  if (!go) return;
  go->SetActive(true);
  // An index without a sprite still shows the picture object, with whatever sprite it had before.
  if (auto* image = go->GetComponent<eng::Image>(); image && k >= 0 && static_cast<std::size_t>(k) < Quest_Images.size()) {
    image->sprite = Quest_Images[static_cast<std::size_t>(k)];
  }
}

// ------------------------------------------------------------------ lifecycle

void QuestsManager::Start() {
  if (!_referanceManager) _referanceManager = ReferenceManager::Instance();
  if (UIManager* ui = UIManager::Instance(); ui && ui->instructionPanel) {
    if (auto* image = ui->instructionPanel->GetComponent<eng::Image>()) stripColour = image->color;
  }
  // Comes before the routines start, since they decide on offers by isQuestStarted and would
  // otherwise take a saved quest for one not in progress.
  RebuildStartedFromStatuses();
  unlock_ = StartRoutine(questUnlockChecking());
  // The pacing routine is picked once, here. The tutorial one is kept in _co so that completing
  // the camp can stop it.
  if (Prefs::Get(PrefKeys::Quest_Tutorial4) != 0) {
    StartRoutine(CampingAfterTutorial());
  } else {
    _co = StartRoutine(Tutorial_Handling());
  }
  prefForRequestReview = Prefs::GetInt(actualNumberForReview, 0);
}

void QuestsManager::RebuildStartedFromStatuses() {
  // The save keeps statuses only; a quest saved as started is the one in progress.
  isQuestStarted = false;
  // If several quests were saved as started, the one with the highest index ends up as
  // _currentQuest.
  for (int i = 0; i < static_cast<int>(Quests.size()); ++i) {
    const QuestStatus& s = Quests[static_cast<std::size_t>(i)].questStatus;
    if (s.isActive && s.isStarted && !s.isCompleted) {
      isQuestStarted = true;
      _currentQuest = i;
      if (i == QuestIndex::Lift) Lift_Quest = true;
    }
  }
  // A lift saved under way starts again at the stops: who was aboard is not saved, and a lift
  // quest left started with its stops hidden could never end.
  if (isQuestStarted && _currentQuest == QuestIndex::Lift) {
    if (LevelManager* level = LevelManager::Instance()) level->Lift_Quest_Started = true;
    All_The_Patches_For_Pick_Up_Set(true);
  }
}

void QuestsManager::Update() {
  TutorialsManager* t = TutorialsManager::Instance();
  // Repeated each frame while the player is in the station, so the button is hidden again if
  // something else shows it.
  if (t && t->EntranceInGasStation) {
    if (UIManager* ui = UIManager::Instance()) SetActive(ui->GetOut, false);
  }
}

// ------------------------------------------------------------------ offers

eng::Routine QuestsManager::questUnlockChecking() {
  // One long-lived loop rather than a fresh routine a second: the same passes, no allocation.
  while (true) {
    // The wait comes first, so the first pass runs a second after the start and not during it.
    co_await eng::Wait{1.f};
    UnlockPass();
  }
}

void QuestsManager::UnlockPass() {
  // Limits under which a gauge brings up its quest. They are set again on each pass, so values
  // written from elsewhere last a second at most while the key is 0 or 1.
  const int tutorial4 = Prefs::Get(PrefKeys::Quest_Tutorial4);
  if (tutorial4 == 0) {
    gasPoints = 1.f, HungerPoints = 86, EngineOilPoints = 0.83f, CoolantPoints = 0.7f;
  } else if (tutorial4 == 1) {
    gasPoints = 0.65f, HungerPoints = 85, EngineOilPoints = 0.65f, CoolantPoints = 0.52f;
  }
  const bool night = IsNight();
  // Until the first mile is driven nothing is offered. The loop below clears the statuses instead,
  // or expires the quests of the night when it is dark.
  const bool beforeFirstMile = TotalMiles() < kFirstMile && Prefs::Get(PrefKeys::FirstTime) != 1;
  const int liftService = Prefs::Get(PrefKeys::LiftService);
  UIManager* ui = UIManager::Instance();
  TutorialsManager* tutorials = TutorialsManager::Instance();

  for (int i = 0; i < static_cast<int>(Quests.size()); ++i) {
    ::Quests& q = Quests[static_cast<std::size_t>(i)];
    if (beforeFirstMile) {
      (night && q.isRestrictedByNight) ? Expire(i) : Clear(i);
      continue;
    }
    if (night) {
      // Despite its name, isRestrictedByNight marks a quest that is available only at night: it is
      // offered here and expired by day below. Camping is the go-ahead that the pacing routines
      // give some time after dark.
      if (q.isRestrictedByNight && !QuestForCamp && Camping) {
        countQuest = i;
        // The first camp offer opens its lesson. Quest[4] is the mark StartQuest looks for, and
        // onetime keeps this setup from running on the next pass. The forcing flags are dropped so
        // that the day lessons do not push their own offers in.
        if (tutorial4 == 0 && !onetime && Quest.size() > 4 && !Quest[4]) {
          Quest[4] = true;
          if (ui) SetActive(ui->StoreButton, false);
          if (tutorials) tutorials->OverlayWhenInCar = true;
          StripTransparent();
          if (ui) SetActive(ui->MPHMeter, false);
          Hungry = EngineOil = Coolant = false;
          onetime = true;
        }
        Offer(i);
      } else {
        Expire(i);
      }
      continue;
    }
    if (q.isRestrictedByNight) {
      Expire(i);
      continue;
    }
    if (liftService != 0) {
      // Lift service replaces the day chain. Each day quest is expired in turn and the lift
      // offered after it, so the lift is still on offer when the loop reaches its own index and
      // expires it too. A quest already started is left to finish first.
      if (!isQuestStarted) {
        Lift_Quest = true;
        Expire(i);
        countQuest = QuestIndex::Lift;
        Offer(QuestIndex::Lift);
      }
      continue;
    }
    if (i == QuestIndex::Lift) Expire(i);
    // One quest at a time: while one is in progress the rest of the day chain keeps its statuses.
    if (isQuestStarted) continue;
    if (i == QuestIndex::Refuel) {
      // Only a refuel quest that is neither on offer nor done is offered: a low tank must not wipe
      // the done mark of this cycle's refuel.
      if (!q.questStatus.isActive && !q.questStatus.isCompleted) {
        countQuest = QuestIndex::Refuel;
        // The tutorial's refuel offer hides the driving buttons until the quest is started; it waits
        // for the end of the car lesson, which needs those buttons.
        const bool lessonRunning = Key(PrefKeys::Gas_StationTutorial) == 0 && Key(PrefKeys::Car_Tutorials) != 1;
        // During the tutorial gasPoints is 1, and with "less than or equal" even a full tank
        // qualifies. Afterwards the tank has to be down to 0.65.
        if (!lessonRunning && Gauge(&UIManager::gasolineFillBar) <= gasPoints) {
          // The first offer prepares the lesson's screen once. Quest[0] both prevents a repeat and
          // tells StartQuest that the lesson is running.
          if (Key(PrefKeys::Gas_StationTutorial) == 0 && !Quest.empty() && !Quest[0]) {
            Quest[0] = true;
            if (tutorials) tutorials->Deactivate_RccButtons();
            if (ui && ui->QuestButton) {
              if (auto* b = ui->QuestButton->GetComponent<eng::Button>()) b->interactable = true;
            }
            // The step is checked again after 0.4 s, since the player may have moved past the
            // quest button by then and the hand would point at nothing useful.
            Invoke("QuestHandButtonInteraction", 0.4f, [this] {
              TutorialsManager* t = TutorialsManager::Instance();
              if (t && t->QuestButtonStepCurrent()) QuestHandButtonInteraction();
            });
            if (tutorials) {
              SetActive(tutorials->Quest_CloseBtn, false);
              SetActive(tutorials->Quest_CutOut, true);
            }
            StripTransparent();
            if (ui) {
              SetActive(ui->MPHMeter, false);
              SetActive(ui->StoreButton, false);
            }
          }
          Offer(i);
        }
      }
      continue;
    }
    // The day quests unlock in index order: hunting waits for the refuel, engine oil for the hunt,
    // coolant for the oil. A quest done in this cycle is not offered again until its status is
    // wiped.
    const ::Quests* previous = At(i - 1);
    if (!previous || !previous->questStatus.isCompleted || q.questStatus.isCompleted ||
        Key(PrefKeys::Gas_StationTutorial) != 1) {
      continue;
    }
    if (i == QuestIndex::Hunt) {
      // Hungry forces the offer whatever the hunger points are, and even while hunting is set; the
      // ordinary test needs both.
      if ((!hunting && Hunger() < static_cast<float>(HungerPoints)) || Hungry) {
        if (Key(PrefKeys::Hunt_Tutorial) == 0 && Quest.size() > 1 && !Quest[1]) {
          Quest[1] = true;
          if (Hungry) Hungry_Tutorial = true;
        }
        countQuest = i;
        Offer(i);
      }
    } else if (i == QuestIndex::EngineOil) {
      // The flag is an alternative to the gauge, so the tutorial can bring this quest on with the
      // oil still above its limit.
      if (Gauge(&UIManager::engineOilFillBar) < EngineOilPoints || EngineOil) {
        if (Key(PrefKeys::Quest_Tutorial2) == 0 && Quest.size() > 2 && !Quest[2]) {
          Quest[2] = true;
          if (EngineOil) {
            if (LevelManager* level = LevelManager::Instance()) level->fire = false;
          }
        }
        countQuest = i;
        Offer(i);
      }
    } else if (i == QuestIndex::Coolant) {
      if (Gauge(&UIManager::waterFillBar) < CoolantPoints || Coolant) {
        if (Key(PrefKeys::Quest_Tutorial3) == 0 && Quest.size() > 3 && !Quest[3]) Quest[3] = true;
        countQuest = i;
        Offer(i);
      }
    }
  }

  // Worked out after the loop, because a later index can change an earlier status. Completed
  // quests stay active in their status, so they have to be left out here.
  bool onOffer = false;
  for (const ::Quests& q : Quests) onOffer = onOffer || (q.questStatus.isActive && !q.questStatus.isCompleted);
  ReferenceManager* refs = _referanceManager.get();
  if (refs && refs->questPlayButton) refs->questPlayButton->SetActive(onOffer && !isQuestStarted);
}

// The animals of the chunk the player is in. A lesson quest keeps them still while its steps play,
// and a completion lets them roam again.
void QuestsManager::CurrentChunkAnimals(bool on) {
  RoadGenerator* road = RoadGenerator::Instance();
  if (!road) return;
  // The index is checked against the array before use; a slot outside it, or an empty one, ends in
  // the error below.
  const int slot = road->currentChunkIndex;
  eng::GameObject* chunk = slot >= 0 && static_cast<std::size_t>(slot) < road->_chunkArray.size()
                               ? road->_chunkArray[static_cast<std::size_t>(slot)].get()
                               : nullptr;
  PatchObjects* patches = chunk ? chunk->GetComponent<PatchObjects>() : nullptr;
  if (!patches) {
    eng::log::Error("QuestsManager: the road has no chunk in slot " + std::to_string(slot) + "; its animals stay as they are");
    return;
  }
  on ? patches->EnableAnimals() : patches->DisableAnimals();
}

namespace {

void Tag(const eng::Ref<eng::GameObject>& go, const char* tag) {
  if (eng::GameObject* g = go.get()) g->tag = tag;
}

}  // namespace

// ------------------------------------------------------------------ starting

void QuestsManager::StartQuest(int index) {
  ::Quests* q = At(index);
  // Checks against the scene's list and also against the fixed slots, since a scene may hold more
  // entries than QuestIndex gives a meaning to.
  if (!q || index >= QuestIndex::Count) {
    eng::log::Error("QuestsManager: StartQuest(" + std::to_string(index) + ") names no quest of the " +
                    std::to_string(Quests.size()) + " in the scene; nothing started");
    return;
  }
  TutorialsManager* tutorials = TutorialsManager::Instance();
  if (tutorials) SetActive(tutorials->QuestHandInteractionButton, false);
  onlyTime = false;

  // Read before any step is queued. The first delayed step is dropped if another hint has replaced
  // this one by the time it is due.
  const int standing = StandingHint();
  if (TutorialOver() && index <= QuestIndex::Camp) {
    // Three steps in a row: the hint at 0.6 s, the picture at 0.65 s and the quest's own
    // instruction at 5.4 s. The last two need the started hint to be standing, so they fall away
    // if the first was dropped.
    InvokeStartStep("InstructionQuest", 0.6f, standing, kNoLesson, [this] { InstructionQuest(); });
    InvokeStartStep("InstructionImageChange", 0.65f, kQuestStartedHint, kNoLesson, [this, index] { QuestImage(index); });
    // Five entries, for indexes 0 to 4. The test against Camp above keeps the lift from reading
    // past the end.
    static constexpr void (QuestsManager::*kAfterStart[])() = {
        &QuestsManager::GasolineInstruction, &QuestsManager::HunAnimalInstruction,
        &QuestsManager::EngineOilInstruction, &QuestsManager::CoolantInstruction, &QuestsManager::CampInstruction};
    InvokeStartStep("QuestInstruction", 5.4f, kQuestStartedHint, kNoLesson,
                    [this, index] { (this->*kAfterStart[index])(); });
  }

  // A lesson's quest started: its row's hand has done its work and the panel can be closed again.
  const auto lessonStarted = [tutorials, index] {
    // tutorials is used without a test here, so this may be called only where it is known to be
    // set.
    if (eng::GameObject* hand = tutorials->QuestRowHand(index)) hand->SetActive(false);
    SetActive(tutorials->Quest_CloseBtn, true);
  };
  // The tutorial's own steps for the quest it is teaching.
  const auto pressedQuestStep = [this, tutorials, standing, index](const char* name, void (QuestsManager::*op)()) {
    // Passing index as the lesson ties the step to that lesson as well as to the standing hint, so
    // it is dropped once the lesson has moved on.
    InvokeStartStep(name, 0.4f, standing, index, [this, op] { (this->*op)(); });
    if (CarManager* cars = CarManager::Instance()) cars->Stop_Quest_Tutorial();
    if (tutorials) {
      tutorials->RaiseShopCue();
      SetActive(tutorials->Quest_CutOut, false);
      tutorials->OverlayWhenInCar = false;
      SetActive(tutorials->QuestHandInteractionButton, false);
    }
    if (UIManager* ui = UIManager::Instance()) SetActive(ui->StoreButton, true);
  };
  // Lesson marks set by UnlockPass when it first offered the quest. A vector too short for a slot
  // reads as not marked.
  const bool q0 = Quest.size() > 0 && Quest[0], q1 = Quest.size() > 1 && Quest[1], q2 = Quest.size() > 2 && Quest[2],
             q3 = Quest.size() > 3 && Quest[3], q4 = Quest.size() > 4 && Quest[4];
  if (index == QuestIndex::Refuel && Key(PrefKeys::Gas_StationTutorial) == 0 && q0) {
    // The hint and picture wait for the car lesson to be done, but the driving buttons that the
    // offer took away come back either way.
    if (Key(PrefKeys::Car_Tutorials) == 1) {
      InvokeStartStep("QuestStartedInstructionGas", 0.6f, standing, QuestIndex::Refuel,
                      [this] { QuestStartedInstructionGas(); });
      InvokeStartStep("InstructionImageChangeOfGas", 0.65f, kQuestStartedHint, QuestIndex::Refuel,
                      [this] { InstructionImageChangeOfGas(); });
    }
    if (tutorials) {
      tutorials->Activate_RccButtons();
      lessonStarted();
    }
  }
  if (index == QuestIndex::Hunt && Key(PrefKeys::Hunt_Tutorial) == 0 && Key(PrefKeys::Quest_Tutorial) == 1 && q1) {
    ManuallyStartedQuest = HuntAnimals = true;
    CurrentChunkAnimals(false);
    if (tutorials) {
      // With the tag gone, code that looks for these parts by tag no longer matches them, which
      // keeps the player to the lesson's own task.
      for (const auto* part : {&tutorials->Door, &tutorials->WaterLid, &tutorials->GasolinePoint, &tutorials->bootspace,
                               &tutorials->frontBonnet}) {
        Tag(*part, "Untagged");
      }
      lessonStarted();
    }
    pressedQuestStep("QuestStartedInstructionHunt", &QuestsManager::QuestStartedInstructionHunt);
    SendAnalyticsEvent("Tutorial_10_Task2Started");
  }
  // The keys require the earlier lessons to be finished, and EngineGo lets this block run once per
  // session of this object unless something resets it.
  if (index == QuestIndex::EngineOil && Key(PrefKeys::Hunt_Tutorial) == 1 && Key(PrefKeys::Quest_Tutorial) == 1 &&
      Key(PrefKeys::Quest_Tutorial2) == 0 && q2 && !EngineGo) {
    ManuallyStartedQuest = EngineGo = once_Engine = true;
    CurrentChunkAnimals(false);
    if (tutorials) {
      // EngineOilLid is left out of this list because it is the part this lesson needs; the
      // coolant lesson leaves out WaterLid in the same way.
      for (const auto* part : {&tutorials->Door, &tutorials->WaterLid, &tutorials->GasolinePoint}) Tag(*part, "Untagged");
      lessonStarted();
    }
    pressedQuestStep("QuestStartedInstructionEngineOil", &QuestsManager::QuestStartedInstructionEngineOil);
    SendAnalyticsEvent("Tutorial_16_Task3Started");
  }
  if (index == QuestIndex::Coolant && Key(PrefKeys::Hunt_Tutorial) == 1 && Key(PrefKeys::Quest_Tutorial) == 1 &&
      Key(PrefKeys::Quest_Tutorial2) == 1 && Key(PrefKeys::Quest_Tutorial3) == 0 && q3 && !CoolantGo) {
    ManuallyStartedQuest = CoolantGo = once_Coolant = true;
    CurrentChunkAnimals(false);
    if (tutorials) {
      for (const auto* part : {&tutorials->Door, &tutorials->EngineOilLid, &tutorials->GasolinePoint}) Tag(*part, "Untagged");
      lessonStarted();
    }
    pressedQuestStep("QuestStartedInstructionCoolantOil", &QuestsManager::QuestStartedInstructionCoolantOil);
    SendAnalyticsEvent("Tutorial_21_Task4Started");
  }
  // once_Camp has to guard this block, as UnlockPass keeps putting the camp back on offer at night
  // and the status alone would allow a second start.
  if (index == QuestIndex::Camp && Key(PrefKeys::Quest_Tutorial4) == 0 && q4 && !once_Camp) {
    once_Camp = ManuallyStartedQuest = true;
    if (tutorials) lessonStarted();
    CurrentChunkAnimals(false);
    pressedQuestStep("QuestStartedInstructionCamp", &QuestsManager::QuestStartedInstructionCamp);
    SendAnalyticsEvent("Tutorial_26_Task5Started");
  }

  // From here on the quest must be on offer and not yet done. The statuses, the event and the
  // progress flag change together below.
  if (!q->questStatus.isActive || q->questStatus.isCompleted) return;
  if (index == QuestIndex::Lift) {
    if (LevelManager* level = LevelManager::Instance()) level->Lift_Quest_Started = true;
    All_The_Patches_For_Pick_Up_Set(true);
    // The hint loop does not end by itself, so a previous one is stopped first; two of them would
    // repeat the hint out of step.
    if (_Pick_Co) StopRoutine(_Pick_Co);
    _Pick_Co = StartRoutine(Instruction_For_Picking_HitchHikers(0.5f));
    // Completing the camp sets this flag, and the lift's branch in EffectQuestComplete runs only
    // while it is false. Without the reset the lift would pay nothing.
    NightQuestCompleted = false;
  }
  q->questStatus.isActive = q->questStatus.isStarted = true;
  q->questStatus.isCompleted = false;
  isQuestStarted = true;
  _currentQuest = index;
  QuestEvent(index, "started");
  if (LevelManager* level = LevelManager::Instance()) level->OnQuestCloseBtnClick();
}

bool QuestsManager::LessonStartAhead(int i) const {
  // The lift has no lesson here, so index 5 and above answer false, as do indexes the scene's list
  // does not have.
  if (i < 0 || i >= QuestIndex::Lift || static_cast<std::size_t>(i) >= Quests.size()) return false;
  const QuestStatus& s = Quests[static_cast<std::size_t>(i)].questStatus;
  if (!s.isActive || s.isStarted || s.isCompleted) return false;
  // The lessons' own start marks: at night the camp quest is put back on offer after its start.
  switch (i) {
    case QuestIndex::Hunt: return !HuntAnimals;
    case QuestIndex::EngineOil: return !EngineGo;
    case QuestIndex::Coolant: return !CoolantGo;
    case QuestIndex::Camp: return !once_Camp;
    default: return true;
  }
}

eng::Routine QuestsManager::Instruction_For_Picking_HitchHikers(float t) {
  co_await eng::Wait{t};
  while (true) {
    ShowHint(39);
    // The first delay may be short, but the repeats are at least 7 s apart. Started with 0.5, the
    // hint shows at about 0.5, 7.5 and 14.5 s, until Stop_Pick_Up_Instruction ends it.
    if (t < 7.f) t = 7.f;
    co_await eng::Wait{t};
  }
}

void QuestsManager::Stop_Pick_Up_Instruction() {
  if (_Pick_Co) StopRoutine(_Pick_Co);
}

// ------------------------------------------------------------------ completion

void QuestsManager::QuestCompleted() { _coForQuestCompleted = StartRoutine(EffectQuestComplete()); }

void QuestsManager::CampQuestCompleted() {
  _currentQuest = countQuest = QuestIndex::Camp;
  // Has to be set before QuestCompleted, whose routine takes it as proof that a report for the
  // camp really came from the camp.
  campReported_ = true;
  QuestCompleted();
}

void QuestsManager::PayReward(int cash, int xp) {
  if (EconomyManager* economy = EconomyManager::Instance()) {
    economy->AddAmount(cash, xp, false, false);
  } else {
    eng::log::Error("QuestsManager: the scene has no EconomyManager; a reward of " + std::to_string(cash) +
                    " cash and " + std::to_string(xp) + " XP was not paid");
  }
}

void QuestsManager::CompletionPanel(const char* line1, const char* line2, bool greenLight, int cash, int xp) {
  UIManager* ui = UIManager::Instance();
  ReferenceManager* refs = _referanceManager.get();
  if (refs) SetActive(refs->crossHair, false);
  eng::GameObject* panel = ui ? ui->tutorialCompletePanel.get() : nullptr;
  if (eng::GameObject* frame = panel ? panel->child(0) : nullptr) {
    int line = 0;
    // The first two children that carry a text get the lines, in child order; children without one
    // are passed over and do not use up a line.
    for (std::size_t c = 0; c < frame->childCount() && line < 2; ++c) {
      if (auto* text = frame->child(c)->GetComponent<eng::Text>()) text->text = line++ == 0 ? line1 : line2;
    }
  } else {
    eng::log::Error("QuestsManager: the tutorial-complete panel has no frame for its two lines");
  }
  if (greenLight) {
    if (TutorialsManager* t = TutorialsManager::Instance()) SetActive(t->Green_Light, false);
  }
  // Nothing farther than 20 units is drawn by the player camera while the panel is up.
  if (refs && refs->playerCamera) refs->playerCamera->farClipPlane = 20.f;
  SetActive(panel, true);
  if (SoundManager* sound = SoundManager::Instance()) sound->TutorialCompleteSoundPlay();
  PayReward(cash, xp);
  // The save comes after PayReward, so the order is pay first and then store.
  if (LevelManager* level = LevelManager::Instance()) level->saveGameInternally();
}

eng::Routine QuestsManager::EffectQuestComplete() {
  // The quest whose task was done is the one on offer now. Read once: the unlock routine may offer
  // another quest (dusk, morning) during the waits below, and that must not run a second row.
  int done = countQuest;
  // At night the camp quest is the one on offer, but only waking in the camp completes it: another
  // report after dark (a lift dropped at its stop) is that quest's own.
  if (done == QuestIndex::Camp && !std::exchange(campReported_, false)) {
    if (!Lift_Quest) {
      eng::log::Error("QuestsManager: a quest completion was reported at night by something other than the camp, "
                      "with no lift under way; nothing completed");
      co_return;
    }
    done = QuestIndex::Lift;
  }
  campReported_ = false;
  co_await eng::Wait{0.1f};
  // A second report for the same offer ends here. The gate opens again in Offer or StartQuest, so
  // a completion reported twice in a row is paid once.
  if (onlyTime) co_return;
  onlyTime = true;
  co_await eng::Wait{1.f};

  ReferenceManager* refs = _referanceManager.get();
  if (refs) SetActive(refs->crossHair, false);
  ::Quests* q = At(done);
  if (!q) {
    eng::log::Error("QuestsManager: a completion was reported for quest " + std::to_string(done) +
                    ", which the scene does not have; nothing paid");
    co_return;
  }
  // The quest stays active and started as well as completed. Clearing isQuestStarted is what lets
  // UnlockPass go on to the next quest of the chain.
  if (!q->questStatus.isCompleted) {
    q->questStatus.isActive = q->questStatus.isStarted = q->questStatus.isCompleted = true;
    isQuestStarted = false;
  }
  QuestEvent(done, "completed");
  int cash = 0, xp = 0;
  // The amount is assigned and not added, so one entry per type is expected: 100 cash and 20 XP
  // give exactly that, while a second cash entry would replace the first.
  for (const Reward1& r : q->questRewards) (r.type == RequirementType::Cash ? cash : xp) = r.quantity;

  // The slots of checkQuest have an order of their own: 0 is the hunt, 1 the refuel, 2 the
  // coolant, 3 the engine oil and 4 the camp. A slot beyond the vector reads as unmarked, and
  // marking it does nothing.
  auto check = [this](int k) -> bool { return k < static_cast<int>(checkQuest.size()) && checkQuest[static_cast<std::size_t>(k)]; };
  auto mark = [this](int k) {
    if (k < static_cast<int>(checkQuest.size())) checkQuest[static_cast<std::size_t>(k)] = true;
  };
  // The mark allows one panel and one reward for this quest per cycle. When it is already set no
  // branch runs, and the routine goes on to the common ending below.
  if (done == QuestIndex::Hunt && !check(0)) {
    counter = 1;
    mark(0);
    co_await eng::Wait{2.5f};
    CompletionPanel("You have successfully completed", "hunger task.", false, cash, xp);
    co_await eng::Wait{0.4f};
    ShowHint(0);
  } else if (done == QuestIndex::Camp) {
    NightQuestCompleted = true;
    // Closes the night offer in UnlockPass until a pacing routine allows camping again.
    Camping = false;
    counter = 4;
    mark(4);
    co_await eng::Wait{2.5f};
    CompletionPanel("You have successfully completed", "camping task.", false, cash, xp);
    co_await eng::Wait{0.4f};
    ShowHint(0);
    Invoke("Invoke_Lift_Quest", 0.5f, [this] { Invoke_Lift_Quest(); });
    // The tutorial's pacing has nothing left to teach after the camp, so its endless loop is
    // stopped here.
    if (_co) StopRoutine(_co);
    // Two keys make this event a one-time one: the first says the player has slept in the camp,
    // the second that it has been sent.
    if (Prefs::Get(PrefKeys::Slept_In_Camp) == 1 && Prefs::Get(PrefKeys::T_Completed_Camp) == 0) {
      Prefs::Set(PrefKeys::T_Completed_Camp, 1);
      SendAnalyticsEvent("Tutorial_Completed");
    }
  } else if (done == QuestIndex::Refuel && !check(1)) {
    counter = 0;
    mark(1);
    co_await eng::Wait{2.5f};
    CompletionPanel("You have successfully refilled", "gasoline tank.", true, cash, xp);
    co_await eng::Wait{0.4f};
    ShowHint(28);
  } else if (done == QuestIndex::Coolant && !check(2)) {
    counter = 3;
    mark(2);
    co_await eng::Wait{2.5f};
    CompletionPanel("You have successfully refilled", "coolant tank.", false, cash, xp);
    co_await eng::Wait{0.4f};
    ShowHint(0);
    // Tells the pacing routines that the coolant lesson is over, which permits their single jump
    // of the clock.
    QuestTimer = true;
  } else if (done == QuestIndex::EngineOil && !check(3)) {
    mark(3);
    co_await eng::Wait{2.5f};
    CompletionPanel("You have successfully refilled", "engine oil tank.", false, cash, xp);
    co_await eng::Wait{0.4f};
    ShowHint(0);
  } else if (done == QuestIndex::Lift && !NightQuestCompleted) {
    Lift_Quest = false;
    counter = 5;
    co_await eng::Wait{2.5f};
    CompletionPanel("You have successfully Completed", "Pick And Drop Service", false, cash, xp);
    // Ends the lift branch in UnlockPass, so the next daytime pass works on the ordinary chain
    // again.
    Prefs::Set(PrefKeys::LiftService, 0);
    co_await eng::Wait{0.4f};
    ShowHint(0);
  }

  if (Prefs::Get(PrefKeys::Quest_Tutorial4) == 0) {
    if (CarManager* cars = CarManager::Instance()) cars->Start_Quest_Turorial();
  }
  if (ReferenceManager* r = _referanceManager.get()) SetActive(r->crossHair, true);
  if (LevelManager* level = LevelManager::Instance()) {
    level->EventAds = true;
    level->CheckIfAdvertisementTime();
  }
  questCompleted = true;
  // Lets the next offer raise the review counter once more.
  Prefs::Set(PrefKeys::QuestNumberGet, 0);
  co_await eng::Wait{5.f};
  // Slot 4 is set by the camp, which closes a cycle. Ten seconds after that completion's ending
  // the marks are wiped, so that the next cycle's quests show their panels and pay again.
  if (check(4)) {
    co_await eng::Wait{5.f};
    for (std::size_t k = 0; k < checkQuest.size() && k < 5; ++k) checkQuest[k] = false;
  }
  CurrentChunkAnimals(true);
}

// ------------------------------------------------------------------ tutorial pacing

eng::Routine QuestsManager::Tutorial_Handling() {
  const auto offerCue = [this] {
    if (ManuallyStartedQuest) return;
    if (TutorialsManager* t = TutorialsManager::Instance()) t->OverlayWhenInCar = true;
  };
  co_await eng::Wait{0.1f};
  // The passes run one after another in a single routine, so a long wait in one also holds back
  // the others. Keys needed after a wait are read after it, because the player may have moved on
  // meanwhile.
  while (true) {
    // Pass A.
    if (Key(PrefKeys::Gas_StationTutorial) != 1) {
      co_await eng::Wait{0.1f};
      continue;
    }
    TutorialsManager* t = TutorialsManager::Instance();
    // The one-time flag matters because hunger stays low for many passes, and the overlay would
    // otherwise be raised again after the player had dealt with it.
    if (Key(PrefKeys::Hunt_Tutorial) == 0 && (Hunger() < 75.f || (t && t->Hungery)) && !hungerOnetime) {
      hungerOnetime = true;
      offerCue();
      if (t) t->Hungery = false;
    }
    if (Key(PrefKeys::HunTutorialPart) == 1) {
      // The wait is taken on each pass while this key is 1, also after EngineOil has been set, so
      // the loop then goes round about every 30 s.
      co_await eng::Wait{30.f};
      if (!once1) {
        once1 = true;
        EngineOil = true;
      }
    }
    // Pass B.
    const bool hunt = Key(PrefKeys::Hunt_Tutorial) == 1, t2 = Key(PrefKeys::Quest_Tutorial2) == 1,
               t3 = Key(PrefKeys::Quest_Tutorial3) == 1;
    // The cue comes a little before the offer: 0.87 here against the tutorial limit of 0.83 in
    // UnlockPass. For coolant it is 0.74 against 0.7.
    if (hunt && !t2 && Gauge(&UIManager::engineOilFillBar) < 0.87f && !EngineOnetime) {
      EngineOnetime = true;
      offerCue();
    }
    if (hunt && t2 && !t3 && Gauge(&UIManager::waterFillBar) < 0.74f && !CoolantOnetime) {
      CoolantOnetime = true;
      offerCue();
    }
    if (hunt && t2 && !t3) {
      co_await eng::Wait{30.f};
      if (!once) {
        once = true;
        Coolant = true;
      }
    }
    // Pass C.
    if (hunt && t2 && t3 && Key(PrefKeys::Quest_Tutorial4) == 0 && !firstCamp && IsNight()) {
      co_await eng::Wait{20.f};
      firstCamp = Camping = true;
    }
    // Pass D: the one jump to the first night, once the coolant lesson is done.
    if (Key(PrefKeys::Quest_Tutorial3) == 1) {
      co_await eng::Wait{10.f};
      if (Key(PrefKeys::TimerTutorial) == 0 && QuestTimer) {
        if (eng::DayAndNightController* c = Clock()) c->currentTime = 0.94f;
        // The key is stored, so the clock is moved once for a saved game and not once per session.
        Prefs::Set(PrefKeys::TimerTutorial, 1);
      }
    }
    co_await eng::Wait{0.1f};
  }
}

eng::Routine QuestsManager::CampingAfterTutorial() {
  while (true) {
    co_await eng::Wait{0.2f};
    // Asks for the four lesson keys again rather than trusting the check in Start, as the keys
    // could change while this loop runs.
    const bool allDone = Key(PrefKeys::Hunt_Tutorial) == 1 && Key(PrefKeys::Quest_Tutorial2) == 1 &&
                         Key(PrefKeys::Quest_Tutorial3) == 1 && Key(PrefKeys::Quest_Tutorial4) == 1;
    if (allDone && IsNight()) {
      co_await eng::Wait{20.f};
      Camping = true;
    }
    if (Key(PrefKeys::Quest_Tutorial3) == 1) {
      // This wait is taken on each pass once the coolant lesson is done. A daytime pass then lasts
      // about 20 s and a night pass about 40 s, which is how late nightfall may be noticed.
      co_await eng::Wait{20.f};
      if (Key(PrefKeys::TimerTutorial) == 0 && QuestTimer) {
        if (eng::DayAndNightController* c = Clock()) c->currentTime = 0.94f;
        Prefs::Set(PrefKeys::TimerTutorial, 1);
      }
    }
  }
}

void QuestsManager::startHungeryTime() { StartRoutine(HungeryTime()); }

// Makes the hunt due after 30 s even if the hunger points are still high, through the Hungry test
// in UnlockPass.
eng::Routine QuestsManager::HungeryTime() {
  co_await eng::Wait{30.f};
  Hungry = true;
}

// ------------------------------------------------------------------ small operations

void QuestsManager::All_The_Patches_For_Pick_Up_Set(bool val) {
  // Figures and zones go together here: false passes 0, which shuts the zones, and not
  // kLeaveZones, which would leave them open.
  Bus_Candidates_List::SetAllOnRoad(val, val ? 1 : 0);
}

// Only the key is set; the next daytime UnlockPass reads it and makes the offer.
void QuestsManager::Invoke_Lift_Quest() { Prefs::Set(PrefKeys::LiftService, 1); }
void QuestsManager::EngineOil_T() { EngineOil = true; }
void QuestsManager::QuestHandButtonInteraction() {
  if (TutorialsManager* t = TutorialsManager::Instance()) SetActive(t->QuestHandInteractionButton, true);
}

void QuestsManager::InstructionQuest() { ShowHint(29); }
// Coolant and camp queue no further step after this hint, unlike the gas, hunt and engine oil
// versions below.
void QuestsManager::QuestStartedInstructionCoolantOil() { ShowHint(29); }
void QuestsManager::QuestStartedInstructionCamp() { ShowHint(29); }
void QuestsManager::QuestStartedInstructionGas() {
  ShowHint(kQuestStartedHint);
  // Queued from inside the first step, so the delays add up: 0.6 s and then 5.4 s put this
  // instruction about 6 s after the start. The hunt and the engine oil follow after 0.4 and 2 s.
  InvokeStartStep("gasInstruction", 5.4f, kQuestStartedHint, QuestIndex::Refuel, [this] { gasInstruction(); });
}
void QuestsManager::QuestStartedInstructionHunt() {
  ShowHint(kQuestStartedHint);
  InvokeStartStep("HunAnimalInstruction", 2.f, kQuestStartedHint, QuestIndex::Hunt, [this] { HunAnimalInstruction(); });
}
void QuestsManager::QuestStartedInstructionEngineOil() {
  ShowHint(kQuestStartedHint);
  InvokeStartStep("EngineOilInstruction", 2.f, kQuestStartedHint, QuestIndex::EngineOil,
                  [this] { EngineOilInstruction(); });
}
void QuestsManager::gasInstruction() {
  HideQuestImage();
  // A player quick to the station is already in its lesson, whose own hints are the current ones:
  // "drive to the station" then would be stale, and the strip's watchdog would keep bringing it back.
  if (TutorialsManager* t = TutorialsManager::Instance(); t && t->EntranceInGasStation) return;
  ShowHint(25);
}
// The started picture belongs to the previous hint, so it is taken down before the new hint
// becomes the standing one; the four below do the same.
void QuestsManager::GasolineInstruction() { HideQuestImage(), ShowHint(2); }
void QuestsManager::HunAnimalInstruction() { HideQuestImage(), ShowHint(3); }
void QuestsManager::EngineOilInstruction() { HideQuestImage(), ShowHint(4); }
void QuestsManager::CoolantInstruction() { HideQuestImage(), ShowHint(5); }
void QuestsManager::CampInstruction() { HideQuestImage(), ShowHint(10); }
void QuestsManager::InstructionImageChangeOfGas() { QuestImage(0); }
void QuestsManager::InstructionImageChangeOfHunger() { QuestImage(1); }
void QuestsManager::InstructionImageChangeOfEngineOil() { QuestImage(2); }
void QuestsManager::InstructionImageChangeOfCoolant() { QuestImage(3); }
void QuestsManager::InstructionImageChangeOfCamp() { QuestImage(4); }

void QuestsManager::Reflect(eng::Reflector<QuestsManager>& r) {
  using Q = QuestsManager;
  r.field("Quests", &Q::Quests)
      .field("isQuestStarted", &Q::isQuestStarted)
      .field("_currentQuest", &Q::_currentQuest)
      .field("countQuest", &Q::countQuest)
      .field("Quest", &Q::Quest)
      .field("checkQuest", &Q::checkQuest)
      .field("counter", &Q::counter)
      .field("gasPoints", &Q::gasPoints)
      .field("EngineOilPoints", &Q::EngineOilPoints)
      .field("CoolantPoints", &Q::CoolantPoints)
      .field("HungerPoints", &Q::HungerPoints)
      .field("Hungry", &Q::Hungry)
      .field("EngineOil", &Q::EngineOil)
      .field("Coolant", &Q::Coolant)
      .field("Hungry_Tutorial", &Q::Hungry_Tutorial)
      .field("hunting", &Q::hunting)
      .field("QuestForCamp", &Q::QuestForCamp)
      .field("Camping", &Q::Camping)
      .field("firstCamp", &Q::firstCamp)
      .field("NightQuestCompleted", &Q::NightQuestCompleted)
      .field("Lift_Quest", &Q::Lift_Quest)
      .field("HuntAnimals", &Q::HuntAnimals)
      .field("EngineGo", &Q::EngineGo)
      .field("CoolantGo", &Q::CoolantGo)
      .field("once_Camp", &Q::once_Camp)
      .field("once_Engine", &Q::once_Engine)
      .field("once_Coolant", &Q::once_Coolant)
      .field("ManuallyStartedQuest", &Q::ManuallyStartedQuest)
      .field("hungerOnetime", &Q::hungerOnetime)
      .field("EngineOnetime", &Q::EngineOnetime)
      .field("CoolantOnetime", &Q::CoolantOnetime)
      .field("onlyTime", &Q::onlyTime)
      .field("questCompleted", &Q::questCompleted)
      .field("QuestTimer", &Q::QuestTimer)
      .field("prefForRequestReview", &Q::prefForRequestReview)
      .field("actualNumberForReview", &Q::actualNumberForReview)
      .op("StartQuest", &Q::StartQuest)
      .op("QuestCompleted", &Q::QuestCompleted)
      .op("startHungeryTime", &Q::startHungeryTime)
      .op("Stop_Pick_Up_Instruction", &Q::Stop_Pick_Up_Instruction)
      .op("Invoke_Lift_Quest", &Q::Invoke_Lift_Quest)
      .op("All_The_Patches_For_Pick_Up_Set", &Q::All_The_Patches_For_Pick_Up_Set)
      .op("EngineOil_T", &Q::EngineOil_T)
      .op("UnlockPass", &Q::UnlockPass);
}
