#pragma once
// A sound held in memory as float PCM (mono or interleaved stereo). Clips are made at start-up by the
// synthesiser (ClipSynth.h) and shared; a clip never changes once made.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  std::size_t frames() const { return channels_ ? samples_.size() / static_cast<std::size_t>(channels_) : 0; }
  float length() const { return sampleRate_ ? static_cast<float>(frames()) / static_cast<float>(sampleRate_) : 0.f; }
  const std::vector<float>& samples() const { return samples_; }
  // Frame `i`, channel `c` (a mono clip answers for both channels).
  float at(std::size_t i, int c) const { return samples_[i * static_cast<std::size_t>(channels_) + (channels_ > 1 ? c : 0)]; }

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  std::vector<float> samples_;
};

}  // namespace eng
