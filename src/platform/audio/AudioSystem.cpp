/*
 * Ties AudioSources to mixer voices. StartVoice hands a clip to the mixer and records a binding;
 * Frame then recomputes gain, pan and pitch for the bound sources and pushes them to their voices,
 * and Purge drops bindings whose voice has ended. With a device open, SDL's audio thread pulls the
 * mix through Callback, so game-thread code that changes voices holds Lock. Without one, Frame
 * moves the voices on itself.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"

namespace eng {

namespace {
constexpr std::string_view kVolumeSuffix = "Volume";
}  // namespace

// Holds the device lock while the game thread changes voices the callback reads.
struct AudioSystem::Lock {
  explicit Lock(std::uint32_t dev) : dev_(dev) {
    // Device 0 means none is open: no callback runs, so there is nothing to lock.
    if (dev_) SDL_LockAudioDevice(dev_);
  }
  ~Lock() {
    if (dev_) SDL_UnlockAudioDevice(dev_);
  }
  std::uint32_t dev_;
};

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), mixer_(kSampleRate, 64) {
  for (const char* name : {"MasterVolume", "MusicVolume", "SfxVolume"}) params_.emplace(name, MixerParam{});
  // One binding per mixer voice at most: sized now, a sound starting mid-drive never grows the list.
  bindings_.reserve(static_cast<std::size_t>(mixer_.maxVoices()));
}

AudioSystem::~AudioSystem() { CloseDevice(); }

bool AudioSystem::OpenDevice() {
  if (device_) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log::Error(std::string("Audio: SDL audio does not start (") + SDL_GetError() + "); the game runs silent");
      return false;
    }
    // Remembers that SDL audio was started here, so that CloseDevice shuts down only what this
    // class started.
    sdlAudioInit_ = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;  // about 11 ms: short enough for clicks to feel instant
  want.callback = &AudioSystem::Callback;
  want.userdata = this;
  // The last 0 allows no format changes: SDL converts for the hardware, and Callback can count on
  // float stereo at kSampleRate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    log::Error(std::string("Audio: no audio output device (") + SDL_GetError() + "); the game runs silent");
    if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioInit_ = false;
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  log::Debug(std::string("Audio: playing through ") + (driver ? driver : "?") + " at " + std::to_string(have.freq) +
             " Hz");
  // SDL opens a device paused; the callback starts running only from here.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioSystem::CloseDevice() {
  if (device_) {
    // Closing comes before quitting the subsystem and ends the callbacks, so the mixer can be
    // destroyed afterwards. Zeroing device_ also hands the voices back to Frame.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (sdlAudioInit_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioInit_ = false;
  }
}

void AudioSystem::SetDevicePaused(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioSystem::Callback(void* user, std::uint8_t* stream, int len) {
  auto* self = static_cast<AudioSystem*>(user);
  // SDL gives the length in bytes and a stereo float frame takes 8, so 4096 bytes are 512 frames.
  // SDL already holds the device lock during the callback, so none is taken here.
  self->mixer_.Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

bool AudioSystem::SetFloat(std::string_view parameter, float dB) {
  auto it = params_.find(parameter);
  if (it == params_.end()) {
    log::Error("Audio: the mixer has no parameter '" + std::string(parameter) + "'");
    return false;
  }
  const float clamped = std::clamp(dB, -80.f, 20.f);
  if (clamped == it->second.dB) return true;  // set again every few frames by the game
  it->second.dB = clamped;
  // The decibel conversion happens here, once per change, and the voices read the stored gain.
  it->second.gain = DecibelsToLinear(clamped);
  return true;
}

bool AudioSystem::GetFloat(std::string_view parameter, float& dB) const {
  auto it = params_.find(parameter);
  if (it == params_.end()) return false;
  dB = it->second.dB;
  return true;
}

void AudioSystem::SetListenerVolume(float v) { listenerVolume_ = std::clamp(v, 0.f, 1.f); }

void AudioSystem::SetListenerPaused(bool paused) {
  listenerPaused_ = paused;
  Lock lock(device_);
  mixer_.SetPaused(paused);
}

void AudioSystem::FindListener() {
  // Stays false when no listener is active; ParamsFor then skips distance and panning, and sources
  // play as if unplaced.
  haveListener_ = false;
  // Visited in place: this runs every frame and must not build a list.
  engine_.ForEachObjectOfType<AudioListener>([&](AudioListener& l) {
    if (!l.isActiveAndEnabled()) return true;
    listenerPos_ = l.transform().position();
    listenerRight_ = l.transform().right();
    haveListener_ = true;
    return false;
  });
}

float AudioSystem::ParamGain(std::string_view name) const {
  auto it = params_.find(name);
  return it == params_.end() ? 1.f : it->second.gain;
}

bool AudioSystem::IsGroupParam(const Params::value_type& param, std::string_view group) {
  const std::string_view name = param.first;
  // The length test rules out longer names that share both ends: "Sfx" needs exactly 3 + 6 = 9
  // characters, as in "SfxVolume".
  return name.size() == group.size() + kVolumeSuffix.size() && name.starts_with(group) && name.ends_with(kVolumeSuffix);
}

const AudioSystem::Params::value_type* AudioSystem::GroupParam(std::string_view group) const {
  // "<group>Volume" looked up without building the name.
  for (auto it = params_.lower_bound(group); it != params_.end() && std::string_view(it->first).starts_with(group);
       ++it) {
    if (IsGroupParam(*it, group)) return &*it;
  }
  return nullptr;
}

VoiceParams AudioSystem::ParamsFor(const AudioSource& s, float volumeScale) const {
  const Params::value_type* group = GroupParam(s.group);
  return ParamsFor(s, volumeScale, ParamGain("MasterVolume"), group ? group->second.gain : 1.f);
}

VoiceParams AudioSystem::ParamsFor(const AudioSource& s, float volumeScale, float masterGain, float groupGain) const {
  float gain = s.mute ? 0.f : std::max(0.f, s.volume) * volumeScale * listenerVolume_;
  gain *= masterGain;
  gain *= groupGain;
  float pan = 0.f;
  const float blend = std::clamp(s.spatialBlend, 0.f, 1.f);
  if (blend > 0.f && haveListener_) {
    const glm::vec3 d = s.transform().position() - listenerPos_;
    const float dist = glm::length(d);
    const float att = DistanceAttenuation(s.rolloff, s.minDistance, s.maxDistance, dist);
    // Blends between full gain and the attenuated gain: attenuation 0.25 at blend 0.5 gives 1 -
    // 0.75 * 0.5 = 0.625.
    gain *= 1.f + (att - 1.f) * blend;
    // Never fully into one ear: a sound right beside the head still reaches the other.
    if (dist > 1e-4f) pan = glm::dot(d / dist, listenerRight_) * 0.8f * blend;
  }
  // A source straight to the right at full blend has pan 0.8, which leaves the left ear 0.2 of the
  // gain.
  const StereoGain g = Pan(gain, pan);
  VoiceParams p;
  p.gainLeft = g.left;
  p.gainRight = g.right;
  // A zero or negative pitch becomes 0.05, so a voice still moves forward and can reach its end.
  p.pitch = std::clamp(s.pitch, 0.05f, 4.f);
  p.loop = s.loop;
  p.paused = s.isPaused();
  return p;
}

void AudioSystem::Purge() {
  // Erasing a binding may release the last reference to its clip, so it must wait until the voice
  // is inactive. Callers hold Lock, as the callback may be reading that clip.
  std::erase_if(bindings_, [&](const Binding& b) { return !mixer_.IsActive(b.voice); });
}

bool AudioSystem::StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale,
                             bool oneShot) {
  if (!clip) return false;
  // Done before taking the lock, so the search through the scene doesn't hold up the audio
  // callback. It also places a sound started between frames by the listener's present position.
  FindListener();
  Lock lock(device_);
  // Clears ended voices first, which keeps the list within its reserved size and leaves no old
  // binding to match a voice number that is used again.
  Purge();
  VoiceParams p = ParamsFor(source, volumeScale);
  if (oneShot) {
    p.loop = false;
    p.paused = false;
  }
  const int voice = mixer_.Start(clip.get(), p);
  if (voice == VoiceMixer::kNoVoice) {
    log::Debug("Audio: every voice is busy; '" + clip->name() + "' is not played");
    return false;
  }
  // The mixer got only a raw pointer; moving the shared_ptr into the binding keeps that same clip
  // alive.
  bindings_.push_back({source.handle(), std::move(clip), voice, volumeScale, oneShot});
  return true;
}

void AudioSystem::StopVoices(const AudioSource& source) {
  Lock lock(device_);
  for (Binding& b : bindings_) {
    if (b.source == source.handle()) mixer_.Stop(b.voice);
  }
  Purge();
}

void AudioSystem::SetSourcePaused(const AudioSource& source, bool paused) {
  Lock lock(device_);
  for (Binding& b : bindings_) {
    // One-shots are passed over: pausing a source holds only its main clip.
    if (b.source == source.handle() && !b.oneShot && mixer_.IsActive(b.voice)) {
      VoiceParams p = ParamsFor(source, b.volumeScale);
      p.paused = paused;
      mixer_.Update(b.voice, p);
    }
  }
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
  for (const Binding& b : bindings_) {
    if (b.source == source.handle() && !b.oneShot && mixer_.IsActive(b.voice)) return true;
  }
  return false;
}

float AudioSystem::TimeOf(const AudioSource& source) const {
  for (const Binding& b : bindings_) {
    if (b.source == source.handle() && !b.oneShot && mixer_.IsActive(b.voice)) {
      return static_cast<float>(mixer_.PositionSeconds(b.voice));
    }
  }
  return 0.f;
}

int AudioSystem::voiceCount() const { return mixer_.activeVoices(); }

void AudioSystem::Frame() {
  FindListener();
  Lock lock(device_);
  const float master = ParamGain("MasterVolume");
  for (Binding& b : bindings_) {
    // The cast holds because bindings are made only in StartVoice, from an AudioSource. A source
    // that is gone has its voice stopped here and its binding removed by the Purge at the end.
    auto* src = static_cast<AudioSource*>(Object::Resolve(b.source));
    if (!src || src->isDestroyed()) {
      mixer_.Stop(b.voice);
      continue;
    }
    // The source's group is checked each frame but searched for only when it changes. The entry
    // found is "<group>Volume", so the group still matches while it is the entry's name less the suffix.
    const std::string_view group = src->group;
    // Without a cached entry this is only a placeholder, as the !b.group test below decides first.
    // Going from "Sfx" to "Music" compares 9 with 5 + 6 = 11 and searches again; the length test
    // also keeps memcmp within both strings.
    const std::string& found = b.group ? b.group->first : src->group;
    if (!b.group || found.size() != group.size() + kVolumeSuffix.size() ||
        std::memcmp(found.data(), group.data(), group.size()) != 0) {
      b.group = GroupParam(group);
    }
    VoiceParams p = ParamsFor(*src, b.volumeScale, master, b.group ? b.group->second.gain : 1.f);
    if (b.oneShot) {
      p.loop = false;
      p.paused = false;
    }
    mixer_.Update(b.voice, p);
  }
  if (!device_ && !engine_.applicationPaused()) {
    // The fraction left after truncation is carried over, or silent playback would lag real time:
    // at 1/144 s a frame is worth 333.33 samples, so 333 are played and 0.33 waits for the next.
    pendingFrames_ += static_cast<double>(engine_.clock().unscaledDeltaTime) * kSampleRate;
    const int frames = static_cast<int>(pendingFrames_);
    pendingFrames_ -= frames;
    mixer_.Advance(frames);
  }
  // Comes last to catch voices stopped in the loop, run out in Advance or finished by the callback
  // since the previous frame.
  Purge();
}

void AudioSystem::MixInto(float* out, int frames) {
  // Unlike Callback, this runs outside SDL's own locking, so it must keep an open device from
  // mixing at the same time.
  Lock lock(device_);
  mixer_.Mix(out, frames);
}

}  // namespace eng
