#pragma once
// The sound and music switches of a settings panel (main menu and pause panel). There are no
// sliders: sound is 0.5 or 0, music 0.2 or 0. An "on" button switches on and is shown while the
// feature is off.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

class VolumeMenuScript : public eng::Component {
 public:
  static constexpr float kSoundOn = 0.5f;
  static constexpr float kMusicOn = 0.2f;

  eng::Ref<eng::GameObject> soundOnButton, soundOffButton, musicOnButton, musicOffButton;

  void Start() override;
  void SoundVolumeSet(bool _flag);
  void MusicVolumeSet(bool _flag);

  static void Reflect(eng::Reflector<VolumeMenuScript>& r);
};
