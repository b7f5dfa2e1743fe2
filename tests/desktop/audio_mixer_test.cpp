// Mixing on known buffers: gains, decibels, fall-off, panning, pitch and the life of voices, without a
// sound device.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/VoiceMixer.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace {

using eng::AudioClip;
using eng::VoiceMixer;
using eng::VoiceParams;

// Every sample of the mono clip is `v`, so what the mixer puts out depends on the gains alone and
// not on where in the clip it reads.
std::shared_ptr<AudioClip> Constant(float v, int frames, int rate = 48000) {
  return std::make_shared<AudioClip>("const", rate, 1, std::vector<float>(static_cast<std::size_t>(frames), v));
}

// Sample i holds i / frames, so an output value tells which clip frame was read: in a 100-frame
// ramp, 0.4 means frame 40.
std::shared_ptr<AudioClip> Ramp(int frames, int rate = 48000) {
  std::vector<float> s(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
  return std::make_shared<AudioClip>("ramp", rate, 1, std::move(s));
}

TEST(AudioMath, DecibelsAndGainConvertBothWays) {
  struct Case {
    float dB, gain;
  };
  const Case cases[] = {{0.f, 1.f}, {-6.0206f, 0.5f}, {-20.f, 0.1f}, {-40.f, 0.01f}, {6.0206f, 2.f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(eng::DecibelsToLinear(c.dB), c.gain, 1e-4f) << c.dB;
    EXPECT_NEAR(eng::LinearToDecibels(c.gain), c.dB, 1e-3f) << c.gain;
  }
  // -80 dB is the floor and means silence. The plain formula would give 10^(-80/20) = 0.0001,
  // hence the exact comparison with 0; the way back gives -80 for a zero gain instead of minus
  // infinity.
  EXPECT_EQ(eng::DecibelsToLinear(-80.f), 0.f);
  EXPECT_EQ(eng::DecibelsToLinear(-200.f), 0.f);
  EXPECT_EQ(eng::LinearToDecibels(0.f), -80.f);
}

TEST(AudioMath, DistanceFallOffCurves) {
  using eng::AudioRolloff;
  struct Case {
    AudioRolloff mode;
    float distance, expect;
  };
  // With a minimum of 2 and a maximum of 50, the logarithmic curve is min / distance, so 2 / 20 =
  // 0.1, and the linear one is (50 - 26) / (50 - 2) = 0.5. Inside the minimum both stay at 1.
  const Case cases[] = {
      {AudioRolloff::Logarithmic, 0.5f, 1.f},  {AudioRolloff::Logarithmic, 2.f, 1.f},
      {AudioRolloff::Logarithmic, 20.f, 0.1f}, {AudioRolloff::Logarithmic, 400.f, 2.f / 50.f},  // held at max
      {AudioRolloff::Linear, 2.f, 1.f},        {AudioRolloff::Linear, 26.f, 0.5f},
      {AudioRolloff::Linear, 50.f, 0.f},       {AudioRolloff::Linear, 80.f, 0.f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(eng::DistanceAttenuation(c.mode, 2.f, 50.f, c.distance), c.expect, 1e-5f)
        << static_cast<int>(c.mode) << " at " << c.distance;
  }
  // Panning only lowers the far side: pan 0.5 to the right leaves the right at 1 and cuts the left
  // to 1 - 0.5. The centre keeps the full gain on both sides, with no equal-power drop.
  const eng::StereoGain centre = eng::Pan(0.8f, 0.f), right = eng::Pan(1.f, 0.5f), left = eng::Pan(1.f, -1.f);
  EXPECT_FLOAT_EQ(centre.left, 0.8f);
  EXPECT_FLOAT_EQ(centre.right, 0.8f);
  EXPECT_FLOAT_EQ(right.left, 0.5f);
  EXPECT_FLOAT_EQ(right.right, 1.f);
  EXPECT_FLOAT_EQ(left.left, 1.f);
  EXPECT_FLOAT_EQ(left.right, 0.f);
}

TEST(AudioVoiceMixer, GainsSumAndClamp) {
  VoiceMixer mixer(48000, 4);
  auto a = Constant(0.5f, 1000), b = Constant(0.25f, 1000);
  // The two values are the left and right gains. Left sums to 0.5 * 0.5 + 0.25 * 1 = 0.5, right to
  // 0.5 * 1 + 0.25 * 0 = 0.5. Start gets a bare pointer, so the test holds the clips for as long
  // as they are mixed.
  ASSERT_GE(mixer.Start(a.get(), {0.5f, 1.f}), 0);
  ASSERT_GE(mixer.Start(b.get(), {1.f, 0.f}), 0);
  std::vector<float> out(2 * 64);
  mixer.Mix(out.data(), 64);
  for (int i = 0; i < 64; ++i) {
    ASSERT_FLOAT_EQ(out[2 * i], 0.5f * 0.5f + 0.25f);
    ASSERT_FLOAT_EQ(out[2 * i + 1], 0.5f);
  }
  auto loud = Constant(0.9f, 1000);
  // A new voice has its gain from the first frame on. If it were faded in from zero over these 8
  // frames, the first right sample would stay below 1.
  mixer.Start(loud.get(), {1.f, 1.f});
  mixer.Mix(out.data(), 8);
  EXPECT_FLOAT_EQ(out[1], 1.f);  // 0.5 + 0.9 clamps
}

TEST(AudioVoiceMixer, VolumeChangesRampOverOneBlock) {
  VoiceMixer mixer(48000, 2);
  auto clip = Constant(1.f, 1000);
  const int v = mixer.Start(clip.get(), {1.f, 1.f});
  // The voice has gain 1 when this sets the target to 0, and the next Mix spreads the change over
  // its own length. The clip is constantly 1, so the output is the gain itself, and index 198 is
  // the left side of the last frame, 99.
  mixer.Update(v, {0.f, 0.f});
  std::vector<float> out(2 * 100);
  mixer.Mix(out.data(), 100);
  EXPECT_GT(out[0], 0.9f);        // starts near the old gain
  EXPECT_NEAR(out[198], 0.f, 1e-5f);  // ends at the new one
  for (int i = 1; i < 100; ++i) ASSERT_LE(out[2 * i], out[2 * (i - 1)]);  // no jumps up
}

TEST(AudioVoiceMixer, OneShotsEndLoopsWrapAndPitchSpeedsUp) {
  VoiceMixer mixer(48000, 4);
  auto ramp = Ramp(100);
  const int once = mixer.Start(ramp.get(), {1.f, 1.f});
  std::vector<float> out(2 * 150);
  // 150 frames are more than the clip's 100, so a single call runs past the end and the voice
  // gives up its place by itself.
  mixer.Mix(out.data(), 150);
  EXPECT_FALSE(mixer.IsActive(once));
  EXPECT_NEAR(out[2 * 50], 0.5f, 1e-5f);
  EXPECT_EQ(out[2 * 120], 0.f);  // silent after its end

  // The third field is the pitch and the fourth the loop flag.
  VoiceParams loop{1.f, 1.f, 1.f, true};
  const int looped = mixer.Start(ramp.get(), loop);
  mixer.Mix(out.data(), 150);
  EXPECT_TRUE(mixer.IsActive(looped));
  EXPECT_NEAR(out[2 * 110], 0.1f, 1e-5f);  // frame 110 is frame 10 of the second time round
  // A loop doesn't end by itself, and left running it would add to the samples of the next check.
  mixer.Stop(looped);

  VoiceParams fast{1.f, 1.f, 2.f};
  const int up = mixer.Start(ramp.get(), fast);
  mixer.Mix(out.data(), 40);
  EXPECT_NEAR(out[2 * 20], 0.4f, 1e-5f);  // frame 20 plays clip frame 40
  // The position counts clip time, not output time: 40 output frames at pitch 2 have used 80 clip
  // frames.
  EXPECT_NEAR(mixer.PositionSeconds(up), 80.0 / 48000.0, 1e-9);

  // A clip at another rate plays at its own speed: 24 kHz advances half a frame per output frame.
  auto slow = Ramp(100, 24000);
  // The fast voice still has 20 of its 100 clip frames to play and would be summed into this mix.
  // Output frame 10 then reads clip frame 5, which is 0.05.
  mixer.StopAll();
  mixer.Start(slow.get(), {1.f, 1.f});
  mixer.Mix(out.data(), 20);
  EXPECT_NEAR(out[2 * 10], 0.05f, 1e-5f);
}

TEST(AudioVoiceMixer, FullTableRefusesAndPausedMixerIsSilentAndStill) {
  VoiceMixer mixer(48000, 2);
  auto clip = Constant(0.5f, 480);
  EXPECT_GE(mixer.Start(clip.get(), {}), 0);
  const int second = mixer.Start(clip.get(), {});
  EXPECT_EQ(mixer.Start(clip.get(), {}), VoiceMixer::kNoVoice);
  mixer.SetPaused(true);
  // Filled with 7 so that a paused Mix has to write silence, not merely leave the buffer alone.
  std::vector<float> out(2 * 480, 7.f);
  mixer.Mix(out.data(), 480);
  EXPECT_EQ(out[0], 0.f);
  // Advance moves voices on without making samples. 480 frames is the whole clip, so either this
  // call or the Mix above would have ended the voices if pausing did not hold them; the same call
  // after unpausing ends both.
  mixer.Advance(480);
  EXPECT_TRUE(mixer.IsActive(second));
  mixer.SetPaused(false);
  mixer.Advance(480);
  EXPECT_EQ(mixer.activeVoices(), 0);
}

// Runs sources and a listener through a whole engine. `engine` has to be declared before `audio`,
// which is a reference taken from it while the members are initialised.
class AudioSceneTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  eng::AudioSystem& audio = engine.system<eng::AudioSystem>();
  std::shared_ptr<AudioClip> clip = Constant(0.5f, 48000);
  eng::AudioListener* listener = nullptr;

  void SetUp() override {
    eng::GameObject& l = engine.CreateObject("Listener");
    listener = &l.AddComponent<eng::AudioListener>();
  }
  // The source loops so that it can't run out between checks, and is returned without being
  // played. A blend of 0 ignores the position; 1 applies the full fall-off and pan.
  eng::AudioSource& Source(glm::vec3 at, float blend = 0.f) {
    eng::GameObject& go = engine.CreateObject("Speaker");
    go.transform().SetPosition(at);
    auto& s = go.AddComponent<eng::AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.spatialBlend = blend;
    return s;
  }
  // The zero time step updates the voices without moving them on. The last of the 16 frames is
  // returned because gain changes ramp over the block, and only there has the new gain been
  // reached.
  glm::vec2 MixOne() {
    engine.Tick(0.0);  // pushes the sources' state to their voices
    std::vector<float> out(2 * 16);
    audio.MixInto(out.data(), 16);
    return {out[30], out[31]};
  }
};

TEST_F(AudioSceneTest, VolumeMuteMixerAndListenerVolumeMultiply) {
  eng::AudioSource& s = Source({0, 0, 0});
  s.Play();
  EXPECT_NEAR(MixOne().x, 0.5f, 1e-5f);
  s.volume = 0.5f;
  EXPECT_NEAR(MixOne().x, 0.25f, 1e-5f);
  // The source has not set a group yet, and the Sfx cut already applies to it: 0.5 * 0.5 * 0.5 =
  // 0.125.
  ASSERT_TRUE(audio.SetFloat("SfxVolume", -6.0206f));
  EXPECT_NEAR(MixOne().x, 0.125f, 1e-4f);
  s.group = "Music";  // the Sfx cut no longer applies
  EXPECT_NEAR(MixOne().x, 0.25f, 1e-4f);
  eng::AudioListener::SetVolume(0.5f);
  EXPECT_NEAR(MixOne().y, 0.125f, 1e-4f);
  s.mute = true;
  EXPECT_EQ(MixOne().x, 0.f);
  EXPECT_TRUE(s.isPlaying());  // muted still plays on
  // Starts at a value that was never set, so the check below shows that GetFloat wrote to it.
  float dB = 1.f;
  EXPECT_TRUE(audio.GetFloat("SfxVolume", dB));
  EXPECT_NEAR(dB, -6.0206f, 1e-4f);
}

// The master cut reaches every voice each frame, and a group gets only its own "<group>Volume".
TEST_F(AudioSceneTest, MasterAndGroupCutsReachPlayingVoices) {
  eng::AudioSource& s = Source({0, 0, 0});
  s.Play();
  ASSERT_TRUE(audio.SetFloat("MasterVolume", -6.0206f));
  ASSERT_TRUE(audio.SetFloat("MusicVolume", -80.f));
  struct Case {
    const char* group;
    float left;
  };
  // "Mus" is there to show that group names match whole: it must not pick up the Music cut, so
  // only the master halves its 0.5. The group is changed while the voice plays, with no new Play.
  for (const Case& c : {Case{"Sfx", 0.25f}, Case{"Music", 0.f}, Case{"Mus", 0.25f}, Case{"", 0.25f}}) {
    s.group = c.group;
    EXPECT_NEAR(MixOne().x, c.left, 1e-4f) << "group '" << c.group << "'";
  }
  ASSERT_TRUE(audio.SetFloat("MasterVolume", 0.f));
  s.group = "Sfx";
  EXPECT_NEAR(MixOne().x, 0.5f, 1e-4f);
}

TEST_F(AudioSceneTest, UnknownMixerParameterIsRefusedAndLogged) {
  // Has to exist before the refused call to catch its message.
  eng::LogCapture logs;
  EXPECT_FALSE(audio.SetFloat("Volume", -3.f));
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "Volume"));
  float dB = 0.f;
  EXPECT_FALSE(audio.GetFloat("Volume", dB));
}

