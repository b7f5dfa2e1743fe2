/*
 * Turns a table of voices into stereo blocks by resampling each clip at a fractional position and
 * adding it to the output. Start claims a free slot and returns its index, and the other calls
 * take that index. Update stores new parameters, and the next Mix or Advance brings the gains up
 * to them. Mix and Advance both move positions and free the slot of an unlooped voice that reaches
 * its end, so an index may later belong to another voice.
 */
#include "platform/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

float DecibelsToLinear(float dB) {
  // The negated test also sends NaN to silence. Just above the floor the formula applies: -20 dB
  // gives 0.1.
  if (!(dB > -80.f)) return 0.f;
  return std::pow(10.f, dB / 20.f);
}

float LinearToDecibels(float gain) {
  // 1e-4 is the gain of -80 dB, so both conversions share one floor; zero, negative and NaN gains
  // end there too, before the logarithm.
  if (!(gain > 1e-4f)) return -80.f;
  return std::max(-80.f, 20.f * std::log10(gain));
}

VoiceMixer::VoiceMixer(int sampleRate, int maxVoices)
    : sampleRate_(sampleRate > 0 ? sampleRate : 48000), voices_(static_cast<std::size_t>(std::max(1, maxVoices))) {}

int VoiceMixer::activeVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

int VoiceMixer::Start(const AudioClip* clip, const VoiceParams& params, double startSeconds) {
  if (!clip || clip->frames() == 0) return kNoVoice;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (v.active) continue;
    v.clip = clip;
    v.params = params;
    // Clip frames per output frame: a 44100 Hz clip on a 48000 Hz output at pitch 2 steps 1.8375.
    // A negative pitch becomes 0, which holds the voice in place.
    v.step = static_cast<double>(clip->sampleRate()) / sampleRate_ * std::max(0.f, params.pitch);
    // The upper bound is the last frame, so Mix can index the clip at once even when the start
    // time lies past its end.
    v.position = std::clamp(startSeconds * clip->sampleRate(), 0.0, static_cast<double>(clip->frames()) - 1.0);
    // A new voice starts at its gain: the first block is exact, not ramped up from silence.
    v.curL = params.gainLeft;
    v.curR = params.gainRight;
    v.active = true;
    return static_cast<int>(i);
  }
  return kNoVoice;
}

void VoiceMixer::Update(int voice, const VoiceParams& params) {
  if (voice < 0 || voice >= maxVoices() || !voices_[voice].active) return;
  Voice& v = voices_[voice];
  v.params = params;
  v.step = static_cast<double>(v.clip->sampleRate()) / sampleRate_ * std::max(0.f, params.pitch);
}

void VoiceMixer::Stop(int voice) {
  if (voice < 0 || voice >= maxVoices()) return;
  voices_[voice].active = false;
  voices_[voice].clip = nullptr;
}

void VoiceMixer::StopAll() {
  for (Voice& v : voices_) {
    v.active = false;
    v.clip = nullptr;
  }
}

bool VoiceMixer::IsActive(int voice) const { return voice >= 0 && voice < maxVoices() && voices_[voice].active; }

double VoiceMixer::PositionSeconds(int voice) const {
  if (!IsActive(voice)) return 0.0;
  return voices_[voice].position / voices_[voice].clip->sampleRate();
}

const AudioClip* VoiceMixer::ClipOf(int voice) const { return IsActive(voice) ? voices_[voice].clip : nullptr; }

bool VoiceMixer::Move(Voice& v, double frames) {
  const double length = static_cast<double>(v.clip->frames());
  v.position += frames;
  // Reaching the length exactly already counts as the end, since the last valid frame is length -
  // 1.
  if (v.position < length) return true;
  if (!v.params.loop) return false;
  // Advance may cover several loops in one go, so the remainder is taken: position 250 in a
  // 100-frame clip becomes 50.
  v.position = std::fmod(v.position, length);
  return true;
}

void VoiceMixer::Mix(float* out, int frames) {
  // Cleared before the early return, so a paused mixer hands back silence instead of old buffer
  // contents.
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.f);
  if (paused_ || frames <= 0) return;
  const float inv = 1.f / static_cast<float>(frames);
  for (Voice& v : voices_) {
    if (!v.active || v.params.paused) continue;
    const AudioClip& clip = *v.clip;
    const float* data = clip.samples().data();
    const std::size_t length = clip.frames();
    const int ch = clip.channels();
    // Gain change per frame, added before each frame is scaled, so the last frame of the block has
    // the target gain.
    const float dl = (v.params.gainLeft - v.curL) * inv, dr = (v.params.gainRight - v.curR) * inv;
    float gl = v.curL, gr = v.curR;
    double pos = v.position;
    bool ended = false;
    for (int i = 0; i < frames; ++i) {
      gl += dl;
      gr += dr;
      const auto i0 = static_cast<std::size_t>(pos);
      const float frac = static_cast<float>(pos - static_cast<double>(i0));
      std::size_t i1 = i0 + 1;
      // The neighbour for interpolation past the last frame is frame 0 in a loop, which keeps the
      // seam smooth, or the last frame itself otherwise.
      if (i1 >= length) i1 = v.params.loop ? 0 : i0;
      float l, r;
      if (ch == 1) {
        l = r = data[i0] + (data[i1] - data[i0]) * frac;
      } else {
        l = data[i0 * 2] + (data[i1 * 2] - data[i0 * 2]) * frac;
        r = data[i0 * 2 + 1] + (data[i1 * 2 + 1] - data[i0 * 2 + 1]) * frac;
      }
      out[i * 2] += l * gl;
      out[i * 2 + 1] += r * gr;
      pos += v.step;
      if (pos >= static_cast<double>(length)) {
        if (!v.params.loop) {
          ended = true;
          break;
        }
        pos -= static_cast<double>(length);
      }
    }
    v.position = pos;
    // Set to the exact target so that rounding from the ramp does not build up over blocks.
    v.curL = v.params.gainLeft;
    v.curR = v.params.gainRight;
    if (ended) {
      v.active = false;
      v.clip = nullptr;
    }
  }
  // Clamped once after all voices are summed; clamping earlier would make the result depend on
  // slot order.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

void VoiceMixer::Advance(int frames) {
  if (paused_ || frames <= 0) return;
  for (Voice& v : voices_) {
    if (!v.active || v.params.paused) continue;
    if (!Move(v, v.step * frames)) {
      v.active = false;
      v.clip = nullptr;
    }
    // Gains count as reached, so a later Mix does not ramp from values set before the advance.
    v.curL = v.params.gainLeft;
    v.curR = v.params.gainRight;
  }
}

}  // namespace eng
