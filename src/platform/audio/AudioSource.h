#pragma once
// A sound emitter on an object: one clip played (or looped) at a time plus any number of one-shots.
// With spatialBlend > 0 its loudness falls off with distance from the AudioListener and it pans
// toward the side it is on.
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/scene/GameObject.h"

namespace eng {

enum class AudioRolloff { Logarithmic = 0, Linear = 1 };

// 1 inside minDistance; then minDistance / d (logarithmic) or a straight line to 0 at maxDistance
// (linear). Past maxDistance the logarithmic curve stays at its value there.
float DistanceAttenuation(AudioRolloff rolloff, float minDistance, float maxDistance, float distance);

struct StereoGain {
  float left = 1.f;
  float right = 1.f;
};
// Balance panning: -1 all left, 0 both at full, 1 all right.
StereoGain Pan(float gain, float pan);

class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.f;
  float pitch = 1.f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;
  float spatialBlend = 0.f;  // 0: heard the same everywhere; 1: fully placed in the world
  float minDistance = 1.f;
  float maxDistance = 500.f;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  std::string group = "Sfx";  // the mixer's "<group>Volume" parameter applies ("Sfx", "Music")

  // The synthesised clip of that name; false (and logged) when unknown.
  bool SetClip(std::string_view name);
  void Play();
  void Stop();  // the clip and every one-shot of this source
  void Pause();
  void UnPause();
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.f);
  void PlayOneShot(std::string_view clipName, float volumeScale = 1.f);
  bool isPlaying() const;  // the main clip (not one-shots)
  bool isPaused() const { return paused_; }
  float time() const;  // seconds into the main clip

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(Reflector<AudioSource>& r);

 private:
  bool paused_ = false;
};

}  // namespace eng
