/*
 * Runs the gameplay scene from start-up to game over. Start fills in the manager references and
 * finds the player car's RCCCarHandler, through which Update, TogglePlayerControlUI and
 * EnablePickableObject later reach the car's parts. Work that spans time sits in routines, which
 * fetch the managers again after a wait because the scene may have lost them. The shared flag
 * isPlayerInCar decides which canvas is switched, how low car health is treated and whether a
 * bought item reaches the hand. Freezing is done with the global time scale, so whatever leaves a
 * frozen screen has to set it back to 1.
 */
#include "gameplay/LevelManager.h"
#include "lift/Bus_Candidates_List.h"

#include <string>

#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/PrefsAndLoadingConstants.h"
#include "foundation/ReferenceManager.h"
#include "foundation/SaveAndLoadDataManager.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/character/FirstPersonController.h"
#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Particles.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "quests/QuestsManager.h"
#include "services/AdManager.h"
#include "services/AnalyticsInitialize.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialHandler.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarBootSpace.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

// The repair band of the car-health watch and the values it lifts health to.
constexpr float kRepairBandLow = 5.f;    // at or below: the car is written off, the watch leaves it
// The band is open below and closed above: 25 is inside it, 25.5 is not, and 5 is already outside.
constexpr float kRepairBandHigh = 25.f;  // at or below: the watch steps in
// Equal to the upper edge of the band, so a car lifted to 25 while driven stays inside it and the
// pop-up can still follow once the player is on foot.
constexpr float kDrivingCarHealth = 25.f;
// Just above the band, so after a pop-up the watch stays quiet until the car has lost at least two
// more points.
constexpr float kAfterPopUpCarHealth = 27.f;
constexpr float kPlayerHealthThreshold = 25.f;
// Already above the threshold of 25, so the raise to 40 at the end of the same pass does not apply
// after the first pop-up.
constexpr float kPlayerHealthAfterPopUp = 27.f;
constexpr float kPlayerHealthRaised = 40.f;
constexpr float kRepairWatchPeriod = 3.f;
constexpr float kFirstRepairPopUpDelay = 4.f;
constexpr float kWelcomeBackDelay = 1.3f;

const char* const kRepairMessage = "Your car health is getting lower repair your car";
const char* const kCannotSaveMessage = "Progress cannot be saved: ";

// Null both when the scene has no car manager and when the manager holds no car, so callers must
// check. It is looked up on each call instead of being cached.
CarController* PlayerCar() {
  CarManager* cars = CarManager::Instance();
  return cars ? cars->playerCar.get() : nullptr;
}

// Null as soon as one link is absent: the ReferenceManager, the player object or its controller
// component.
eng::FirstPersonController* FpsCharacter(ReferenceManager* refs) {
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  return player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
}

// An unset reference is skipped without a log entry, so callers can pass optional scene objects
// unchecked.
void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (eng::GameObject* g = go.get()) g->SetActive(active);
}

void ClickSound() {
  if (SoundManager* sound = SoundManager::Instance()) sound->ButtonClickPlay();
}

// Without an AdManager this answers false, so the repair pop-up is not held back in such a scene.
bool AdvertOpen() {
  const AdManager* ads = AdManager::Instance();
  return ads && ads->adOpen;
}

// Whether a quest is running. The quest chain's own flag is read by name, so the watch keeps working
// while that flag is still missing from the quest manager (no quest can then be running).
bool QuestRunning() {
  QuestsManager* quests = QuestsManager::Instance();
  const eng::FieldInfo* f = quests ? quests->type().field("isQuestStarted") : nullptr;
  if (!f || !f->get) return false;
  // A value that does not convert to a boolean also counts as no quest running.
  return eng::AsBool(f->get(quests)).value_or(false);
}

