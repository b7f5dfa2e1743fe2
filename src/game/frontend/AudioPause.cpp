/*
 * Polls the settings instead of reacting to changes. OnEnable gathers the object's sources and
 * starts a routine that calls Apply until OnDisable stops it, so a changed preference or mute flag
 * takes effect at the next step. Apply is public and works on the list that OnEnable built.
 */
#include "frontend/AudioPause.h"

#include "foundation/GameManager.h"
#include "foundation/Prefs.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/inspect/Reflect.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

void AudioPause::OnEnable() {
  // Built afresh on each enable, so a source added to the object later is not picked up until the
  // next enable.
  _audioSource.clear();
  for (eng::AudioSource* s : gameObject().GetComponents<eng::AudioSource>()) _audioSource.emplace_back(s);
  _controlRoutine = StartRoutine(Control());
}

void AudioPause::OnDisable() { StopRoutine(_controlRoutine); }

eng::Routine AudioPause::Control() {
  while (true) {
    Apply();
    co_await eng::WaitRealtime{kStep};
  }
}

void AudioPause::Apply() {
  if (!_audioSource.empty()) {
    const float sounds = Prefs::Get(PrefKeys::Sounds);
    // Switching sound off silences music sources as well: "Sounds" is the master switch.
    const bool muted = !(sounds > 0.f);
    if (isSound) {
      for (auto& ref : _audioSource) {
        if (eng::AudioSource* s = ref.get()) {
          s->volume = sounds;
          s->mute = muted;
        }
      }
    }
    // Runs after the sound block, so with both flags set the music volume wins. With Sounds at 0
    // and music at 0.7 the volume becomes 0.7, but the source stays muted.
    if (isMusic) {
      const float music = Prefs::Get(PrefKeys::MusicForSoundManager);
      for (auto& ref : _audioSource) {
        if (eng::AudioSource* s = ref.get()) {
          s->volume = music;
          s->mute = muted;
        }
      }
    }
  }
  // The mixer part does not depend on the source list, so it also works on an object without
  // sources.
  if (!isAudioMixer) return;
  SoundManager* board = Singleton<SoundManager>::Instance();
  if (!board || board->_CarAudioMixers.empty()) return;
  eng::Engine* engine = gameObject().engine();
  if (!engine) return;
  engine->system<eng::AudioSystem>().SetFloat(board->_CarAudioMixers,
                                               GameManager::Instance().isSoundMute ? kMixerSilent : kMixerFull);
}

void AudioPause::Reflect(eng::Reflector<AudioPause>& r) {
  r.field("isSound", &AudioPause::isSound)
      .field("isMusic", &AudioPause::isMusic)
      .field("isAudioMixer", &AudioPause::isAudioMixer)
      .field("_audioSource", &AudioPause::_audioSource);
}
