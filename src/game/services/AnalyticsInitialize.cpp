#include "services/AnalyticsInitialize.h"

#include "platform/log/Log.h"

void AnalyticsInitialize::Start() {
  if (eng::Engine* engine = gameObject().engine()) engine->DontDestroyOnLoad(gameObject());
}

void AnalyticsInitialize::Tutorial_1_Started() { eng::log::Debug("analytics: T_1_Started"); }