TEST_F(AudioSceneTest, PlacedSoundsFallOffAndPanTowardTheirSide) {
  eng::AudioSource& s = Source({10, 0, 0}, 1.f);  // the listener faces +Z, so +X is its right
  s.minDistance = 1.f;
  s.maxDistance = 100.f;
  s.Play();
  // At distance 10 with a minimum of 1 the gain is 1 / 10. Even a sound straight to the side is
  // panned by 0.8 only, so the far ear keeps 0.2 of it: 0.5 * 0.1 * 0.2 = 0.01.
  const glm::vec2 g = MixOne();
  EXPECT_NEAR(g.y, 0.5f * 0.1f, 1e-4f);
  EXPECT_NEAR(g.x, 0.5f * 0.1f * 0.2f, 1e-4f);  // pan 0.8 to the right
  s.spatialBlend = 0.f;
  const glm::vec2 flat = MixOne();
  EXPECT_NEAR(flat.x, 0.5f, 1e-4f);
  EXPECT_NEAR(flat.y, 0.5f, 1e-4f);
  // Turning the listener round puts the sound on the other ear.
  s.spatialBlend = 1.f;
  // Half a turn about Y makes the listener face -Z, which puts +X on its left.
  listener->transform().SetEulerAngles({0.f, 180.f, 0.f});
  const glm::vec2 turned = MixOne();
  EXPECT_GT(turned.x, turned.y);
}

