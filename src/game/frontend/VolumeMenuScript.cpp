/*
 * Reduces each volume setting to a yes/no choice, stores the matching number and activates the one
 * button of the pair that would reverse it.
 */
#include "frontend/VolumeMenuScript.h"

#include <string>

#include "foundation/Prefs.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"

namespace {
void Show(const eng::Ref<eng::GameObject>& go, bool active, const char* what) {
  if (eng::GameObject* g = go.get()) {
    g->SetActive(active);
  } else {
    eng::log::Error(std::string("VolumeMenuScript: ") + what + " is not set");
  }
}
}  // namespace

void VolumeMenuScript::Start() {
  // Any stored value above zero counts as on and is written back at the fixed level, so a stored
  // 0.3 becomes 0.5.
  SoundVolumeSet(Prefs::Get(PrefKeys::Sounds) > 0.f);
  MusicVolumeSet(Prefs::Get(PrefKeys::Music) > 0.f);
}

void VolumeMenuScript::SoundVolumeSet(bool _flag) {
  Prefs::Set(PrefKeys::Sounds, _flag ? kSoundOn : 0.f);
  // The sense is inverted: 1 means silent. LevelManager::Update reads this key every frame and
  // switches the car's audio objects to match.
  Prefs::Set(PrefKeys::SoundOffVolume, _flag ? 0 : 1);
  Show(soundOnButton, !_flag, "soundOnButton");
  Show(soundOffButton, _flag, "soundOffButton");
}

void VolumeMenuScript::MusicVolumeSet(bool _flag) {
  Prefs::Set(PrefKeys::Music, _flag ? kMusicOn : 0.f);
  Show(musicOnButton, !_flag, "musicOnButton");
  Show(musicOffButton, _flag, "musicOffButton");
}

void VolumeMenuScript::Reflect(eng::Reflector<VolumeMenuScript>& r) {
  r.field("soundOnButton", &VolumeMenuScript::soundOnButton)
      .field("soundOffButton", &VolumeMenuScript::soundOffButton)
      .field("musicOnButton", &VolumeMenuScript::musicOnButton)
      .field("musicOffButton", &VolumeMenuScript::musicOffButton)
      .op("SoundVolumeSet", &VolumeMenuScript::SoundVolumeSet)
      .op("MusicVolumeSet", &VolumeMenuScript::MusicVolumeSet);
}
