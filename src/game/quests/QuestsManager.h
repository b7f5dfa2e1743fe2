#pragma once
// Owner of the six-quest chain (slots in QuestIndex): once a second it decides which quest is on
// offer from the gauges, the hunger, the time of day and the lift service; StartQuest starts the
// one the player picks in the quest panel; QuestCompleted, called by whatever finished a quest's
// task, plays the completion (panel, sound, reward, save). Two pacing routines move the first-play
// tutorial along (need flags, the jump to the first night) and, after it, make camping possible
// each night.
#include <functional>
#include <string>
#include <vector>

#include "foundation/PrefKeys.h"
#include "foundation/Singleton.h"
#include "platform/time/Routine.h"
#include "platform/ui/Ui.h"
#include "quests/QuestRecords.h"

class ReferenceManager;
namespace eng {
class DayAndNightController;
}

class QuestsManager : public Singleton<QuestsManager> {
 public:
  eng::Ref<ReferenceManager> _referanceManager;
  // Indexed by the fixed quest slots of QuestIndex; the scene provides six.
  std::vector<::Quests> Quests;
  std::vector<std::string> Quest_Images;  // sprite names of the started-quest image, quests 0..4

  bool isQuestStarted = false;
  int _currentQuest = 0;  // the quest last started
  int countQuest = 0;     // the quest last offered (for quest 0: last considered; 5 while the lift is pending)
  std::vector<bool> Quest = std::vector<bool>(5, false);       // tutorial: the offer cue of quest i was shown
  std::vector<bool> checkQuest = std::vector<bool>(5, false);  // the completion panel of a kind ran this cycle
  int counter = 0;

  float gasPoints = 1.f, EngineOilPoints = 0.83f, CoolantPoints = 0.7f;
  int HungerPoints = 86;
  bool Hungry = false, EngineOil = false, Coolant = false, Hungry_Tutorial = false;
  bool hunting = false, QuestForCamp = false, Camping = false, firstCamp = false, NightQuestCompleted = false;
  bool Lift_Quest = false;
  bool HuntAnimals = false, EngineGo = false, CoolantGo = false, once_Camp = false, once_Engine = false,
       once_Coolant = false, ManuallyStartedQuest = false;
  bool hungerOnetime = false, EngineOnetime = false, CoolantOnetime = false, once = false, once1 = false;
  bool onlyTime = false;
  bool questCompleted = false;
  bool QuestTimer = false;

  // Quest cycles counted toward the review prompt, kept under the key actualNumberForReview names.
  // The instruction strip's own backdrop colour, put back when a tutorial cue that hid it ends.
  glm::vec4 stripColour{0.f, 0.f, 0.f, 0.6f};

  int prefForRequestReview = 0;
  static inline std::string actualNumberForReview{PrefKeys::QuestCountForReview.key};

  eng::RoutineHandle _co, _Pick_Co, _coForQuestCompleted;

  // Quest panel start buttons; index 0..5.
  void StartQuest(int index);
  // Quest i (0..4) is on offer and its lesson has not started it yet: the quest panel's hand may
  // point at its start button (a started or vanished quest's row has none to point at).
  bool LessonStartAhead(int i) const;
  // Whatever finished the task of the quest on offer calls this; the completion plays once.
  void QuestCompleted();
  // Waking up in the camp: the camp quest is made the current one first (it may only have been
  // offered), then completed. The camp's completion row runs only for this report.
  void CampQuestCompleted();
  void startHungeryTime();
  void Stop_Pick_Up_Instruction();
  void Invoke_Lift_Quest();
  // Every hitch-hiker stop on the road: its waiting figures and its trigger zone shown or hidden.
  void All_The_Patches_For_Pick_Up_Set(bool val);
  void EngineOil_T();
  void QuestHandButtonInteraction();

  // Instruction helpers (show hint k and make it the standing one).
  void InstructionQuest();
  void QuestStartedInstructionGas();
  void QuestStartedInstructionHunt();
  void QuestStartedInstructionEngineOil();
  void QuestStartedInstructionCoolantOil();
  void QuestStartedInstructionCamp();
  void gasInstruction();
  void GasolineInstruction();
  void HunAnimalInstruction();
  // Switches the animals of the player's chunk off or on (a lesson quest's start, any completion).
  void CurrentChunkAnimals(bool on);
  void EngineOilInstruction();
  void CoolantInstruction();
  void CampInstruction();
  void InstructionImageChangeOfGas();
  void InstructionImageChangeOfHunger();
  void InstructionImageChangeOfEngineOil();
  void InstructionImageChangeOfCoolant();
  void InstructionImageChangeOfCamp();

  // One pass of the offer rules; the unlock routine runs it once a second.
  void UnlockPass();
  // The reward of a completion: every payment of the quest chain goes through here.
  void PayReward(int cash, int xp);
  // isQuestStarted and _currentQuest from the statuses (after the save file replaced them).
  void RebuildStartedFromStatuses();

  void Start() override;
  void Update() override;

  static void Reflect(eng::Reflector<QuestsManager>& r);

 private:
  ::Quests* At(int i);
  eng::DayAndNightController* Clock() const;
  bool IsNight() const;
  void Offer(int i);
  void Expire(int i);
  void Clear(int i);
  void ShowHint(int k);
  static constexpr int kQuestStartedHint = 29;  // "Quest started!"
  static constexpr int kNoLesson = -1;
  static int StandingHint();
  // Runs `step` after `delay` if, by then, the standing hint is still `follows` and lesson quest
  // `lesson`'s own step (kNoLesson: none) is still ahead.
  void InvokeStartStep(std::string name, float delay, int follows, int lesson, std::function<void()> step);
  void HideQuestImage();
  void QuestImage(int k);
  void CompletionPanel(const char* line1, const char* line2, bool greenLight, int cash, int xp);
  eng::Routine questUnlockChecking();
  eng::Routine EffectQuestComplete();
  eng::Routine Tutorial_Handling();
  eng::Routine CampingAfterTutorial();
  eng::Routine HungeryTime();
  eng::Routine Instruction_For_Picking_HitchHikers(float t);
  eng::RoutineHandle unlock_;
  bool onetime = false;
  bool campReported_ = false;  // the completion under way was reported by waking in the camp
};