TEST_F(AudioSceneTest, HeadlessVoicesMoveOnWithRealTimeAndEnd) {
  eng::AudioSource& s = Source({0, 0, 0});
  s.clip = Constant(0.5f, 4800);  // 0.1 s
  s.loop = false;
  s.Play();
  // With no device pulling samples, the tick's time step moves the voices: 0.05 s is half the
  // clip, and the next 0.06 s takes it past its 0.1 s end.
  engine.Tick(0.05);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.05f, 1e-3f);
  engine.Tick(0.06);
  EXPECT_FALSE(s.isPlaying());

  s.loop = true;
  s.Play();
  // The one-shot gets a voice of its own beside the loop, and Stop ends both.
  s.PlayOneShot(Constant(0.1f, 480));
  EXPECT_EQ(audio.voiceCount(), 2);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0);

  s.Play();
  s.Pause();
  engine.Tick(0.05);
  EXPECT_NEAR(s.time(), 0.f, 1e-6f);
  s.UnPause();
  engine.Tick(0.05);
  EXPECT_GT(s.time(), 0.04f);
  // The source is looping and still playing, so its voice can only go because the object does. `s`
  // must not be used after this.
  engine.Destroy(s.gameObject());
  engine.Tick(0.0);
  EXPECT_EQ(audio.voiceCount(), 0);  // a destroyed source leaves no voice behind
}

