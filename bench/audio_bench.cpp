// Mixing cost: 10 ms of stereo sound (480 frames at 48 kHz) from 32 playing sources, which is what the
// device callback does every 10 ms; the per-frame push of 32 placed sources to their voices; and the
// making of the two tunes, which start-up does on a thread of its own before the menu's first frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipSynth.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace {

struct Scene {
  eng::Engine engine;
  eng::AudioSystem& audio = engine.system<eng::AudioSystem>();
  explicit Scene(int sources) {
    eng::log::SetEchoToStderr(false);
    engine.CreateObject("Ears").AddComponent<eng::AudioListener>();
    const char* clips[] = {"engine", "fuel", "music", "horn"};
    for (int i = 0; i < sources; ++i) {
      eng::GameObject& go = engine.CreateObject("Speaker");
      go.transform().SetPosition({static_cast<float>(i % 8) * 3.f - 12.f, 0.f, static_cast<float>(i / 8) * 5.f});
      auto& s = go.AddComponent<eng::AudioSource>();
      s.SetClip(clips[i % 4]);
      s.loop = true;
      s.spatialBlend = 1.f;
      s.pitch = 0.8f + 0.013f * static_cast<float>(i);  // off-rate resampling on every voice
      s.Play();
    }
    engine.Tick(0.0);
  }
};

void BM_Mix10msOf32Sources(benchmark::State& state) {
  Scene scene(32);
  std::vector<float> out(480 * 2);
  for (auto _ : state) {
    scene.audio.MixInto(out.data(), 480);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = scene.audio.voiceCount();
}
BENCHMARK(BM_Mix10msOf32Sources)->Unit(benchmark::kMicrosecond);

void BM_FrameUpdateOf32Sources(benchmark::State& state) {
  Scene scene(32);
  for (auto _ : state) scene.audio.Frame();
}
BENCHMARK(BM_FrameUpdateOf32Sources)->Unit(benchmark::kMicrosecond);

void BM_MakeTune(benchmark::State& state) {
  const bool drive = state.range(0) == 1;
  state.SetLabel(drive ? "drive" : "music");
  for (auto _ : state) benchmark::DoNotOptimize(drive ? eng::synth::DriveLoop() : eng::synth::MusicLoop());
}
BENCHMARK(BM_MakeTune)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
