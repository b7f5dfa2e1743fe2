// The sound board and AudioPause: start volumes, the operations on their sources, the settings
// applied to sources under AudioPause and the car mixer silenced while the application is paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <optional>

#include "foundation/GameFixture.h"
#include "foundation/GameManager.h"
#include "foundation/Prefs.h"
#include "frontend/AudioPause.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipSynth.h"
#include "platform/log/Log.h"
#include "gameplay/LevelManager.h"
#include "scenes/GameScenes.h"
#include "scenes/MainMenuScene.h"
#include "vehicle/CarManager.h"

namespace {

// Builds one sound board under a Root object for each test, then drives it in two ways. Play and
// stop operations are called directly and act at once, while values in Prefs and GameManager take
// effect only when a frame is ticked and AudioPause applies them. The checks read the result from
// the sources, the listener and the mixer. SceneMusic loads the real scenes instead and finds the
// board through its singleton, and the last test compares two clips as raw samples without an
// engine.
class Sound : public foundation_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    GameManager::Instance().isSoundMute = false;
    root_ = &engine().CreateObject("Root");
    board_ = &scenes::BuildSoundManager(*root_, "SfxVolume");
  }
  void TearDown() override {
    // The flag lives in the GameManager singleton and the mixer test ends with it set, so it is
    // cleared here as well as in SetUp to keep a mute from reaching the next test.
    GameManager::Instance().isSoundMute = false;
    GameFixture::TearDown();
  }
  void Frame() { engine().Tick(1.0 / 60.0); }
  // Counts the voices of the whole audio system, not just the board's, so a test should compare
  // against a count taken beforehand.
  int Voices() { return engine().system<eng::AudioSystem>().voiceCount(); }

  eng::GameObject* root_ = nullptr;
  SoundManager* board_ = nullptr;
};

TEST_F(Sound, BoardStartsAtTheSharedVolumes) {
  // Two different volumes, so that a board which swapped music and effects would fail.
  GameManager::Instance().musicvalue = 0.2f;
  GameManager::Instance().soundvalue = 0.5f;
  // Without AudioPause in the way, the board's own start values stay.
  eng::GameObject& go = engine().CreateObject("Board");
  // The board is added while its object is inactive, which leaves time to assign both sources.
  // Activating the object then makes the board apply the shared volumes, and the checks follow
  // without a frame. With a frame in between, AudioPause-style settings are not what is being
  // measured.
  go.SetActive(false);
  auto& board = go.AddComponent<SoundManager>();
  auto& music = go.CreateChild("m").AddComponent<eng::AudioSource>();
  auto& effects = go.CreateChild("e").AddComponent<eng::AudioSource>();
  board.backgroundSource = &music;
  board.mainSource = &effects;
  go.SetActive(true);
  EXPECT_FLOAT_EQ(music.volume, 0.2f);
  EXPECT_FLOAT_EQ(effects.volume, 0.5f);
  EXPECT_EQ(Singleton<SoundManager>::Instance(), board_);  // the first board is the scene's
}

