#pragma once
// The first-play tutorial: the names of its settings keys, the scene objects it switches (hand
// pointers, cut-outs, highlighted car parts, gating colliders), the start-up rebuild of its state
// from the keys, and its few operations and polling routines. Most steps are carried out by the
// components that own the place where they happen (car entry, pump, shop, camp); they read these
// keys and objects.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "foundation/PrefKeys.h"
#include "foundation/Singleton.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Routine.h"
#include "platform/ui/Button.h"

class TutorialsManager : public Singleton<TutorialsManager> {
 public:
  // Names of the tutorial settings keys; each holds 0 until its step is done.
  static inline std::string MovementTutorial{PrefKeys::Movement_Tutorial.key};
  static inline std::string carTutorial{PrefKeys::Car_Tutorials.key};
  static inline std::string Gas_StationTutorial{PrefKeys::Gas_StationTutorial.key};
  static inline std::string HuntTutorial{PrefKeys::Hunt_Tutorial.key};
  static inline std::string Quest_Tutorial{PrefKeys::Quest_Tutorial.key};
  static inline std::string Quest_Tutorial2{PrefKeys::Quest_Tutorial2.key};
  static inline std::string Quest_Tutorial3{PrefKeys::Quest_Tutorial3.key};
  static inline std::string Quest_Tutorial4{PrefKeys::Quest_Tutorial4.key};

  // Touch-controls buttons whose held state the routines poll (names on the touch-controls layer;
  // HandButton and HandButton1 are the use buttons).
  std::string FireButton{"Fire"}, ButtonDrop{"Drop"}, HandButton{"Use"}, HandButton1{"Use"};

  // Walking step.
  eng::Ref<eng::GameObject> MagicRing, FirstTriggerTutorial, Footsteps, TutorialCollider1;
  // Gating colliders of the walk; entry 3 is the zone the detector opens again.
  std::vector<eng::Ref<eng::GameObject>> TutorialColliders;

  // Driving step.
  eng::Ref<eng::GameObject> HandButtonInteractionForCar, CarBrakeHandInteractionButton, CarLeftHandInteraction,
      RightArrowHandInteraction, AccelerationHandInteraction, GetOutHandTutorial;
  eng::Ref<eng::GameObject> TutorialCollider, TutorialCarReverseCollider;  // gating colliders on the road
  eng::Ref<eng::Button> Left_Rcc_Button, Right_Rcc_Button, Acceleration_Rcc_Button;

  // Quest step.
  eng::Ref<eng::GameObject> QuestHandInteractionButton, QuestGo1Hand, Quest_CutOut, Quest_CloseBtn, close_Btn,
      ImageWithQuestStarted, OnTimeOFQuest;
  std::vector<std::string> Quest_Images;  // sprite names, one per tutorial quest

  // Shop step.
  eng::Ref<eng::GameObject> ShopHandButton, WeaponsShopHandButton, Shop_CutOut, huntingWeaponsHand, FireHand,
      gunSelectionHand, weaponDropHand, CampHandButtonStore, campBuyHandButton, weaponSelection, Knife;
  std::vector<eng::Ref<eng::Button>> shopBtns, StoreButtonsDisable, WeaponHunts;
  std::vector<eng::Ref<eng::GameObject>> shopHands;

  // Hands at the rows of quests 1 to 4 in the quest panel.
  eng::Ref<eng::GameObject> HandButtonAnimalHunt, RefillEngineOilHand, RefillCoolantHand, CampHand;
  // The hand at the start button of quest `quest`'s row (QuestGo1Hand for the refuel row), or null.
  eng::GameObject* QuestRowHand(int quest) const;
  // Every quest-row hand hidden: one points at a time, and none outlives the open panel.
  void HideQuestRowHands();

  // Car parts the tutorial makes usable ("Usable") or not ("Untagged") one step at a time.
  eng::Ref<eng::GameObject> frontBonnet, bonnet, Door, WaterLid, EngineOilLid, GasolinePoint, bootspace;

  // Gas station.
  eng::Ref<eng::GameObject> PickupHandle, Gas_Trigger, Green_Light, Green_Light_For_Engine_And_Coolant,
      Collider_for_engine_coolant;

  // Hunt.
  eng::Ref<eng::GameObject> HungerTrigger, TutorialAnimalPoint, AnimalTemplate;
  std::vector<eng::Ref<eng::GameObject>> Clones;  // road chunks tagged "Clone", looked up after start-up

