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

  static void Reflect(eng::Reflector<AnalyticsInitialize>& r) {
    r.op("Tutorial_1_Started", &AnalyticsInitialize::Tutorial_1_Started);
  }
};