// The hint number a hand item carries (Pickable or CampPickable), if any.
std::optional<int> ItemInstruction(const eng::GameObject& item) {
  for (std::string_view type : {std::string_view("Pickable"), std::string_view("CampPickable")}) {
    eng::Component* c = carparts::ComponentNamed(item, type);
    const eng::FieldInfo* f = c ? c->type().field("instructionIndex") : nullptr;
    // The first component with a readable field decides. If its value does not convert to an
    // integer the result is empty, and the other type is not tried.
    if (f && f->get) return eng::AsInt(f->get(c));
  }
  return std::nullopt;
}

// With standing set, the hint is also recorded in curIndex as the current one; without it, the
// number recorded before stays. The index is not checked here.
void ShowInstruction(int index, bool standing) {
  InstructionManager* hints = InstructionManager::Instance();
  if (!hints) {
    eng::log::Error("LevelManager: the scene has no InstructionManager; hint " + std::to_string(index) +
                    " not shown");
    return;
  }
  hints->ShowSimpleInstrucion(index);
  if (standing) hints->curIndex = index;
}

// Does nothing when the cap is unset or has no glow component, so a car may lack one of the caps.
void Glow(const eng::Ref<eng::GameObject>& cap) {
  eng::GameObject* go = cap.get();
  if (GlowingMaterial_Setting* glow = go ? go->GetComponent<GlowingMaterial_Setting>() : nullptr) glow->Add_Glowing();
}

}  // namespace

void LevelManager::saveGameInternally() {
  // The save runs in the background, so returning from here does not mean that the record has
  // reached the disk.
  if (SaveAndLoadDataManager* saves = SaveAndLoadDataManager::Instance()) {
    // Off the frame: a purchase pays for sealing the record, the disk is the writer's.
    saves->SaveDataInBackground(std::string(SaveAndLoadDataManager::kGameSaveName));
  } else {
    eng::log::Error("LevelManager: the scene has no SaveAndLoadDataManager; the game was not saved");
  }
}

// ------------------------------------------------------------------ start-up and per frame

void LevelManager::Start() {
  // References already set are kept, and the singletons fill only the empty ones. This comes first
  // because the pop-up below and the routines started later read these members.
  if (!_UIManager) _UIManager = UIManager::Instance();
  if (!_referenceManager) _referenceManager = ReferenceManager::Instance();

  // A returning player is greeted with the distance so far, once the gas-station lesson is behind them.
  if (Prefs::Get(PrefKeys::WelcomeBack) == 0) {
    // The first start only sets the flag, so a greeting can appear from the second start on.
    Prefs::Set(PrefKeys::WelcomeBack, 1);
  } else if (Prefs::Get(PrefKeys::Gas_StationTutorial) == 1) {
    Invoke("Set_Welcome_Back_UI", kWelcomeBackDelay, [this] { Set_Welcome_Back_UI(); });
  }

  if (Prefs::Get(PrefKeys::tutorial) == 0) {
    if (TutorialHandler* handler = TutorialHandler::Instance()) {
      handler->StartTutorial();
    } else {
      eng::log::Error("LevelManager: \"tutorial\" is 0 but the scene has no TutorialHandler");
    }
  }
  if (TutorialsManager* tutorials = TutorialsManager::Instance()) tutorials->start_Tutorial();

  _shopManager = ShopManager::Instance();
  if (Prefs::Get(PrefKeys::Movement_Tutorial) == 1) ShowInstruction(0, true);
  saveGameInternally();
  // Told once per run, now rather than on the next start when the progress turns out to be gone.
  if (eng::SettingsStore& store = Prefs::Store(); store.TakeUnavailableNotice()) {
    // Only the okay button is enabled; the store and video actions are null and their buttons
    // hidden. The okay action looks up the UIManager when it is pressed, not now, and just closes
    // the panel.
    conFigurePopupPanel(
        kCannotSaveMessage + store.unavailableReason(), nullptr, false, 0, nullptr, false, 0,
        [this](int) {
          if (UIManager* ui = _UIManager.get()) SetActive(ui->popUpPanel, false);
        },
        true, 0, "");
  }
  // Without a player car at this moment the handler is not set here. Code that uses it checks for
  // null and then skips the car's audio, boot and caps.
  if (CarController* car = PlayerCar()) _rCCCarHandler = car->gameObject().GetComponent<RCCCarHandler>();

  StartAdRoutines();  // the interstitial timer and the review watch
  StartRoutine(CarRepair());
  if (eng::Engine* engine = gameObject().engine()) ReserveForTheDrive(*engine);
}

