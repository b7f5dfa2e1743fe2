#pragma once
// Sums playing voices into an interleaved stereo float buffer. Mix() runs on the audio device's thread
// and never allocates or locks: the voice table is fixed at construction, and the owner changes it
// only while the device is locked (or, with no device, from the one game thread).
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace eng {

// Decibels <-> linear gain; -80 dB and below is silence.
float DecibelsToLinear(float dB);
float LinearToDecibels(float gain);

struct VoiceParams {
  float gainLeft = 1.f;
  float gainRight = 1.f;
  float pitch = 1.f;  // playback speed; 2 plays an octave up and twice as fast
  bool loop = false;
  bool paused = false;
};

class VoiceMixer {
 public:
  static constexpr int kNoVoice = -1;

  explicit VoiceMixer(int sampleRate = 48000, int maxVoices = 64);

  int sampleRate() const { return sampleRate_; }
  int maxVoices() const { return static_cast<int>(voices_.size()); }
  int activeVoices() const;

  // A free voice playing `clip` from its start, or kNoVoice when all are busy. The clip must outlive
  // the voice (the owner keeps it until the voice has ended).
  int Start(const AudioClip* clip, const VoiceParams& params, double startSeconds = 0.0);
  // New gains take effect over the next mixed block (a ramp, so volume changes do not click).
  void Update(int voice, const VoiceParams& params);
  void Stop(int voice);
  void StopAll();
  bool IsActive(int voice) const;
  double PositionSeconds(int voice) const;
  const AudioClip* ClipOf(int voice) const;

  // Overwrites `out` (frames * 2 floats) with the sum of the voices, clamped to -1..1.
  void Mix(float* out, int frames);
  // Moves the voices on by `frames` without producing sound (no device: state stays as if heard).
  void Advance(int frames);
  // While paused, Mix gives silence and no voice moves on.
  void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

 private:
  struct Voice {
    const AudioClip* clip = nullptr;
    double position = 0.0;  // in clip frames
    double step = 1.0;      // clip frames per output frame
    float curL = 0.f, curR = 0.f;  // gains reached at the end of the last block
    VoiceParams params;
    bool active = false;
  };
  bool Move(Voice& v, double frames);  // false when the voice ran off its end
  int sampleRate_;
  std::vector<Voice> voices_;
  bool paused_ = false;
};

}  // namespace eng