TEST(AudioClips, EverySynthesisedClipIsAudibleAndLoopsJoin) {
  for (const std::string& name : eng::AudioClips::Names()) {
    auto clip = eng::AudioClips::Get(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_GT(clip->length(), 0.01f) << name;
    float peak = 0.f;
    for (float v : clip->samples()) {
      // Checked per sample because std::max(peak, NaN) returns the peak, so a NaN would pass the
      // limits below unseen.
      ASSERT_TRUE(std::isfinite(v)) << name;
      peak = std::max(peak, std::abs(v));
    }
    EXPECT_GT(peak, 0.2f) << name;
    EXPECT_LE(peak, 1.f) << name;
  }
  // A loop's last sample runs into its first without a click.
  for (const char* loop : {"engine", "fuel", "horn", "music", "drive"}) {
    auto clip = eng::AudioClips::Get(loop);
    const auto& s = clip->samples();
    EXPECT_LT(std::abs(s.back() - s.front()), 0.15f) << loop;
  }
  eng::LogCapture logs;
  EXPECT_EQ(eng::AudioClips::Get("kazoo"), nullptr);
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "kazoo"));
}

// The window makes the sounds on a thread of its own while the game may already ask for them: every
// caller gets the one clip of a name, made once.
TEST(AudioClips, CallersOnManyThreadsShareOneClipPerName) {
  const std::vector<std::string> names = eng::AudioClips::Names();
  constexpr int kThreads = 6;
  // One row per thread, all made before the threads start, so each writes only to its own row and
  // needs no lock. Only addresses are kept, to be compared and not followed.
  std::vector<std::vector<const eng::AudioClip*>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      got[t].resize(names.size());
      for (std::size_t k = 0; k < names.size(); ++k) {
        const std::size_t i = (k + static_cast<std::size_t>(t)) % names.size();  // each starts elsewhere
        got[t][i] = eng::AudioClips::Get(names[i]).get();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Needed before the comparison, as rows full of nulls would count as equal.
    ASSERT_NE(got[0][i], nullptr) << names[i];
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t][i], got[0][i]) << names[i] << " made twice";
    EXPECT_EQ(eng::AudioClips::Get(names[i]).get(), got[0][i]) << names[i];
  }
}

}  // namespace
