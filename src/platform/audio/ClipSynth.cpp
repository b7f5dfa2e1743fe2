#include "platform/audio/ClipSynth.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/log/Log.h"

namespace eng {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kRate = static_cast<float>(synth::kSampleRate);

struct Noise {
  std::uint32_t s = 0x12345678u;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s & 0xffffff) / static_cast<float>(0x800000) - 1.f;
  }
};

std::vector<float> Buffer(float seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.f); }

float Env(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

float Tri(float phase) {  // phase in cycles
  const float f = phase - std::floor(phase);
  return 4.f * std::abs(f - 0.5f) - 1.f;
}

std::shared_ptr<AudioClip> Make(const char* name, std::vector<float> s, float peak = 0.8f) {
  float m = 0.f;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m > 0.f) {
    for (float& v : s) v *= peak / m;
  }
  return std::make_shared<AudioClip>(name, synth::kSampleRate, 1, std::move(s));
}

// Fades the tail of a loop into its head so the seam is continuous.
void CrossfadeLoop(std::vector<float>& s, std::size_t fade) {
  if (s.size() < fade * 2) return;
  const std::size_t n = s.size() - fade;
  for (std::size_t i = 0; i < fade; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(fade);
    s[i] = s[i] * t + s[n + i] * (1.f - t);
  }
  s.resize(n);
}

}  // namespace

namespace synth {

std::shared_ptr<AudioClip> EngineLoop() {
  // Whole numbers of cycles of every partial in one second: the loop is seamless by construction.
  auto s = Buffer(1.f);
  Noise n;
  float lp = 0.f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float firing = 0.6f + 0.4f * std::sin(kTwoPi * 24.f * t);  // cylinder pulses
    float v = 0.55f * std::sin(kTwoPi * 48.f * t) + 0.3f * Tri(96.f * t) + 0.18f * std::sin(kTwoPi * 144.f * t) +
              0.08f * std::sin(kTwoPi * 240.f * t);
    lp += 0.08f * (n.next() - lp);
    s[i] = v * firing + 0.35f * lp;
  }
  return Make("engine", std::move(s), 0.7f);
}

std::shared_ptr<AudioClip> Click() {
  auto s = Buffer(0.03f);
  Noise n;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    s[i] = (0.5f * n.next() + std::sin(kTwoPi * 2200.f * t)) * Env(t, 0.0005f, 0.004f);
  }
  return Make("click", std::move(s), 0.6f);
}

std::shared_ptr<AudioClip> Beep() {
  auto s = Buffer(0.16f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = std::min({1.f, t / 0.005f, (0.16f - t) / 0.03f});
    s[i] = (std::sin(kTwoPi * 880.f * t) + 0.2f * std::sin(kTwoPi * 1760.f * t)) * env;
  }
  return Make("beep", std::move(s), 0.5f);
}

std::shared_ptr<AudioClip> Door() {
  auto s = Buffer(0.4f);
  Noise n;
  float lp = 0.f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float thump = std::sin(kTwoPi * (70.f - 30.f * t) * t) * Env(t, 0.002f, 0.07f);
    lp += 0.25f * (n.next() - lp);
    const float latch = t > 0.045f ? lp * Env(t - 0.045f, 0.001f, 0.012f) : 0.f;
    const float rattle = std::sin(kTwoPi * 310.f * t) * Env(t, 0.001f, 0.03f) * 0.3f;
    s[i] = thump + 0.8f * latch + rattle;
  }
  return Make("door", std::move(s), 0.85f);
}

std::shared_ptr<AudioClip> FuelFlow() {
  auto s = Buffer(1.25f);
  Noise n;
  float lp = 0.f, lp2 = 0.f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    lp += 0.12f * (n.next() - lp);
    lp2 += 0.02f * (lp - lp2);
    const float gurgle = 0.7f + 0.3f * std::sin(kTwoPi * 6.f * t + 2.f * std::sin(kTwoPi * 1.3f * t));
    s[i] = (lp - lp2) * gurgle + 0.1f * std::sin(kTwoPi * 180.f * t) * gurgle;
  }
  CrossfadeLoop(s, static_cast<std::size_t>(0.25f * kRate));
  return Make("fuel", std::move(s), 0.5f);
}