  // Other references.
  eng::Ref<eng::GameObject> rcc_Controller, LoadText, ShowText;

  // Flags (not persisted; rebuilt from the keys at start-up).
  bool OverlayWhenInCar = false;         // a tutorial quest offer waits: stop the car, show the quest cut-out
  bool OverlayWhenInCarForShop = false;  // the shop-hint variant of the same
  bool OffTheMovement = false;
  bool restrictPlayerMovement = false;
  bool EntranceInGasStation = false;
  bool inGasStation = false, forGasSTation = false, picked_PumpHandle = false, AfterPickingHandle = false,
       fuelUp = false, Picked_PumpINHand = false;
  bool JamUser = false;  // the player is held still in the walking lesson
  bool Hungery = false;
  bool checkOilCompleted = false;
  bool gasolineFilled = false;
  bool BonnetOpen = false;
  bool check = false;
  int PatchesCheck = 0;
  bool selectWeapon = false;

  // ---- operations
  // The walking step at the start of play; nothing once the walk is done.
  void start_Tutorial();
  void OffJoystick_Tutorial();
  void OnRotation_Tutorial();
  void OFFRotation_Tutorial();
  void Instruction();
  // First sit in the car: the walk is over.
  void First_Tutorial_End();
  // Hand hints of the driving lesson.
  void CarBrakeTutorial();
  // The first step of the car lesson: the brake under the hand was pressed. Moves the lesson on to
  // the accelerator, as the lesson's road trigger does.
  void CarLessonBrakePressed();
  void LeftHandTutorial();
  void rightHandTutorial();
  void AccelerationHandTutorial();
  // The four driving buttons of the driving-controls canvas hidden or shown.
  void Deactivate_RccButtons();
  void Activate_RccButtons();
  void OFFtheFireHandTutorial();
  void CollectClones();
  void PatchCheck();
  void JamIt();
  // Marks the whole tutorial done: every tutorial key is set, so nothing waits on a step that was
  // skipped (the camp quest and the lift read the hunt and quest keys).
  void PrefSet();

  // The hunt lesson's animal, at TutorialAnimalPoint, when the first weapon is bought in the lesson.
  void SpawnTutorialAnimal();

  // What the station exit leaves behind for good: the quest lesson opened, the hunger timer, the
  // car parts usable again. Start-up applies it again when a restart fell between the lesson's
  // refuelling and the exit.
  void ApplyStationLessonDone();

  // A hand or a hint that a lesson puts off by a wait asks these when it fires, so that it never
  // comes back for a step the player has done meanwhile (the waits count game time, which stands
  // still while the quest panel or the store is open: a tap there lands inside the wait).
  // The quest button's hand is still wanted: the quest panel is not open and no quest is running.
  bool QuestButtonStepCurrent() const;
  // The shop offer of a lesson quest's start: STORE's cut-out and hand wait for it, until the store
  // is opened.
  void RaiseShopCue();
  // STORE's cut-out and hand are still wanted: the store has not been opened since the cue.
  bool ShopCueCurrent() const;
  // Counted by the store's lesson steps each time the store opens.
  void StoreOpened() { ++storeOpenings_; }
  // Lesson `quest`'s own step is still ahead: for the refuel lesson the station, for the others
  // their purchase (knife, engine oil, coolant, camp). False once that lesson is over.
  static bool LessonStepAhead(int quest);

  // The walking input as the tutorial allows it this frame (x sideways, y forward).
  glm::vec2 GateWalkInput(glm::vec2 in) const;
  // The weapons button is on screen exactly while a weapon is owned.
  static void ShowWeaponsButtonIfOwned();

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

  static void Reflect(eng::Reflector<TutorialsManager>& r);

 private:
  // The footprints and the ring laid from the player to the driver's door, the player facing it.
  void LayWalkingPath();
  eng::Routine BonnetGlowDisappear();
  // The bonnet was used: its glow goes and the lesson's bonnet event is sent once.
  void BonnetUsed();
  eng::Routine DropWeaponButton();
  eng::Routine offrotation();
  eng::Routine HandButtonHandle();
  // The look-around step: the look angles when the detector stopped the player, and which of the
  // two turns (right or up, then left or down) have been seen.
  glm::vec2 lookOrigin_{0.f};
  bool lookArmed_ = false, lookedPlus_ = false, lookedMinus_ = false;
  bool onetime = false, onetime2 = false;
  unsigned storeOpenings_ = 0, shopCueOpenings_ = 0;
};