// What first wakes in the middle of a drive (a stop's figures as its chunk shows them, a burst when
// something is hit) is sized now, while the scene starts, so a steady frame takes no memory.
void LevelManager::ReserveForTheDrive(eng::Engine& engine) {
  // Objects that are still inactive are the ones that wake in mid-drive, so leaving them out would
  // move their allocation into the drive.
  constexpr bool kInactiveToo = true;
  engine.ForEachObjectOfType<Bus_Candidates_List>(
      [](Bus_Candidates_List& stop) {
        stop.ReserveForStart();
        return true;
      },
      kInactiveToo);
  engine.ForEachObjectOfType<eng::ParticleEmitter>(
      [](eng::ParticleEmitter& emitter) {
        emitter.EnsurePool();
        return true;
      },
      kInactiveToo);
}

void LevelManager::Update() {
  CarController* car = PlayerCar();
  // The vehicle package repairs a car that takes dents by itself; for one without dents the repair
  // step is run from here, so a granted repair always ends.
  if (car && car->repairNow && !car->useDamage) car->Repair();

  if (RCCCarHandler* handler = _rCCCarHandler.get()) {
    // The setting is polled, so a change made in the settings panel takes effect on the next frame
    // without any notification. Values other than 0 and 1 leave the audio objects as they are.
    const int soundOff = Prefs::Get(PrefKeys::SoundOffVolume);
    if (soundOff == 1) {
      SetActive(handler->AllAudioSources, false);
    } else if (soundOff == 0 && !onPauseBtnClick) {
      // Held back while onPauseBtnClick is set; otherwise car audio that was switched off for a
      // pause would be back one frame later.
      SetActive(handler->AllAudioSources, true);
    }
  }
  LiftCameraTargets();
}

// The three flags are independent: the first switches the controls, the second the crosshair, and
// the third freezes the player and the game. GameOver passes false, false, true to hide both and
// freeze. Only the canvas for the current isPlayerInCar value is touched, so update that flag
// before calling if the player is changing between car and foot.
void LevelManager::TogglePlayerControlUI(bool _PlayerControlVisible, bool _isCrossHairVisible,
                                         bool _canStopAllPlayerContolres) {
  // Falls back to the singleton so that a call made before Start has filled the reference still
  // works.
  ReferenceManager* refs = _referenceManager ? _referenceManager.get() : ReferenceManager::Instance();
  if (refs) {
    if (isPlayerInCar) {
      SetActive(refs->drivingControlsCanvas, _PlayerControlVisible);
      if (RCCCarHandler* handler = _rCCCarHandler.get()) SetActive(handler->AllAudioSources, _PlayerControlVisible);
    } else {
      SetActive(refs->FpsCanvas, _PlayerControlVisible);
    }
    if (eng::GameObject* cross = refs->crossHair.get()) {
      if (eng::Image* image = cross->GetComponent<eng::Image>()) image->SetEnabled(_isCrossHairVisible);
    }
    if (eng::GameObject* player = refs->FpsPlayer.get()) {
      if (eng::Rigidbody* body = player->GetComponent<eng::Rigidbody>()) {
        // The platform's continuous mode stands in for continuous speculative detection.
        body->collisionDetectionMode = eng::CollisionDetectionMode::Continuous;
        // A kinematic body is not moved by forces, which holds the player in place while play is
        // stopped.
        body->isKinematic = _canStopAllPlayerContolres;
      }
    }
    if (eng::GameObject* camera = refs->PlayerCamera.get()) {
      if (eng::Animator* animator = camera->GetComponent<eng::Animator>()) {
        animator->SetEnabled(!_canStopAllPlayerContolres);
      }
    }
  } else {
    eng::log::Error("LevelManager: the scene has no ReferenceManager; the player controls were not switched");
  }
  // This is outside the branch above, so the game freezes or resumes even when the controls could
  // not be switched. Passing false sets the scale to 1 whatever it was, so a call meant only to
  // change the crosshair also unfreezes a frozen game.
  eng::Time::SetTimeScale(_canStopAllPlayerContolres ? 0.f : 1.f);
}

