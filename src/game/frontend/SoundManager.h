#pragma once
// The sound board of a scene: it owns the scene's audio sources and clips and offers one operation
// per sound. Each of the two scenes has its own; code reaches it through Singleton<SoundManager>.
// A missing source or clip is logged once per call and the sound is skipped.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Object.h"

class SoundManager : public Singleton<SoundManager> {
 public:
  using Clip = std::shared_ptr<const eng::AudioClip>;
  using Source = eng::Ref<eng::AudioSource>;

  // Audio sources.
  Source backgroundSource;  // music
  Source fuelFillSource;
  Source waterFillingSource;
  Source engineOilFillingSource;
  Source typingSource;
  Source mainSource;  // one-shot effects
  Source ConveyorBeltSound;
  Source bottleDropSound;
  Source AnimalHit;
  Source Traffic_Hit;
  Source FootStepsSound;

  // Clips.
  Clip gameBackgroundClip;
  std::vector<Clip> insideCarClip;
  Clip buttonClickClip, pickupClip;
  Clip carDoorOpenAudioClip, carDoorCloseAudioClip, doorOpenAudioClip, doorCloseAudioClip;
  Clip errorClip, CashClip, nozzlePickupClip, buyFuelClip, tapHoldClip, needleClip, levelUpClip, tickClip;
  Clip productSelectionClip, beepClip, rpDeductClip, tutorialCompleteClip, BottleDropClip, HitSound;
  Clip Car_Hit_Sound, Hello_Pick, Come_In, Door_Open, Door_Close, Bye_Drop, Footsteps_Sound;

  // The car's audio mixer: the name of its exposed volume parameter (in decibels); empty when the
  // scene has no car mixer.
  std::string _CarAudioMixers;

  void OnEnable() override;
  // Every scene opens to its background tune, from the start.
  void Start() override;

  void ButtonClickPlay();
  void ErrorSoundPlay();
  void CashSoundPlay();
  void NozzleSoundPlay();
  void NeedleSoundPlay();
  void PickupSoundPlay();
  void TutorialCompleteSoundPlay();
  void TapHoldSoundPlay();
  void BuyFuelSoundPlay();
  void TickSoundPlay();
  void BeepSoundPlay();
  void ProductSelectionSoundPlay();
  void RpDeductSoundPlay();
  void LevelUpSoundPlay();

  void Come_On_In_On_Pick();
  void Door_Open_On_Pick_Sound();
  void Door_Close_On_Drop_Sound();
  void Bye_Sound_On_Drop();
  void Hello_Sound_On_Pick();
  void BG_Sound_On_Again();

  void GameBackgroundMusicPlay();
  void InSideCarMusicPlay();

  void FuelFillingPlay();
  void FuelFillingStop();
  void WaterFillingPlay();
  void WaterFillingStop();
  void EngineOilFillingPlay();
  void EngineOilFillingStop();
  void TypingPlay();
  void TypingStop();
  void ConveyorBeltPlay();
  void ConveyorBeltStop();
  void FootSteps_On();
  void FootSteps_Off();

  void BottleDropObjectSound();
  void AnimalHitObjectSound();
  void CarHit_Traffic_Sound();
  // Positional sounds on a given source (both use BottleDropClip).
  void BottleDropSoundAt(eng::AudioSource* audio);
  void HitSoundAt(eng::AudioSource* audio);

  // Doors: on the given source (skipped when null) set the clip, a hearing distance of 5 and play.
  void PlayCarDoorOpenSound(eng::AudioSource* audio);
  void PlayCarDoorCloseSound(eng::AudioSource* audio);
  void PlayDoorOpenSound(eng::AudioSource* audio);
  void PlayDoorCloseSound(eng::AudioSource* audio);

  // The global listener volume.
  void SoundMute(float value);

  static void Reflect(eng::Reflector<SoundManager>& r);

 private:
  void OneShot(const Clip& clip, const char* what);
  void PlaySource(const Source& source, const char* what);
  void StopSource(const Source& source, const char* what);
  void PlayOnSource(eng::AudioSource* audio, const Clip& clip, const char* what);
  void PlayMusic(const Clip& clip, const char* what);
};