std::shared_ptr<AudioClip> Footstep() {
  auto s = Buffer(0.14f);
  Noise n;
  float lp = 0.f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    lp += 0.18f * (n.next() - lp);
    s[i] = (lp + 0.6f * std::sin(kTwoPi * 110.f * t)) * Env(t, 0.003f, 0.03f);
  }
  return Make("footstep", std::move(s), 0.6f);
}

std::shared_ptr<AudioClip> Horn() {
  // Two slightly dissonant tones, whole cycles in half a second so it loops while held.
  auto s = Buffer(0.5f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    float v = 0.f;
    for (float f : {404.f, 508.f}) {
      v += std::tanh(2.5f * std::sin(kTwoPi * f * t)) + 0.3f * std::sin(kTwoPi * 2.f * f * t);
    }
    s[i] = v;
  }
  return Make("horn", std::move(s), 0.55f);
}

std::shared_ptr<AudioClip> Hit() {
  auto s = Buffer(0.3f);
  Noise n;
  float phase = 0.f;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    phase += (180.f * std::exp(-t * 9.f) + 45.f) / kRate;
    s[i] = std::sin(kTwoPi * phase) * Env(t, 0.001f, 0.09f) + 0.6f * n.next() * Env(t, 0.0005f, 0.02f);
  }
  return Make("hit", std::move(s), 0.9f);
}

std::shared_ptr<AudioClip> MusicLoop() {
  // Four bars at 96 beats a minute: C, G, A minor, F; a bass, a soft pad and a plucked arpeggio.
  constexpr float bpm = 96.f, beat = 60.f / bpm;
  constexpr int bars = 4;
  auto s = Buffer(bars * 4 * beat);
  const float chords[bars][3] = {
      {261.63f, 329.63f, 392.f}, {196.f, 246.94f, 293.66f}, {220.f, 261.63f, 329.63f}, {174.61f, 220.f, 261.63f}};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const int bar = std::min(bars - 1, static_cast<int>(t / (4.f * beat)));
    const float inBar = t - static_cast<float>(bar) * 4.f * beat;
    const float* c = chords[bar];
    // Pad: fades in and out within each bar, so bar changes and the loop seam are silent joins.
    const float padEnv = std::sin(3.14159265f * inBar / (4.f * beat));
    float pad = 0.f;
    for (int k = 0; k < 3; ++k) pad += std::sin(kTwoPi * c[k] * t) + 0.15f * std::sin(kTwoPi * 2.f * c[k] * t);
    // Bass on every beat.
    const float inBeat = std::fmod(inBar, beat);
    const float bass = Tri(c[0] * 0.25f * t) * Env(inBeat, 0.01f, 0.25f) * std::min(1.f, (beat - inBeat) / 0.02f);
    // Arpeggio on eighth notes.
    const float eighth = beat * 0.5f;
    const int step = static_cast<int>(inBar / eighth);
    const float inStep = inBar - static_cast<float>(step) * eighth;
    const float note = c[(step * 2 + step / 3) % 3] * 2.f;
    const float pluck = std::sin(kTwoPi * note * inStep) * Env(inStep, 0.003f, 0.09f) *
                        std::min(1.f, (eighth - inStep) / 0.01f);
    s[i] = 0.22f * pad * padEnv + 0.5f * bass + 0.28f * pluck;
  }
  return Make("music", std::move(s), 0.45f);
}

