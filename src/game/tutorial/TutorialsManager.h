#pragma once
// The first-play tutorial's keys, the scene objects it switches (hand pointers, cut-outs, highlighted
// car parts, gating colliders) and the few steps that the car entry and the driving lesson call.
// For now it carries what getting in and out of the car and the driving lesson need; the rest of
// the tutorial sequence (start-up rebuild of the flags, its routines, station and shop steps) is
// added to this component by later work.
#include <string>
#include <vector>

#include "foundation/PrefKeys.h"
#include "foundation/Singleton.h"
#include "platform/scene/GameObject.h"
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

  // Walking step.
  eng::Ref<eng::GameObject> MagicRing, FirstTriggerTutorial, Footsteps, TutorialCollider1;
  std::vector<eng::Ref<eng::GameObject>> TutorialColliders;  // gating colliders of the walk

  // Driving step.
  eng::Ref<eng::GameObject> HandButtonInteractionForCar, CarBrakeHandInteractionButton, CarLeftHandInteraction,
      RightArrowHandInteraction, AccelerationHandInteraction, GetOutHandTutorial;
  eng::Ref<eng::GameObject> TutorialCollider, TutorialCarReverseCollider;  // gating colliders on the road
  eng::Ref<eng::Button> Left_Rcc_Button, Right_Rcc_Button, Acceleration_Rcc_Button;

  // Quest and shop hints.
  eng::Ref<eng::GameObject> QuestHandInteractionButton, Quest_CutOut, ImageWithQuestStarted;
  eng::Ref<eng::GameObject> ShopHandButton, Shop_CutOut;

  // Car parts the tutorial makes usable ("Usable") or not ("Untagged") one step at a time.
  eng::Ref<eng::GameObject> frontBonnet, bonnet, Door, WaterLid, EngineOilLid, GasolinePoint, bootspace;

  // Gas station and hunt.
  eng::Ref<eng::GameObject> Gas_Trigger, Green_Light, HungerTrigger;

  // Flags (not persisted).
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

  // The walking step at the start of play; nothing once the walk is done.
  void start_Tutorial();
  // First sit in the car: the walk is over.
  void First_Tutorial_End();
  // Hand hints of the driving lesson.
  void CarBrakeTutorial();
  // The first step of the car lesson: the brake under the hand was pressed. Until the guided
  // tutorial's road trigger exists this moves the lesson on to the accelerator, as that trigger does.
  void CarLessonBrakePressed();
  void LeftHandTutorial();
  void rightHandTutorial();
  void AccelerationHandTutorial();
  // The four driving buttons of the driving-controls canvas hidden or shown.
  void Deactivate_RccButtons();
  void Activate_RccButtons();

  static void Reflect(eng::Reflector<TutorialsManager>& r) {
    using T = TutorialsManager;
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
        .field("Quest_CutOut", &T::Quest_CutOut)
        .field("ImageWithQuestStarted", &T::ImageWithQuestStarted)
        .field("ShopHandButton", &T::ShopHandButton)
        .field("Shop_CutOut", &T::Shop_CutOut)
        .field("frontBonnet", &T::frontBonnet)
        .field("bonnet", &T::bonnet)
        .field("Door", &T::Door)
        .field("WaterLid", &T::WaterLid)
        .field("EngineOilLid", &T::EngineOilLid)
        .field("GasolinePoint", &T::GasolinePoint)
        .field("bootspace", &T::bootspace)
        .field("Gas_Trigger", &T::Gas_Trigger)
        .field("Green_Light", &T::Green_Light)
        .field("HungerTrigger", &T::HungerTrigger)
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
        .op("start_Tutorial", &T::start_Tutorial)
        .op("First_Tutorial_End", &T::First_Tutorial_End)
        .op("CarBrakeTutorial", &T::CarBrakeTutorial)
        .op("LeftHandTutorial", &T::LeftHandTutorial)
        .op("rightHandTutorial", &T::rightHandTutorial)
        .op("AccelerationHandTutorial", &T::AccelerationHandTutorial)
        .op("Deactivate_RccButtons", &T::Deactivate_RccButtons)
        .op("Activate_RccButtons", &T::Activate_RccButtons);
    ReflectTriggerFields(r);
  }

  // ---- What the trigger components, the store's locks and the hint cues use.
  // Store tabs (StoreButtonsDisable, 0 maintenance .. 3 currency) and the maintenance rows
  // (shopBtns, 0 coolant, 1 engine oil, 2 gasoline) the lessons open one at a time; their hands.
  std::vector<eng::Ref<eng::Button>> StoreButtonsDisable, shopBtns, WeaponHunts;
  std::vector<eng::Ref<eng::GameObject>> shopHands;
  eng::Ref<eng::GameObject> WeaponsShopHandButton, huntingWeaponsHand, CampHandButtonStore, campBuyHandButton;
  eng::Ref<eng::GameObject> close_Btn;  // the store's close button, hidden while a lesson's purchase waits
  eng::Ref<eng::GameObject> FireHand, gunSelectionHand, weaponDropHand;
  eng::Ref<eng::GameObject> Green_Light_For_Engine_And_Coolant, Collider_for_engine_coolant;

  static void ReflectTriggerFields(eng::Reflector<TutorialsManager>& r) {
    using T = TutorialsManager;
    r.field("StoreButtonsDisable", &T::StoreButtonsDisable)
        .field("shopBtns", &T::shopBtns)
        .field("WeaponHunts", &T::WeaponHunts)
        .field("shopHands", &T::shopHands)
        .field("WeaponsShopHandButton", &T::WeaponsShopHandButton)
        .field("huntingWeaponsHand", &T::huntingWeaponsHand)
        .field("CampHandButtonStore", &T::CampHandButtonStore)
        .field("campBuyHandButton", &T::campBuyHandButton)
        .field("close_Btn", &T::close_Btn)
        .field("FireHand", &T::FireHand)
        .field("gunSelectionHand", &T::gunSelectionHand)
        .field("weaponDropHand", &T::weaponDropHand)
        .field("Green_Light_For_Engine_And_Coolant", &T::Green_Light_For_Engine_And_Coolant)
        .field("Collider_for_engine_coolant", &T::Collider_for_engine_coolant);
  }
};