// ------------------------------------------------------------------ instruction reminders

// One reminder routine at a time: the instruction watchdog asks for it every few seconds.
void LevelManager::checkForInstructionsFunc() {
  if (_co) StopRoutine(_co);
  // The new routine begins with its own lead-in of 5.1 seconds, so each call also puts off the
  // next reminder.
  _co = StartRoutine(CheckForInstructions());
}

void LevelManager::stopCheckingInstructions() {
  if (_co) StopRoutine(_co);
}

// After the lead-in it checks ten times a second and shows at most one hint per pass. The order is
// fixed: the item in the hand, then an empty fuel tank, then empty coolant, and last the general
// hint once Car_Tutorials is 1. With both fuel and coolant at 0, the player is told about fuel.
// The loop has no exit of its own and ends when the routine held in _co is stopped.
eng::Routine LevelManager::CheckForInstructions() {
  co_await eng::Wait{5.f};
  co_await eng::Wait{0.1f};
  while (true) {
    InstructionManager* hints = InstructionManager::Instance();
    if (hints && !QuestRunning() && !hints->isInstctionisShowing) {
      ReferenceManager* refs = _referenceManager.get();
      CarController* car = PlayerCar();
      if (isHandNotEmpty) {
        eng::GameObject* items = refs ? refs->PickUpObjects.get() : nullptr;
        // A negative id has to be ruled out before the cast, which would turn it into a huge
        // unsigned index.
        eng::GameObject* item = items && currentPickUpID >= 0 ? items->child(static_cast<std::size_t>(currentPickUpID))
                                                              : nullptr;
        // Shown directly, so curIndex keeps its number, unlike with the hints below. While the
        // hand is full the fuel and coolant checks are not reached, even if the item carries no
        // hint.
        if (std::optional<int> index = item ? ItemInstruction(*item) : std::nullopt) hints->ShowSimpleInstrucion(*index);
      } else if (car && car->fuelTank <= 0.f) {
        ShowInstruction(2, true);
      } else if (car && car->_currentWaterCoolent <= 0.f) {
        ShowInstruction(5, true);
      } else if (Prefs::Get(PrefKeys::Car_Tutorials) == 1) {
        ShowInstruction(1, true);
      }
    }
    co_await eng::Wait{0.1f};
  }
}

// ------------------------------------------------------------------ car-health watch

// The low-health pop-up: a repair through a rewarded video, or close it and drive on. The shop owns
// the pop-ups that offer videos.
static void ShowRepairPopUp(LevelManager& lm) {
  if (ShopManager* shop = lm._shopManager ? lm._shopManager.get() : ShopManager::Instance()) {
    shop->showPopUppanelToRepairCar(kRepairMessage, false, true);
  } else {
    eng::log::Error("LevelManager: the scene has no ShopManager; the repair pop-up is not shown");
  }
}

