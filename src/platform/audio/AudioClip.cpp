/*
 * Builds a clip from raw samples, replacing an unusable channel count or sample rate so the clip
 * still plays.
 */
#include "platform/audio/AudioClip.h"

#include "platform/log/Log.h"

namespace eng {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
  if (channels_ != 1 && channels_ != 2) {
    log::Error("AudioClip '" + name_ + "': " + std::to_string(channels_) + " channels; only mono and stereo play");
    channels_ = 1;
  }
  if (sampleRate_ <= 0) {
    log::Error("AudioClip '" + name_ + "': sample rate must be positive");
    sampleRate_ = 44100;
  }
  // Drops an incomplete last frame: 7 stereo samples become 6. It relies on channels_ being
  // corrected above.
  samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
}

}  // namespace eng