TEST_F(Sound, PlayAndStopOperationsDriveTheirSources) {
  // Each row holds functions that take the board, not pointers to sources, so the table can be
  // written without touching board_ and each source is looked up only when its row runs.
  struct Case {
    const char* name;
    std::function<void(SoundManager&)> play, stop;
    std::function<eng::AudioSource*(SoundManager&)> source;
  };
  const Case cases[] = {
      {"fuel", [](SoundManager& m) { m.FuelFillingPlay(); }, [](SoundManager& m) { m.FuelFillingStop(); },
       [](SoundManager& m) { return m.fuelFillSource.get(); }},
      {"water", [](SoundManager& m) { m.WaterFillingPlay(); }, [](SoundManager& m) { m.WaterFillingStop(); },
       [](SoundManager& m) { return m.waterFillingSource.get(); }},
      {"oil", [](SoundManager& m) { m.EngineOilFillingPlay(); }, [](SoundManager& m) { m.EngineOilFillingStop(); },
       [](SoundManager& m) { return m.engineOilFillingSource.get(); }},
      {"footsteps", [](SoundManager& m) { m.FootSteps_On(); }, [](SoundManager& m) { m.FootSteps_Off(); },
       [](SoundManager& m) { return m.FootStepsSound.get(); }},
      {"music", [](SoundManager& m) { m.BG_Sound_On_Again(); }, [](SoundManager& m) { m.Hello_Sound_On_Pick(); },
       [](SoundManager& m) { return m.backgroundSource.get(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::AudioSource* s = c.source(*board_);
    // Fatal on purpose: the lines below dereference the source, so a missing one must end the test
    // here.
    ASSERT_NE(s, nullptr);
    c.play(*board_);
    EXPECT_TRUE(s->isPlaying());
    c.stop(*board_);
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(Sound, OneShotsOverlapOnTheEffectsSource) {
  // Taken as a baseline because the board may already have voices running, such as music.
  const int before = Voices();
  board_->ButtonClickPlay();
  board_->ErrorSoundPlay();
  board_->CashSoundPlay();
  // All of the one-shots must sound together. If each replaced the one before it, the count would
  // rise by 1 instead of 3.
  EXPECT_EQ(Voices(), before + 3);
  EXPECT_FALSE(board_->mainSource->isPlaying());  // one-shots leave the source's own clip alone
}

TEST_F(Sound, MusicStartsFromTheChosenClip) {
  auto only = eng::AudioClips::Get("horn");
  // With a single clip in the list, whichever entry is picked has to be this one, so the check
  // needs no knowledge of how the choice is made. The repeated calls below also cover starting
  // again while the source is already playing.
  board_->insideCarClip = {only};
  for (int i = 0; i < 5; ++i) {
    board_->InSideCarMusicPlay();
    EXPECT_EQ(board_->backgroundSource->clip, only);
    EXPECT_TRUE(board_->backgroundSource->isPlaying());
  }
  // The source still holds the horn clip here, so this shows that the clip is replaced and not
  // merely restarted.
  board_->GameBackgroundMusicPlay();
  EXPECT_EQ(board_->backgroundSource->clip, board_->gameBackgroundClip);
  EXPECT_TRUE(board_->backgroundSource->isPlaying());
}

TEST_F(Sound, DoorSoundsPlayOnTheGivenSourceWithinFiveMetres) {
  auto& door = engine().CreateObject("Door").AddComponent<eng::AudioSource>();
  board_->doorOpenAudioClip = eng::AudioClips::Get("door");
  board_->carDoorCloseAudioClip = eng::AudioClips::Get("click");
  board_->PlayDoorOpenSound(&door);
  EXPECT_EQ(door.clip, board_->doorOpenAudioClip);
  EXPECT_FLOAT_EQ(door.maxDistance, 5.f);
  EXPECT_TRUE(door.isPlaying());
  // The same source is used again while the opening sound is on it, so the closing sound has to
  // replace the clip.
  board_->PlayCarDoorCloseSound(&door);
  EXPECT_EQ(door.clip, board_->carDoorCloseAudioClip);
  // Capture starts after the valid calls, so any error line it holds comes from the null call
  // alone.
  eng::LogCapture log;
  board_->PlayDoorCloseSound(nullptr);  // no source there: nothing to do, nothing wrong
  EXPECT_TRUE(log.errorLines().empty());
}

TEST_F(Sound, MissingSourcesAreLoggedNotFollowed) {
  board_->mainSource.reset();
  board_->FootStepsSound.reset();
  eng::LogCapture log;
  board_->ButtonClickPlay();
  board_->FootSteps_On();
  // The error has to name the empty field, so renaming a source field means changing the text
  // expected here too.
  EXPECT_TRUE(log.contains(eng::LogLevel::Error, "mainSource"));
  EXPECT_TRUE(log.contains(eng::LogLevel::Error, "FootStepsSound"));
}

TEST_F(Sound, SoundMuteSetsTheListenerVolume) {
  // The argument is a volume and not a flag: 0 silences the listener and 1 brings it back to full.
  // Ending on 1 also leaves the listener audible.
  board_->SoundMute(0.f);
  EXPECT_EQ(eng::AudioListener::volume(), 0.f);
  board_->SoundMute(1.f);
  EXPECT_EQ(eng::AudioListener::volume(), 1.f);
}

TEST_F(Sound, AudioPauseAppliesTheSettings) {
  struct Case {
    const char* name;
    // An empty optional leaves the key out of Prefs altogether, which is different from storing 0:
    // a missing key gives volume 0.5 unmuted, while a stored 0 mutes.
    std::optional<float> sounds, music;
    float soundVolume;
    bool soundMuted;
    float musicVolume;
    bool musicMuted;
  };
  // Volume and mute are separate results. In the third row Sounds is 0 and Music is 0.2, so the
  // music keeps volume 0.2 yet is muted. The rows share the same sources, so the fourth row also
  // shows a mute being lifted: the effects come back at 0.5 while the music stays muted by its own
  // 0.
  const Case cases[] = {
      {"first run", std::nullopt, std::nullopt, 0.5f, false, 0.5f, false},
      {"all on", 0.5f, 0.2f, 0.5f, false, 0.2f, false},
      {"sound off also mutes music", 0.f, 0.2f, 0.f, true, 0.2f, true},
      {"music off", 0.5f, 0.f, 0.5f, false, 0.f, false},
  };
  eng::AudioSource* effects = board_->mainSource.get();
  eng::AudioSource* music = board_->backgroundSource.get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the previous row stored, so a row with an empty optional really runs without
    // that key wherever it stands in the table.
    Prefs::DeleteAll();
    if (c.sounds) Prefs::SetFloat("Sounds", *c.sounds);
    if (c.music) Prefs::SetFloat("Music", *c.music);
    Frame();
    EXPECT_FLOAT_EQ(effects->volume, c.soundVolume);
    EXPECT_EQ(effects->mute, c.soundMuted);
    EXPECT_FLOAT_EQ(music->volume, c.musicVolume);
    EXPECT_EQ(music->mute, c.musicMuted);
  }
}

TEST_F(Sound, AudioPauseKeepsWorkingWhilePlayIsFrozenAndStopsWhenInactive) {
  // With time scale 0 no game time passes, yet the tick below must still apply the new setting, as
  // settings can change while play is frozen.
  eng::Time::SetTimeScale(0.f);
  Prefs::SetFloat("Sounds", 0.f);
  Frame();
  EXPECT_TRUE(board_->mainSource->mute);
  // While the object is inactive the stored 0.5 must not reach the source, so the old mute stays.
  // Once the object is active again, a single frame is enough to catch up.
  board_->mainSource->gameObject().SetActive(false);
  Prefs::SetFloat("Sounds", 0.5f);
  Frame();
  EXPECT_TRUE(board_->mainSource->mute);
  board_->mainSource->gameObject().SetActive(true);
  Frame();
  EXPECT_FALSE(board_->mainSource->mute);
}

TEST_F(Sound, CarMixerIsSilentWhileTheApplicationIsPaused) {
  auto& audio = engine().system<eng::AudioSystem>();
  AudioPause* rule = board_->mainSource->gameObject().GetComponent<AudioPause>();
  ASSERT_NE(rule, nullptr);
  ASSERT_TRUE(rule->isAudioMixer);
  // Starts at a value that is neither -80 nor 0, so an output that was never filled in cannot pass
  // for a result.
  float dB = 1.f;
  GameManager::Instance().isSoundMute = true;
  Frame();
  ASSERT_TRUE(audio.GetFloat("SfxVolume", dB));
  EXPECT_EQ(dB, -80.f);
  GameManager::Instance().isSoundMute = false;
  Frame();
  ASSERT_TRUE(audio.GetFloat("SfxVolume", dB));
  EXPECT_EQ(dB, 0.f);
  // Without the mixer rule, or without a car mixer, the mixer is left alone.
  for (bool noMixer : {false, true}) {
    SCOPED_TRACE(noMixer ? "no car mixer" : "rule off");
    rule->isAudioMixer = noMixer;  // off in the first case; on but with nothing to drive in the second
    // Clearing the list is not undone, so this case has to come after the one that still has a car
    // mixer.
    if (noMixer) board_->_CarAudioMixers.clear();
    // The same flag drove the mixer to -80 above. Reading 0 now shows that nothing wrote to it.
    GameManager::Instance().isSoundMute = true;
    Frame();
    ASSERT_TRUE(audio.GetFloat("SfxVolume", dB));
    EXPECT_EQ(dB, 0.f);
  }
}

// The real scenes: each opens to the calm tune, from its start, and getting into the car switches
// the music to the driving tune, from its start.
class SceneMusic : public foundation_test::GameFixture {
 protected:
  // Looks the board up on every call, because loading a scene brings a new board and a reference
  // kept from before would dangle. The check is an EXPECT because gtest's ASSERT macros need a
  // function returning void.
  eng::AudioSource& Music() {
    SoundManager* board = SoundManager::Instance();
    EXPECT_NE(board, nullptr);
    return *board->backgroundSource;
  }
  void ExpectPlayingFromTheStart(const char* clip) {
    eng::AudioSource& music = Music();
    ASSERT_NE(music.clip, nullptr);
    EXPECT_EQ(music.clip->name(), clip);
    EXPECT_TRUE(music.isPlaying());
    // Leaves room for the frame ticked after a load, about 0.017 s, while a tune carried on from
    // earlier would be well past it.
    EXPECT_LT(music.time(), 0.1f);
  }
};

TEST_F(SceneMusic, EachSceneStartsOnTheBackgroundTuneAndTheCarSwitchesToTheDrivingTune) {
  for (const int scene : {scenes::kMainMenuScene, scenes::kGameplayScene}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(engine().LoadScene(scene));
    engine().Tick(1.0 / 60.0);
    ExpectPlayingFromTheStart("music");
  }
  // Sixty frames are one second, which takes the tune far beyond the 0.1 s limit. Without this,
  // the last check could not tell a restart from a tune that had only just begun.
  for (int i = 0; i < 60; ++i) engine().Tick(1.0 / 60.0);  // the tune plays on meanwhile
  EXPECT_GT(Music().time(), 0.5f);
  CarManager::Instance()->registerRCCCar(0);
  ASSERT_TRUE(LevelManager::Instance()->isPlayerInCar);
  ExpectPlayingFromTheStart("drive");
}

TEST(SceneTunes, TheBackgroundAndTheDrivingTunesAreDifferentPieces) {
  const auto calm = eng::AudioClips::Get("music");
  const auto road = eng::AudioClips::Get("drive");
  ASSERT_TRUE(calm && road);
  // Different tempi give loops of different lengths; over the length they share, the two waves
  // are far apart (a copy, or the same tune at another level, would be close).
  EXPECT_GT(std::abs(calm->length() - road->length()), 1.f);
  // The shorter clip sets the range, so both reads stay within their samples.
  const std::size_t n = std::min(calm->frames(), road->frames());
  double diff = 0.0, level = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    diff += std::abs(calm->at(i, 0) - road->at(i, 0));
    level += std::abs(calm->at(i, 0));
  }
  // The difference is weighed against the calm tune's own level. A plain copy gives 0, and the
  // same tune at half volume gives 0.5 times the level, so both fall short of 0.8. Only the first
  // channel is compared.
  EXPECT_GT(diff, level * 0.8);
}

}  // namespace