std::shared_ptr<AudioClip> DriveLoop() {
  // The road tune, a different piece from the calm one: four bars at 128 beats a minute in
  // A minor (Am, F, C, G), a driving eighth-note bass, a kick on every beat, a snare on two and four,
  // off-beat hats and a square-ish lead riff.
  constexpr float bpm = 128.f, beat = 60.f / bpm, eighth = beat * 0.5f;
  constexpr int bars = 4;
  auto s = Buffer(bars * 4 * beat);
  const float roots[bars] = {110.f, 87.31f, 130.81f, 98.f};
  // The riff in semitones above A4 (440 Hz), one note an eighth; -99 is a rest.
  const int riff[16] = {0, -99, 3, 5, 7, -99, 5, 3, 0, -99, -2, 0, 3, -99, 0, -5};
  float riffHz[16];
  for (int k = 0; k < 16; ++k) riffHz[k] = 440.f * std::pow(2.f, static_cast<float>(riff[k]) / 12.f);
  Noise n;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const int bar = std::min(bars - 1, static_cast<int>(t / (4.f * beat)));
    const float inBar = t - static_cast<float>(bar) * 4.f * beat;
    const float inBeat = std::fmod(inBar, beat);
    const int step = std::min(7, static_cast<int>(inBar / eighth));
    const float inStep = inBar - static_cast<float>(step) * eighth;
    const float gate = std::min(1.f, (eighth - inStep) / 0.006f);  // every note ends at zero
    // Bass: the root, an octave up on the off-beats.
    const float f = roots[bar] * (step % 2 == 1 ? 2.f : 1.f);
    const float bass = (0.7f * Tri(f * inStep) + 0.3f * std::sin(kTwoPi * f * inStep)) * Env(inStep, 0.004f, 0.12f) * gate;
    // Kick: a falling sine; snare: a noise burst on beats two and four; hats: short noise ticks.
    const float kick = std::sin(kTwoPi * (50.f * inBeat + 60.f * (1.f - std::exp(-inBeat * 30.f)) / 30.f)) *
                       Env(inBeat, 0.002f, 0.09f) * std::min(1.f, (beat - inBeat) / 0.006f);
    const int beatInBar = std::min(3, static_cast<int>(inBar / beat));
    const float noise = n.next();
    const float snare = (beatInBar % 2 == 1) ? noise * Env(inBeat, 0.001f, 0.06f) * std::min(1.f, (beat - inBeat) / 0.006f) : 0.f;
    const float hat = (step % 2 == 1) ? noise * Env(inStep, 0.0005f, 0.012f) * gate : 0.f;
    // Lead: the riff, two bars of it played twice, as a soft square (odd harmonics).
    const int note = (bar % 2) * 8 + step;
    float lead = 0.f;
    if (riff[note] != -99) {
      const float ph = kTwoPi * riffHz[note] * inStep;
      lead = (std::sin(ph) + std::sin(3.f * ph) / 3.f + std::sin(5.f * ph) / 5.f) * Env(inStep, 0.005f, 0.16f) * gate;
    }
    s[i] = 0.45f * bass + 0.55f * kick + 0.18f * snare + 0.07f * hat + 0.22f * lead;
  }
  return Make("drive", std::move(s), 0.5f);
}

}  // namespace synth

namespace {
const std::map<std::string, std::function<std::shared_ptr<AudioClip>()>, std::less<>>& Makers() {
  static const std::map<std::string, std::function<std::shared_ptr<AudioClip>()>, std::less<>> m = {
      {"engine", synth::EngineLoop}, {"click", synth::Click}, {"beep", synth::Beep},
      {"door", synth::Door},         {"fuel", synth::FuelFlow}, {"footstep", synth::Footstep},
      {"horn", synth::Horn},         {"hit", synth::Hit},     {"music", synth::MusicLoop},
      {"drive", synth::DriveLoop},
  };
  return m;
}
}  // namespace

std::shared_ptr<const AudioClip> AudioClips::Get(std::string_view name) {
  // One slot per clip, all made up front, so that looking one up never changes the map; a clip asked
  // for while another thread makes it waits for that one.
  struct Slot {
    std::once_flag once;
    std::shared_ptr<const AudioClip> clip;
  };
  static std::map<std::string, Slot, std::less<>> slots = [] {
    std::map<std::string, Slot, std::less<>> s;
    for (const auto& [n, f] : Makers()) s.try_emplace(n);
    return s;
  }();
  const auto it = slots.find(name);
  if (it == slots.end()) {
    log::Error("AudioClips: no sound named '" + std::string(name) + "'");
    return nullptr;
  }
  Slot& slot = it->second;
  std::call_once(slot.once, [&] { slot.clip = Makers().find(name)->second(); });
  return slot.clip;
}

std::vector<std::string> AudioClips::Names() {
  std::vector<std::string> out;
  for (const auto& [n, f] : Makers()) out.push_back(n);
  return out;
}

void AudioClips::Preload() {
  // The two tunes are by far the longest to make, and every scene's sound board waits for both:
  // they are made side by side.
  std::thread second([] { Get("drive"); });
  Get("music");
  second.join();
  for (const auto& [n, f] : Makers()) Get(n);
}

}  // namespace eng