// Looks at the car's health every 3 seconds and acts only inside the band. In the car, a health of
// 18 is quietly raised to 25. On foot, the first case waits 4 more seconds, shows the pop-up and
// sets 27; later cases do so at once. While an advert is open on foot, the car's health is left
// for a later pass, but the player's own health is still raised.
eng::Routine LevelManager::CarRepair() {
  while (true) {
    co_await eng::Wait{kRepairWatchPeriod};
    CarManager* cars = CarManager::Instance();
    if (!cars) continue;
    const float h = cars->CarHitPoint;
    // Written as a negated range so that a NaN health, which fails both comparisons, is skipped
    // too.
    if (!(h > kRepairBandLow && h <= kRepairBandHigh)) continue;
    eng::FirstPersonController* fps = FpsCharacter(_referenceManager.get());
    if (isPlayerInCar) {
      if (h < kDrivingCarHealth) cars->CarHitPoint = kDrivingCarHealth;
    } else if (!AdvertOpen() && !firstTimeShownTheRepairPopUp) {
      firstTimeShownTheRepairPopUp = true;
      co_await eng::Wait{kFirstRepairPopUpDelay};
      // The scene may have gone on without the car manager during the wait.
      cars = CarManager::Instance();
      if (!cars) continue;
      // The pointer found before the wait may no longer be valid, so the character is looked up
      // again before its health is touched.
      fps = FpsCharacter(_referenceManager.get());
      ShowRepairPopUp(*this);
      cars->CarHitPoint = kAfterPopUpCarHealth;
      if (fps && fps->hitPoints < kPlayerHealthThreshold) fps->hitPoints = kPlayerHealthAfterPopUp;
    } else if (!AdvertOpen() && firstTimeShownTheRepairPopUp) {
      ShowRepairPopUp(*this);
      cars->CarHitPoint = kAfterPopUpCarHealth;
    }
    // Shared by all the branches above: a player at 10 goes to 40 when the car is in the band,
    // whether driving or on foot.
    if (fps && fps->hitPoints < kPlayerHealthThreshold) fps->hitPoints = kPlayerHealthRaised;
  }
}

// ------------------------------------------------------------------ game over and its buttons

void LevelManager::GameOver() {
  isGameOver = true;
  // Runs while isPlayerInCar still tells which controls are on screen, and stops the game clock as
  // well.
  TogglePlayerControlUI(false, false, true);
  if (UIManager* ui = _UIManager.get()) {
    // Closed first, as a pop-up left open would share the screen with the game-over panel.
    SetActive(ui->popUpPanel, false);
    SetActive(ui->gameOverPanel, true);
  } else {
    eng::log::Error("LevelManager: the scene has no UIManager; the game-over panel cannot be shown");
  }
  if (isPlayerInCar) {
    if (eng::VehicleSceneManager* vehicles = eng::VehicleSceneManager::Instance()) vehicles->DeRegisterPlayer();
  }
  // The stored levels are replaced here and not in the button handlers, so they hold whether the
  // player goes home or restarts.
  Prefs::Set(PrefKeys::carFuel, GameOverValues::carFuel);
  Prefs::Set(PrefKeys::carEngineOil, GameOverValues::carEngineOil);
  Prefs::Set(PrefKeys::carCoolent, GameOverValues::carCoolent);
  eng::Time::SetTimeScale(0.f);
}

void LevelManager::OnHomeBtnClick() {
  isGameOver = false;
  ClickSound();
  // The scale is global and GameOver left it at 0, so it is reset before the load; otherwise the
  // next scene could begin frozen.
  eng::Time::SetTimeScale(1.f);
  PrefsAndLoadingConstants::LoadSpecificScene(PrefsAndLoadingConstants::kMainMenuScene);
}

void LevelManager::OnRestartBtnClick() {
  isGameOver = false;
  ClickSound();
  // Needed for the same reason as in OnHomeBtnClick, although the scene loaded here is the
  // gameplay scene.
  eng::Time::SetTimeScale(1.f);
  PrefsAndLoadingConstants::LoadSpecificScene(PrefsAndLoadingConstants::kGameplayScene);
}

void LevelManager::OnSettingsBtnClick() {
  ClickSound();
  if (UIManager* ui = _UIManager.get()) {
    // Swaps the two panels and leaves the time scale alone, so a paused game stays paused while
    // the settings are open. OnSettingsBackBtnClick makes the opposite swap.
    SetActive(ui->pausePanel, false);
    SetActive(ui->settingsPanel, true);
  }
}

void LevelManager::OnSettingsBackBtnClick() {
  ClickSound();
  if (UIManager* ui = _UIManager.get()) {
    SetActive(ui->settingsPanel, false);
    SetActive(ui->pausePanel, true);
  }
}

