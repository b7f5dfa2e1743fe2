#pragma once
// The sounds of one traffic car: its engine while it drives, a lower idle while it stands, its horn.
#include "platform/audio/AudioSource.h"
#include "platform/scene/Object.h"

class TrafficSoundScript : public eng::Component {
 public:
  eng::Ref<eng::AudioSource> traffic_Sound;
  eng::Ref<eng::AudioSource> horn_Sound;
  eng::Ref<eng::AudioSource> traffic_idle_Sound;

  void Start() override;

  static void Reflect(eng::Reflector<TrafficSoundScript>& r) {
    r.field("traffic_Sound", &TrafficSoundScript::traffic_Sound)
        .field("horn_Sound", &TrafficSoundScript::horn_Sound)
        .field("traffic_idle_Sound", &TrafficSoundScript::traffic_idle_Sound);
  }
};
