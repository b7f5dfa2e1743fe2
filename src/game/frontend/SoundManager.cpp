/*
 * Plays the game's sounds through a few private helpers that check their references and log what
 * is missing, so the public methods are mostly one-line choices of clip or source. Short effects
 * share mainSource, music shares backgroundSource, and continuous sounds such as filling or
 * footsteps have a source each with a play and a stop method. Another group plays on a source
 * supplied by the caller. Since music has a single source, starting one track replaces the other.
 */
#include "frontend/SoundManager.h"

#include <string>

#include "foundation/GameManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Random.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"

namespace {
// Given to a caller's source as its maxDistance by PlayOnSource, which serves both the car doors
// and the other doors.
constexpr float kDoorHearingDistance = 5.f;

// Returns void so that the helpers can log and leave in one statement.
void Missing(const char* what) { eng::log::Error(std::string("SoundManager: ") + what + " is not set"); }
}  // namespace

// Volumes are copied from GameManager at this moment only; a later change there reaches the
// sources at the next enable. A missing source is passed over quietly here and reported when
// something tries to play on it.
void SoundManager::OnEnable() {
  if (eng::AudioSource* music = backgroundSource.get()) music->volume = GameManager::Instance().musicvalue;
  if (eng::AudioSource* effects = mainSource.get()) effects->volume = GameManager::Instance().soundvalue;
}

void SoundManager::Start() { GameBackgroundMusicPlay(); }

// Hands the clip straight to the source and leaves the source's own clip alone, so all the short
// effects can share mainSource. The source is checked first: if both are missing, only mainSource
// is reported.
void SoundManager::OneShot(const Clip& clip, const char* what) {
  eng::AudioSource* source = mainSource.get();
  if (!source) return Missing("mainSource");
  if (!clip) return Missing(what);
  source->PlayOneShot(clip);
}

// Plays whatever clip the source already carries. Only the source reference is checked, so a
// source without a clip is not reported here.
void SoundManager::PlaySource(const Source& source, const char* what) {
  if (eng::AudioSource* s = source.get()) {
    s->Play();
  } else {
    Missing(what);
  }
}

void SoundManager::StopSource(const Source& source, const char* what) {
  if (eng::AudioSource* s = source.get()) {
    s->Stop();
  } else {
    Missing(what);
  }
}

// A null source is an accepted case and stays silent, while a missing clip is a setup error and is
// logged.
void SoundManager::PlayOnSource(eng::AudioSource* audio, const Clip& clip, const char* what) {
  if (!audio) return;  // the caller has no source here: nothing to play
  if (!clip) return Missing(what);
  audio->clip = clip;
  // This and the clip stay on the caller's source afterwards, so anything else played on it later
  // keeps the 5-unit distance unless it sets its own.
  audio->maxDistance = kDoorHearingDistance;
  audio->Play();
}

// Both checks come before Stop, so a missing clip leaves the current track playing.
void SoundManager::PlayMusic(const Clip& clip, const char* what) {
  eng::AudioSource* music = backgroundSource.get();
  if (!music) return Missing("backgroundSource");
  if (!clip) return Missing(what);
  // Stopped first so that asking for the track already playing also restarts it.
  music->Stop();
  music->clip = clip;
  music->Play();  // from the start
}

// In all these one-line methods the string is the field's name and goes into the log, so keep the
// two in step when renaming a field.
void SoundManager::ButtonClickPlay() { OneShot(buttonClickClip, "buttonClickClip"); }
void SoundManager::ErrorSoundPlay() { OneShot(errorClip, "errorClip"); }
void SoundManager::CashSoundPlay() { OneShot(CashClip, "CashClip"); }
void SoundManager::NozzleSoundPlay() { OneShot(nozzlePickupClip, "nozzlePickupClip"); }
void SoundManager::NeedleSoundPlay() { OneShot(needleClip, "needleClip"); }
void SoundManager::PickupSoundPlay() { OneShot(pickupClip, "pickupClip"); }
void SoundManager::TutorialCompleteSoundPlay() { OneShot(tutorialCompleteClip, "tutorialCompleteClip"); }
void SoundManager::TapHoldSoundPlay() { OneShot(tapHoldClip, "tapHoldClip"); }
void SoundManager::BuyFuelSoundPlay() { OneShot(buyFuelClip, "buyFuelClip"); }
void SoundManager::TickSoundPlay() { OneShot(tickClip, "tickClip"); }
void SoundManager::BeepSoundPlay() { OneShot(beepClip, "beepClip"); }
void SoundManager::ProductSelectionSoundPlay() { OneShot(productSelectionClip, "productSelectionClip"); }
void SoundManager::RpDeductSoundPlay() { OneShot(rpDeductClip, "rpDeductClip"); }
void SoundManager::LevelUpSoundPlay() { OneShot(levelUpClip, "levelUpClip"); }