// ------------------------------------------------------------------ hand items, animals, engine

void LevelManager::EnablePickableObject(int _index) {
  // The car's side comes first because it needs only the handler: a missing ReferenceManager stops
  // the steps after it, not these. Items 0, 1 and 2 light the coolant, engine oil and fuel caps;
  // other numbers light none.
  if (RCCCarHandler* handler = _rCCCarHandler.get()) {
    handler->disableBootObject(_index);
    if (_index == 0) Glow(handler->coolantCork);
    if (_index == 1) Glow(handler->engineOilCork);
    if (_index == 2) Glow(handler->fuelCork);
  }
  ReferenceManager* refs = _referenceManager.get();
  if (!refs) {
    eng::log::Error("LevelManager: the scene has no ReferenceManager; item " + std::to_string(_index) +
                    " was not put in the hand");
    return;
  }
  eng::GameObject* items = refs->PickUpObjects.get();
  if (items) {
    // Every hand item is switched off before one is switched on, so two are not shown together.
    for (const auto& child : items->children()) child->SetActive(false);
  }
  // The bought item replaces one of its kind lying in the world.
  for (auto it = refs->dropObjects.begin(); it != refs->dropObjects.end(); ++it) {
    eng::GameObject* dropped = it->get();
    if (dropped && carparts::PickableIndex(*dropped) == _index) {
      if (eng::Engine* engine = dropped->engine()) engine->Destroy(*dropped);
      // Erasing invalidates the iterator, so the loop must end right here. As a result, one
      // dropped item is removed per call even when several of the kind are lying about.
      refs->dropObjects.erase(it);
      break;
    }
  }
  // For a driver the method ends here: the boot, the caps and the copy in the world have been
  // dealt with, but nothing is put in the hand.
  if (isPlayerInCar) return;
  // The item number doubles as the child position under PickUpObjects, so the order of those
  // children matters. A negative number gives null and ends in the error below.
  eng::GameObject* item = items && _index >= 0 ? items->child(static_cast<std::size_t>(_index)) : nullptr;
  if (!item) {
    eng::log::Error("LevelManager: there is no hand item " + std::to_string(_index));
    return;
  }
  item->SetActive(true);
  if (_index >= 0 && static_cast<std::size_t>(_index) < refs->dropObjects.size()) {
    eng::GameObject* dropped = refs->dropObjects[static_cast<std::size_t>(_index)].get();
    eng::Component* pickable = dropped ? carparts::ComponentNamed(*dropped, carparts::kPickable) : nullptr;
    const eng::FieldInfo* f = pickable ? pickable->type().field("instructionIndex") : nullptr;
    if (f && f->get) {
      if (std::optional<int> hint = eng::AsInt(f->get(pickable))) ShowInstruction(*hint, true);
    }
  }
}

// Returns without waiting; the sound and the timed text belong to the routine.
void LevelManager::AnimalKilled(bool _isGun) { StartRoutine(AnimalKilledReward(_isGun)); }

// The hit sound plays at once, and only when no gun was used. The text appears after 0.5 seconds
// and goes 2 seconds later, 2.5 seconds after the kill.
eng::Routine LevelManager::AnimalKilledReward(bool _isGun) {
  if (!_isGun) {
    if (SoundManager* sound = SoundManager::Instance()) sound->AnimalHitObjectSound();
  }
  co_await eng::Wait{0.5f};
  if (ReferenceManager* refs = _referenceManager.get()) SetActive(refs->animalKillText, true);
  // The kill text is a notice, not a standing label.
  co_await eng::Wait{2.f};
  // The reference is read again and not carried over the wait, so a ReferenceManager that has gone
  // in the meantime is simply skipped.
  if (ReferenceManager* refs = _referenceManager.get()) SetActive(refs->animalKillText, false);
}

