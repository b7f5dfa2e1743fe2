#pragma once
// Keeps the audio sources of its object in line with the sound and music settings, and silences the
// car's mixer while the application is paused (behind a full-screen advert). Re-applies every
// 0.01 s of real time, so it works while play is frozen too.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/time/Routine.h"

class AudioPause : public eng::Component {
 public:
  static constexpr float kStep = 0.01f;  // real seconds between two applications
  static constexpr float kMixerSilent = -80.f;
  static constexpr float kMixerFull = 0.f;

  bool isSound = false;
  bool isMusic = false;
  bool isAudioMixer = false;
  std::vector<eng::Ref<eng::AudioSource>> _audioSource;
  eng::RoutineHandle _controlRoutine;

  void OnEnable() override;
  void OnDisable() override;
  // One application of the rules (what the routine does each step).
  void Apply();

  static void Reflect(eng::Reflector<AudioPause>& r);

 private:
  eng::Routine Control();
};
