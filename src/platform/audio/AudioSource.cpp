/*
 * Turns a source's play, stop and pause requests into calls on the engine's AudioSystem, which
 * runs the voices; the source itself keeps only its settings and a paused flag. The two free
 * functions give the distance and panning curves that AudioSystem applies when it computes a
 * voice's gains. Settings changed while a sound plays reach its voice at the next
 * AudioSystem::Frame.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipSynth.h"
#include "platform/scene/Engine.h"

namespace eng {

float DistanceAttenuation(AudioRolloff rolloff, float minDistance, float maxDistance, float distance) {
  const float lo = std::max(minDistance, 1e-3f);
  // Keeps hi from falling below lo when the maximum is set under the minimum; the linear branch
  // tests for equality and so avoids dividing by zero.
  const float hi = std::max(maxDistance, lo);
  if (distance <= lo) return 1.f;
  if (rolloff == AudioRolloff::Linear) {
    if (distance >= hi || hi <= lo) return 0.f;
    return 1.f - (distance - lo) / (hi - lo);
  }
  // With minDistance 1 and maxDistance 500, distance 4 gives 0.25, and distance 1000 still gives
  // 1/500.
  return lo / std::min(distance, hi);
}

StereoGain Pan(float gain, float pan) {
  pan = std::clamp(pan, -1.f, 1.f);
  // Only the side turned away from loses gain: gain 1 with pan 0.5 gives left 0.5, right 1.
  return {gain * (pan > 0.f ? 1.f - pan : 1.f), gain * (pan < 0.f ? 1.f + pan : 1.f)};
}

namespace {
// Playing makes the engine's audio if it has none yet; asking and stopping never do.
AudioSystem* SystemOf(const AudioSource& s) {
  Engine* e = s.gameObject().engine();
  return e ? &e->system<AudioSystem>() : nullptr;
}
AudioSystem* ExistingSystemOf(const AudioSource& s) {
  Engine* e = s.gameObject().engine();
  return e ? e->findSystem<AudioSystem>() : nullptr;
}
}  // namespace

bool AudioSource::SetClip(std::string_view name) {
  auto c = AudioClips::Get(name);
  if (!c) return false;
  clip = std::move(c);
  return true;
}

void AudioSource::Play() {
  AudioSystem* sys = SystemOf(*this);
  if (!sys || !clip) return;
  // Cleared before StartVoice, which reads isPaused() for the new voice; a leftover pause would
  // start it silent.
  paused_ = false;
  // Play restarts the clip; one-shots already under way go on.
  sys->StopVoices(*this);
  sys->StartVoice(*this, clip, 1.f, false);
}

void AudioSource::Stop() {
  paused_ = false;
  if (AudioSystem* sys = ExistingSystemOf(*this)) sys->StopVoices(*this);
}

void AudioSource::Pause() {
  // The flag is kept even when there is no audio system, and Frame copies it to the voice each
  // time.
  paused_ = true;
  if (AudioSystem* sys = ExistingSystemOf(*this)) sys->SetSourcePaused(*this, true);
}

void AudioSource::UnPause() {
  paused_ = false;
  if (AudioSystem* sys = ExistingSystemOf(*this)) sys->SetSourcePaused(*this, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  AudioSystem* sys = SystemOf(*this);
  if (!sys || !oneShot || !isActiveAndEnabled()) return;
  sys->StartVoice(*this, std::move(oneShot), volumeScale, true);
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
  PlayOneShot(AudioClips::Get(clipName), volumeScale);
}

bool AudioSource::isPlaying() const {
  AudioSystem* sys = ExistingSystemOf(*this);
  return sys && sys->IsPlaying(*this);
}

float AudioSource::time() const {
  AudioSystem* sys = ExistingSystemOf(*this);
  return sys ? sys->TimeOf(*this) : 0.f;
}

void AudioSource::OnEnable() {
  // Applies at every enable, so a source switched off and on again starts its clip from the
  // beginning.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Reflect(Reflector<AudioSource>& r) {
  r.field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .property("isPlaying", [](const AudioSource& s) { return s.isPlaying(); })
      .property("clip", [](const AudioSource& s) { return s.clip ? s.clip->name() : std::string(); },
                [](AudioSource& s, std::string name) { s.SetClip(name); })
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop);
}

}  // namespace eng
