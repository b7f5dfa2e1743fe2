#include "world/TrafficSoundScript.h"

void TrafficSoundScript::Start() {
  if (eng::AudioSource* s = traffic_Sound.get()) s->Play();
}
