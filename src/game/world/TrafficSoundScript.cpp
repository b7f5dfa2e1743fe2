#include "world/TrafficSoundScript.h"

#include "platform/environment/TrafficDriver.h"

void TrafficSoundScript::Start() {
  // A car waiting in its path's queue is out of sight and stays silent until it sets off.
  const eng::TrafficDriver* driver = gameObject().GetComponent<eng::TrafficDriver>();
  if (driver && !driver->onRoad()) return;
  if (eng::AudioSource* s = traffic_Sound.get()) s->Play();
}
