#pragma once
// The analytics service as the game sees it: present while this singleton exists. One operation per
// event; each switches collection on first if the dependency check has not done so yet. The once-only
// guards are the callers': they test and set their settings key, then call here.
#include <string>
#include <string_view>

#include "foundation/Singleton.h"

// Operation name, then the event it sends.
#define TRAILMOOR_ANALYTICS_EVENTS(X)                                  \
  X(Tutorial_1_Started, "T_1_Started")                                 \
  X(Tutorial_2_Car_Entered, "T_2_CarEntred")                           \
  X(Tutorial_3_DrivingStarted, "T_3_DrivingStarted")                   \
  X(Tutorial_4_ReachedGasStation, "T_4_ReachedGasStation")             \
  X(Tutorial_5_PickedNozzle, "T_5_PickedNozzle")                       \
  X(Tutorial_6_FuelingStarted, "T_6_FuelingStarted")                   \
  X(Tutorial_7_FuelingCompleted, "T_7_FuelingCompleted")               \
  X(Tutorial_8_DrivingAfterFuel, "T_8_DrivingAfterFuel")               \
  X(Tutorial_9_TaskListClicked, "T_9_TaskListClicked")                 \
  X(Tutorial_10_Task2Started, "T_10_Task2Started")                     \
  X(Tutorial_11_StoreOpened, "T_11_StoreOpened")                       \
  X(Tutorial_12_KnifePurchased, "T_12_KnifePurchased")                 \
  X(Tutorial_13_AnimalKilled, "T_13_AnimalKilled")                     \
  X(Tutorial_14_MeatCollected, "T_14_MeatCollected")                   \
  X(Tutorial_15_DrivingAfterMeat, "T_15_DrivingAfterMeat")             \
  X(Tutorial_16_Task3Started, "T_16_Task3Started")                     \
  X(Tutorial_17_EngineOilPurchased, "T_17_EngineOilPurchased")         \
  X(Tutorial_18_BonetOpened, "T_18_BonetOpened")                       \
  X(Tutorial_19_EngineOil_Filled, "T_19_EngineOil_Filled")             \
  X(Tutorial_20_DrivingAfterEngineOil, "T_20_DrivingAfterEngineOil")   \
  X(Tutorial_21_Task4Started, "T_21_Task4Started")                     \
  X(Tutorial_22_CollantPurchased, "T_22_CollantPurchased")             \
  X(Tutorial_23_BonetOpened, "T_23_BonetOpened")                       \
  X(Tutorial_24_CoolantFilled, "T_24_CoolantFilled")                   \
  X(Tutorial_25_DrivingAfterCoolant, "T_25_DrivingAfterCoolant")       \
  X(Tutorial_26_Task5Started, "T_26_Task5Started")                     \
  X(Tutorial_27_Camp_Purchased, "T_27_Camp_Purchased")                 \
  X(Tutorial_28_Camp_build, "T_28_Camp_build")                         \
  X(Tutorial_29_PlayerSlept, "T_29_PlayerSlept")                       \
  X(Tutorial_Completed, "T_Completed")                                 \
  X(Tutorial_Completed_DrivingStarted, "T_Completed_DrivingStarted")   \
  X(SF_Driving_0_SpeedUp_Cash, "SF_Driving_0_SpeedUp_Cash")            \
  X(SF_Driving_0_SpeedUp_RV, "SF_Driving_0_SpeedUp_RV")                \
  X(SF_Driving_0_HandlingUp_Cash, "SF_Driving_0_HandlingUp_Cash")      \
  X(SF_Driving_0_HandlingUp_RV, "SF_Driving_0_HandlingUp_RV")          \
  X(SF_Driving_0_BrakingUp_Cash, "SF_Driving_0_BrakingUp_Cash")        \
  X(SF_Driving_0_BrakingUp_RV, "SF_Driving_0_BrakingUp_RV")            \
  X(SF_T_GasStation_Filled, "SF_T_GasStation_Filled")                  \
  X(SF_T_EngineOil_Filled, "SF_T_EngineOil_Filled")                    \
  X(SF_T_Collant_Filled, "SF_T_Collant_Filled")                        \
  X(SF_T_AnimalKill_GotMeat, "SF_T_AnimalKill_GotMeat")                \
  X(SF_T_Camp_Build, "SF_T_Camp_Build")                                \
  X(SF_Trip_CarStarted, "SF_Trip_CarStarted")                          \
  X(T_No_GasFilled, "T_Bottle_GasFilled")

// For senders that name their event by the operation ("Tutorial_9_TaskListClicked") or, for the
// store and quest events, by the event itself ("Store_Camp_bought", "Quest3_started"): the first
// go through AnalyticsInitialize when it is present, the others through AnalyticsEventManager
// with no presence test. Also writes the debug line "analytics: " + the name.
void SendAnalyticsEvent(std::string_view operationOrName);

class AnalyticsInitialize : public Singleton<AnalyticsInitialize> {
 public:
  std::string dependencyStatus = "unavailable";
  bool Analytics_ReadyTo_Use = false;
  bool Remote_Config = false;

#define TRAILMOOR_DECLARE_EVENT(op, name) void op();
  TRAILMOOR_ANALYTICS_EVENTS(TRAILMOOR_DECLARE_EVENT)
#undef TRAILMOOR_DECLARE_EVENT
  void SF_Trip_Patch_no_Entred(int no);
  void SF_Trip_Night_no_Entred(int no);
  void InitializeAnalytics();

  void Start() override;
  static void Reflect(eng::Reflector<AnalyticsInitialize>& r);

 private:
  void Send(std::string_view name);
  void SendNumbered(std::string_view prefix, int no);
};