void LevelManager::setEngine() {
  CarController* car = PlayerCar();
  if (!car) {
    eng::log::Error("LevelManager: there is no player car to hand control back to");
    return;
  }
  // Control is given back before the engine starts. Without a player car the method has already
  // returned, so the pick instruction is not stopped either.
  car->canControl = true;
  car->StartEngine();
  Stop_Pick_Instruction();
}

// ------------------------------------------------------------------ advert, store and quest hooks


// ------------------------------------------------------------------ inspection

void LevelManager::Reflect(eng::Reflector<LevelManager>& r) {
  using L = LevelManager;
  // The strings are the names by which members are looked up at run time, as QuestRunning does on
  // the quest manager, so renaming one breaks its readers even though the code still compiles.
  // Routine handles are exposed as a yes/no on whether they are running, and private values
  // through getters.
  r.field("_UIManager", &L::_UIManager)
      .field("Lift_Quest_Started", &L::Lift_Quest_Started)
      .field("picked_Candidates", &L::picked_Candidates)
      .field("_Check_Miles_For_Dropping_Candidates", &L::_Check_Miles_For_Dropping_Candidates)
      .field("_Ref_Candidates", &L::_Ref_Candidates)
      .field("candidates_List", &L::candidates_List)
      .field("Seated_Candidates_In_Car_List", &L::Seated_Candidates_In_Car_List)
      .field("ID", &L::ID)
      .field("ID1", &L::ID1)
      .field("ID2", &L::ID2)
      .field("figureLookTarget", &L::figureLookTarget)
      .field("check_IF_8_miles_are_Completed", &L::check_IF_8_miles_are_Completed)
      .property("_Miles_Co", [](const L& l) { return l._Miles_Co.IsRunning(); })
      .property("_Drop_Instruct", [](const L& l) { return l._Drop_Instruct.IsRunning(); })
      .property("check_Rotation", [](const L& l) { return l.check_Rotation; })
      .property("boardingMiles", [](const L& l) { return l.boardingMiles(); })
      .field("candidates_Drop_List", &L::candidates_Drop_List)
      .field("dropLookTarget", &L::dropLookTarget)
      .field("lookTowardPlayer", &L::lookTowardPlayer)
      .op("check_Patch_For_Candidates", &L::check_Patch_For_Candidates)
      .op("Stop_Pick_Instruction", &L::Stop_Pick_Instruction)
      .op("setGreenHighlighterForDrop", &L::setGreenHighlighterForDrop)
      .op("Destroy_Candidates_On_Drop", &L::Destroy_Candidates_On_Drop)
      .op("setActiveOtherThings", &L::setActiveOtherThings)
      .field("_referenceManager", &L::_referenceManager)
      .field("_shopManager", &L::_shopManager)
      .field("_rCCCarHandler", &L::_rCCCarHandler)
      .field("isPlayerHoldWeapon", &L::isPlayerHoldWeapon)
      .field("isPlayerInCar", &L::isPlayerInCar)
      .field("isPlayerDead", &L::isPlayerDead)
      .field("isHandNotEmpty", &L::isHandNotEmpty)
      .field("isGameOver", &L::isGameOver)
      .field("isFirstTime", &L::isFirstTime)
      .field("currentPickUpID", &L::currentPickUpID)
      .field("ReviewRequestNumbers", &L::ReviewRequestNumbers)
      .field("Sitting_Candidates_List", &L::Sitting_Candidates_List)
      .property("_co", [](const L& l) { return l._co.IsRunning(); })
      .field("onPause", &L::onPause)
      .field("onPauseBtnClick", &L::onPauseBtnClick)
      .field("secondsPassed", &L::secondsPassed)
      .field("currenttime", &L::currenttime)
      .field("secondsToShowAd", &L::secondsToShowAd)
      .field("EventAds", &L::EventAds)
      .field("ForPauseMenuAdIfNotEvent", &L::ForPauseMenuAdIfNotEvent)
      .field("timer", &L::timer)
      .field("timeContainer", &L::timeContainer)
      .field("fire", &L::fire)
      .field("onetime2", &L::onetime2)
      .field("first", &L::first)
      .field("second", &L::second)
      .field("third", &L::third)
      .field("fourth", &L::fourth)
      .field("fifth", &L::fifth)
      .field("onStore", &L::onStore)
      .field("onStoreBtnClick", &L::onStoreBtnClick)
      .field("onetime", &L::onetime)
      .field("onQuestClick", &L::onQuestClick)
      .field("onQuest", &L::onQuest)
      .field("firstTimeShownTheRepairPopUp", &L::firstTimeShownTheRepairPopUp)
      .field("miles", &L::miles)
      .op("saveGameInternally", &L::saveGameInternally)
      .op("TogglePlayerControlUI", &L::TogglePlayerControlUI)
      .op("checkForInstructionsFunc", &L::checkForInstructionsFunc)
      .op("stopCheckingInstructions", &L::stopCheckingInstructions)
      .op("GameOver", &L::GameOver)
      .op("OnHomeBtnClick", &L::OnHomeBtnClick)
      .op("OnRestartBtnClick", &L::OnRestartBtnClick)
      .op("OnSettingsBtnClick", &L::OnSettingsBtnClick)
      .op("OnSettingsBackBtnClick", &L::OnSettingsBackBtnClick)
      .op("EnablePickableObject", &L::EnablePickableObject)
      .op("AnimalKilled", &L::AnimalKilled)
      .op("setEngine", &L::setEngine)
      .op("onPauseClick", &L::onPauseClick)
      .op("OnPauseBtnClick", &L::OnPauseBtnClick)
      .op("OnResumeBtnClick", &L::OnResumeBtnClick)
      // conFigurePopupPanel and conFigurePopupPanelForRepairing take actions, which the inspector
      // cannot pass; the scene and the console reach the pop-up through its callers.
      .property("isRewardVideoAvilable", [](const L& l) { return l.isRewardVideoAvilable(); })
      .op("Set_Welcome_Back_UI", &L::Set_Welcome_Back_UI)
      .op("Off_WelcomeBack", &L::Off_WelcomeBack)
      .op("Reset_Welcome_Back_UI", &L::Reset_Welcome_Back_UI)
      .op("More_Games_Panel_Open", &L::More_Games_Panel_Open)
      .op("ShowRewardedVideo", &L::ShowRewardedVideo)
      .op("CheckIfAdvertisementTime", &L::CheckIfAdvertisementTime)
      .op("OnQuestBtn", &L::OnQuestBtn)
      .op("OnQuestBtnClick", &L::OnQuestBtnClick)
      .op("OnQuestCloseBtnClick", &L::OnQuestCloseBtnClick)
      .op("ShowRewardedVideoToRepairCar", &L::ShowRewardedVideoToRepairCar)
      .op("ShowRewardedVideoForForUpgradingSpeed", &L::ShowRewardedVideoForForUpgradingSpeed)
      .op("ShowRewardedVideoForForUpgradingHandling", &L::ShowRewardedVideoForForUpgradingHandling)
      .op("ShowRewardedVideoForForUpgradingBrake", &L::ShowRewardedVideoForForUpgradingBrake)
      .op("onStoreClick", &L::onStoreClick)
      .op("RateUs", &L::RateUs)
      .op("OnStoreBtnClick", &L::OnStoreBtnClick)
      .op("OnStoreCloseBtnClick", &L::OnStoreCloseBtnClick)
      .op("OpenMaintenanceStorePanel", &L::OpenMaintenanceStorePanel)
      .op("OpenWeaponStorePanel", &L::OpenWeaponStorePanel)
      .op("OpenCampStorePanel", &L::OpenCampStorePanel)
      .op("OpenCurrencyPanel", &L::OpenCurrencyPanel)
      .op("OnWeaponBtnClick", &L::OnWeaponBtnClick)
      .op("OnWeaponBackBtnClick", &L::OnWeaponBackBtnClick)
      .op("buyStoreWeaponBtnClick", &L::buyStoreWeaponBtnClick)
      .op("playerHoldWeapon", &L::playerHoldWeapon);
}
