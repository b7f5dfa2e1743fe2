#pragma once
// The analytics service: the game counts it as present while this singleton exists. This first
// version sends only the event the settings start-up needs, as a debug line; the service client and
// the other events are added by later work.
#include "foundation/Singleton.h"

class AnalyticsInitialize : public Singleton<AnalyticsInitialize> {
 public:
  // The service lives for the whole process once it started.
  void Start() override;
  void Tutorial_1_Started();
  void Tutorial_2_Car_Entered();  // first sit in the car before the gas-station lesson
  void SF_Trip_CarStarted();      // first sit in the car since the scene started
  // First presses of the driving buttons.
  void Tutorial_3_DrivingStarted();
  void Tutorial_15_DrivingAfterMeat();
  void Tutorial_20_DrivingAfterEngineOil();
  void Tutorial_25_DrivingAfterCoolant();
  void Tutorial_Completed_DrivingStarted();

  static void Reflect(eng::Reflector<AnalyticsInitialize>& r) {
    r.op("Tutorial_1_Started", &AnalyticsInitialize::Tutorial_1_Started)
        .op("Tutorial_2_Car_Entered", &AnalyticsInitialize::Tutorial_2_Car_Entered)
        .op("SF_Trip_CarStarted", &AnalyticsInitialize::SF_Trip_CarStarted)
        .op("Tutorial_3_DrivingStarted", &AnalyticsInitialize::Tutorial_3_DrivingStarted)
        .op("Tutorial_15_DrivingAfterMeat", &AnalyticsInitialize::Tutorial_15_DrivingAfterMeat)
        .op("Tutorial_20_DrivingAfterEngineOil", &AnalyticsInitialize::Tutorial_20_DrivingAfterEngineOil)
        .op("Tutorial_25_DrivingAfterCoolant", &AnalyticsInitialize::Tutorial_25_DrivingAfterCoolant)
        .op("Tutorial_Completed_DrivingStarted", &AnalyticsInitialize::Tutorial_Completed_DrivingStarted);
  }
};
