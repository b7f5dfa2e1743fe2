#include "services/AnalyticsInitialize.h"

#include "platform/log/Log.h"

void AnalyticsInitialize::Start() {
  if (eng::Engine* engine = gameObject().engine()) engine->DontDestroyOnLoad(gameObject());
}

void AnalyticsInitialize::Tutorial_1_Started() { eng::log::Debug("analytics: T_1_Started"); }
void AnalyticsInitialize::Tutorial_2_Car_Entered() { eng::log::Debug("analytics: T_2_CarEntred"); }
void AnalyticsInitialize::SF_Trip_CarStarted() { eng::log::Debug("analytics: SF_Trip_CarStarted"); }

void AnalyticsInitialize::Tutorial_3_DrivingStarted() { eng::log::Debug("analytics: T_3_DrivingStarted"); }
void AnalyticsInitialize::Tutorial_15_DrivingAfterMeat() { eng::log::Debug("analytics: T_15_DrivingAfterMeat"); }
void AnalyticsInitialize::Tutorial_20_DrivingAfterEngineOil() {
  eng::log::Debug("analytics: T_20_DrivingAfterEngineOil");
}
void AnalyticsInitialize::Tutorial_25_DrivingAfterCoolant() { eng::log::Debug("analytics: T_25_DrivingAfterCoolant"); }
void AnalyticsInitialize::Tutorial_Completed_DrivingStarted() {
  eng::log::Debug("analytics: T_Completed_DrivingStarted");
}