// These go through mainSource as well, so they follow the effects volume and not the music volume.
void SoundManager::Come_On_In_On_Pick() { OneShot(Come_In, "Come_In"); }
void SoundManager::Door_Open_On_Pick_Sound() { OneShot(Door_Open, "Door_Open"); }
void SoundManager::Door_Close_On_Drop_Sound() { OneShot(Door_Close, "Door_Close"); }
void SoundManager::Bye_Sound_On_Drop() { OneShot(Bye_Drop, "Bye_Drop"); }

void SoundManager::Hello_Sound_On_Pick() {
  // The music is silenced for the greeting and nothing here brings it back: BG_Sound_On_Again or
  // one of the music methods has to be called afterwards. It stops even if the greeting clip is
  // missing.
  StopSource(backgroundSource, "backgroundSource");
  OneShot(Hello_Pick, "Hello_Pick");
}

// Plays the clip last placed on the source, so after InSideCarMusicPlay this is the car track and
// not the game's default music.
void SoundManager::BG_Sound_On_Again() { PlaySource(backgroundSource, "backgroundSource"); }

void SoundManager::GameBackgroundMusicPlay() { PlayMusic(gameBackgroundClip, "gameBackgroundClip"); }

void SoundManager::InSideCarMusicPlay() {
  // Has to come before the pick, since an empty list has no valid index.
  if (insideCarClip.empty()) return Missing("insideCarClip");
  // The indexing below relies on the upper bound being excluded: three tracks give Range(0, 3) and
  // an index of 0, 1 or 2.
  const int pick = eng::Random::Range(0, static_cast<int>(insideCarClip.size()));
  // An empty entry is reported by PlayMusic under this label, and the track already playing goes
  // on.
  PlayMusic(insideCarClip[static_cast<std::size_t>(pick)], "insideCarClip entry");
}

// Each of the paired sounds below has its own source, so several can run together and stopping one
// leaves the others alone. The caller must make the matching stop call; no timer here ends them.
void SoundManager::FuelFillingPlay() { PlaySource(fuelFillSource, "fuelFillSource"); }
void SoundManager::FuelFillingStop() { StopSource(fuelFillSource, "fuelFillSource"); }
void SoundManager::WaterFillingPlay() { PlaySource(waterFillingSource, "waterFillingSource"); }
void SoundManager::WaterFillingStop() { StopSource(waterFillingSource, "waterFillingSource"); }
void SoundManager::EngineOilFillingPlay() { PlaySource(engineOilFillingSource, "engineOilFillingSource"); }
void SoundManager::EngineOilFillingStop() { StopSource(engineOilFillingSource, "engineOilFillingSource"); }
void SoundManager::TypingPlay() { PlaySource(typingSource, "typingSource"); }
void SoundManager::TypingStop() { StopSource(typingSource, "typingSource"); }
void SoundManager::ConveyorBeltPlay() { PlaySource(ConveyorBeltSound, "ConveyorBeltSound"); }
void SoundManager::ConveyorBeltStop() { StopSource(ConveyorBeltSound, "ConveyorBeltSound"); }
void SoundManager::FootSteps_On() { PlaySource(FootStepsSound, "FootStepsSound"); }
void SoundManager::FootSteps_Off() { StopSource(FootStepsSound, "FootStepsSound"); }

// These two have no stop method, so they suit sources whose clip ends by itself.
void SoundManager::BottleDropObjectSound() { PlaySource(bottleDropSound, "bottleDropSound"); }
void SoundManager::AnimalHitObjectSound() { PlaySource(AnimalHit, "AnimalHit"); }

// Repeats the checks of OneShot because that helper is tied to mainSource, while this hit plays on
// Traffic_Hit with that source's own volume and settings.
void SoundManager::CarHit_Traffic_Sound() {
  eng::AudioSource* source = Traffic_Hit.get();
  if (!source) return Missing("Traffic_Hit");
  if (!Car_Hit_Sound) return Missing("Car_Hit_Sound");
  source->PlayOneShot(Car_Hit_Sound);
}

// Works like PlayOnSource but keeps the maxDistance the caller's source already has, so the
// hearing distance is decided by whoever set up that source.
void SoundManager::BottleDropSoundAt(eng::AudioSource* audio) {
  if (!audio) return;
  if (!BottleDropClip) return Missing("BottleDropClip");
  audio->clip = BottleDropClip;
  audio->Play();
}

