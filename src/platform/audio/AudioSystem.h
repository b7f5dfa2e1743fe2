#pragma once
// The engine's sound: voices for AudioSources, the mixer's volume parameters (in decibels), the
// listener volume and, in the window, the SDL audio device. Without a device (headless, or no sound
// card) everything keeps the same state and voices move on with real time, silently.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/VoiceMixer.h"
#include "platform/scene/Engine.h"

namespace eng {

class AudioSource;

class AudioSystem : public EngineSystem {
 public:
  static constexpr int kSampleRate = 48000;

  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  // Opens the default output device; false (logged) when there is none: play goes on silent.
  bool OpenDevice();
  void CloseDevice();
  bool hasDevice() const { return device_ != 0; }
  // Minimised or in the background: the device stops pulling sound.
  void SetDevicePaused(bool paused);

  // Mixer parameters: "MasterVolume", "MusicVolume", "SfxVolume" (0 dB full, -80 dB silent).
  bool SetFloat(std::string_view parameter, float dB);
  bool GetFloat(std::string_view parameter, float& dB) const;

  float listenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float v);
  bool listenerPaused() const { return listenerPaused_; }
  void SetListenerPaused(bool paused);

  // ---- used by AudioSource
  bool StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale, bool oneShot);
  void StopVoices(const AudioSource& source);
  void SetSourcePaused(const AudioSource& source, bool paused);
  bool IsPlaying(const AudioSource& source) const;
  float TimeOf(const AudioSource& source) const;

  // Pushes the sources' current volume, pitch and placement to their voices; headless, moves the
  // voices on by the frame's real time.
  void Frame() override;
  // Fills `out` with `frames` stereo frames (what the device callback does); for benches and tests.
  void MixInto(float* out, int frames);
  VoiceMixer& mixer() { return mixer_; }
  int voiceCount() const;

 private:
  // A mixer parameter in decibels, with its linear gain kept beside it: voices read the gain every
  // frame, the decibels change only when a volume is set.
  struct MixerParam {
    float dB = 0.f;
    float gain = 1.f;
  };
  using Params = std::map<std::string, MixerParam, std::less<>>;
  struct Binding {
    ObjectHandle source;
    std::shared_ptr<const AudioClip> clip;  // keeps the clip alive while its voice plays
    int voice = VoiceMixer::kNoVoice;
    float volumeScale = 1.f;
    bool oneShot = false;
    const Params::value_type* group = nullptr;  // the source's "<group>Volume", found once
  };
  struct Lock;
  void FindListener();
  VoiceParams ParamsFor(const AudioSource& s, float volumeScale) const;
  // With the master and group gains already looked up: Frame asks once for all its voices.
  VoiceParams ParamsFor(const AudioSource& s, float volumeScale, float masterGain, float groupGain) const;
  float ParamGain(std::string_view name) const;
  const Params::value_type* GroupParam(std::string_view group) const;
  static bool IsGroupParam(const Params::value_type& param, std::string_view group);
  void Purge();
  static void Callback(void* user, std::uint8_t* stream, int len);

  Engine& engine_;
  VoiceMixer mixer_;
  std::vector<Binding> bindings_;
  Params params_;  // fixed at construction: its entries can be pointed at
  float listenerVolume_ = 1.f;
  bool listenerPaused_ = false;
  std::uint32_t device_ = 0;
  double pendingFrames_ = 0.0;
  glm::vec3 listenerPos_{0.f};
  glm::vec3 listenerRight_{1.f, 0.f, 0.f};
  bool haveListener_ = false;
  bool sdlAudioInit_ = false;
};

}  // namespace eng