// Shares the bottle clip, so changing BottleDropClip changes the hit sound too.
void SoundManager::HitSoundAt(eng::AudioSource* audio) { BottleDropSoundAt(audio); }

// The four door methods differ only in their clip. The caller passes the source on the door, or
// null to play nothing.
void SoundManager::PlayCarDoorOpenSound(eng::AudioSource* audio) {
  PlayOnSource(audio, carDoorOpenAudioClip, "carDoorOpenAudioClip");
}
void SoundManager::PlayCarDoorCloseSound(eng::AudioSource* audio) {
  PlayOnSource(audio, carDoorCloseAudioClip, "carDoorCloseAudioClip");
}
void SoundManager::PlayDoorOpenSound(eng::AudioSource* audio) {
  PlayOnSource(audio, doorOpenAudioClip, "doorOpenAudioClip");
}
void SoundManager::PlayDoorCloseSound(eng::AudioSource* audio) {
  PlayOnSource(audio, doorCloseAudioClip, "doorCloseAudioClip");
}

// Takes a volume, not an on/off flag, so muting means passing 0. It acts on the listener and thus
// on sounds outside this class too, and leaves GameManager's isSoundMute as it was.
void SoundManager::SoundMute(float value) { eng::AudioListener::SetVolume(value); }

void SoundManager::Reflect(eng::Reflector<SoundManager>& r) {
  // Sources and _CarAudioMixers are registered, but no clips. The methods that take a caller's
  // source are left out of the operations as well, so a new one of that kind has to be called from
  // code.
  r.field("backgroundSource", &SoundManager::backgroundSource)
      .field("fuelFillSource", &SoundManager::fuelFillSource)
      .field("waterFillingSource", &SoundManager::waterFillingSource)
      .field("engineOilFillingSource", &SoundManager::engineOilFillingSource)
      .field("typingSource", &SoundManager::typingSource)
      .field("mainSource", &SoundManager::mainSource)
      .field("ConveyorBeltSound", &SoundManager::ConveyorBeltSound)
      .field("bottleDropSound", &SoundManager::bottleDropSound)
      .field("AnimalHit", &SoundManager::AnimalHit)
      .field("Traffic_Hit", &SoundManager::Traffic_Hit)
      .field("FootStepsSound", &SoundManager::FootStepsSound)
      .field("_CarAudioMixers", &SoundManager::_CarAudioMixers)
      .op("ButtonClickPlay", &SoundManager::ButtonClickPlay)
      .op("ErrorSoundPlay", &SoundManager::ErrorSoundPlay)
      .op("CashSoundPlay", &SoundManager::CashSoundPlay)
      .op("NozzleSoundPlay", &SoundManager::NozzleSoundPlay)
      .op("NeedleSoundPlay", &SoundManager::NeedleSoundPlay)
      .op("PickupSoundPlay", &SoundManager::PickupSoundPlay)
      .op("TutorialCompleteSoundPlay", &SoundManager::TutorialCompleteSoundPlay)
      .op("Come_On_In_On_Pick", &SoundManager::Come_On_In_On_Pick)
      .op("Door_Open_On_Pick_Sound", &SoundManager::Door_Open_On_Pick_Sound)
      .op("Door_Close_On_Drop_Sound", &SoundManager::Door_Close_On_Drop_Sound)
      .op("Bye_Sound_On_Drop", &SoundManager::Bye_Sound_On_Drop)
      .op("Hello_Sound_On_Pick", &SoundManager::Hello_Sound_On_Pick)
      .op("BG_Sound_On_Again", &SoundManager::BG_Sound_On_Again)
      .op("GameBackgroundMusicPlay", &SoundManager::GameBackgroundMusicPlay)
      .op("InSideCarMusicPlay", &SoundManager::InSideCarMusicPlay)
      .op("FuelFillingPlay", &SoundManager::FuelFillingPlay)
      .op("FuelFillingStop", &SoundManager::FuelFillingStop)
      .op("WaterFillingPlay", &SoundManager::WaterFillingPlay)
      .op("WaterFillingStop", &SoundManager::WaterFillingStop)
      .op("EngineOilFillingPlay", &SoundManager::EngineOilFillingPlay)
      .op("EngineOilFillingStop", &SoundManager::EngineOilFillingStop)
      .op("FootSteps_On", &SoundManager::FootSteps_On)
      .op("FootSteps_Off", &SoundManager::FootSteps_Off)
      .op("BottleDropObjectSound", &SoundManager::BottleDropObjectSound)
      .op("AnimalHitObjectSound", &SoundManager::AnimalHitObjectSound)
      .op("CarHit_Traffic_Sound", &SoundManager::CarHit_Traffic_Sound)
      .op("SoundMute", &SoundManager::SoundMute);
}
