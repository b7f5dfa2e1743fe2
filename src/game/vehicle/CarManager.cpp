// Getting in and out of the car, the slow-down routine, the button release after an advert, the
// interstitial on the first sit and the headlights. The driving modes are in CarManagerDriving.cpp.
#include "vehicle/CarManager.h"

#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "foundation/GameManager.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/character/FirstPersonController.h"
#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "services/AdManager.h"
#include "services/AnalyticsInitialize.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/Auto_Manual.h"
#include "vehicle/CarBootSpace.h"
#include "vehicle/RCCCarHandler.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

constexpr float kSlowDownPass = 0.2f;       // s between two passes of the slow-down routine
constexpr float kAdReleaseFirstWait = 0.1f;  // s before the driving buttons are cached
// Seconds between two looks at the AdClosed flag, so a pedal held under an advert can stay down
// about this long after the flag is raised.
constexpr float kAdReleasePass = 0.3f;
constexpr float kGetOutSpeed = 25.f;         // km/h at or below which the player may leave the car
constexpr float kReverseStoreSpeed = 15.f;   // km/h at or below which a panel opens while reversing
// Written to the car in getOutOfTheCar while an exit is pending and the car rolls forward;
// dDegisterRCCCar puts the upgrade's torque back as part of the exit.
constexpr float kGetOutBrakeTorque = 6000.f;
constexpr float kPanelBrakeTorque = 15000.f;
constexpr float kTutorialReach = 10.f;
constexpr float kInterstitialReloadDelay = 3.f;
// Seconds between sitting down in the car tutorial and the call of AccelerationButtonFalse.
constexpr float kAccelerationLockDelay = 1.f;
// The camp items are the hand models from this pickable index on; a can is below it.
constexpr int kFirstCampPickable = 3;

const glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
const glm::vec4 kLightsOnColor{1.f / 255.f, 230.f / 255.f, 230.f / 255.f, 1.f};

// Optional scene objects go through here, so an unset reference is skipped and the steps after it
// still run.
void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// The factor of the hard brake: the current input plus 30, 20 or 15 times itself by speed band.
float BrakeBoost(float speed) {
  // The result multiplies the pedal input of the current pass. At 120 km/h the factor is 21, so an
  // input of 0.5 becomes 10.5; at 60 km/h it is 16 and the same input becomes 8.
  if (speed > 150.f && speed < 240.f) return 31.f;
  if (speed > 100.f && speed < 150.f) return 21.f;
  if (speed > 25.f && speed < 100.f) return 16.f;
  return 1.f;
}

// Both ends are included, so exactly 25 km/h counts as slow enough. The braking branches test for
// more than 25, which leaves no speed between braking and serving the request.
bool InGetOutBand(float speed) { return speed >= 0.f && speed <= kGetOutSpeed; }

void SetInteractable(eng::DriveButton* b, bool on) {
  if (!b) return;
  if (auto* s = b->gameObject().GetComponent<eng::Selectable>()) s->interactable = on;
}

// Writes the pressed flag directly, without a pointer event. Whoever passes true has to pass false
// later, or the pedal stays down after the manoeuvre is over.
void Hold(eng::DriveButton* b, bool held) {
  if (b) b->pressing = held;
}

// Lets go of a driving button the way its own release does.
template <class B>
void Release(B* b) {
  // The choice below is made at compile time: a button type that offers onPointerdown gets that
  // call, and a type without it just has its pressed flag cleared.
  if (!b) return;
  if constexpr (requires { b->onPointerdown(); }) {
    b->onPointerdown();
  } else {
    b->pressing = false;
  }
}

// Enables or disables the Camera and the AudioListener on `go`.
void SetCamera(eng::GameObject* go, bool on) {
  if (!go) return;
  if (auto* c = go->GetComponent<eng::Camera>()) c->SetEnabled(on);
}
void SetListener(eng::GameObject* go, bool on) {
  if (!go) return;
  if (auto* l = go->GetComponent<eng::AudioListener>()) l->SetEnabled(on);
}

// The car camera rig's listener: the first child of its first child.
eng::GameObject* CarListener(eng::GameObject& rig) {
  // Depends on the rig's child order. A missing level gives null, which SetListener accepts and
  // ignores, so reordering the rig would silently leave the car without its listener switch.
  eng::GameObject* lens = rig.child(0);
  return lens ? lens->child(0) : nullptr;
}

// With keep set, the index is also stored as the manager's current instruction; without it the
// text is shown and curIndex stays as it was.
void Instruction(int index, bool keep) {
  InstructionManager* im = InstructionManager::Instance();
  if (!im) return;
  im->ShowSimpleInstrucion(index);
  if (keep) im->curIndex = index;
}

}  // namespace

// ------------------------------------------------------------------ start

void CarManager::Start() {
  // Start locks the manual choice, caches the shared managers, parks the car and launches the
  // routines that later serve the exit, the panels and the adverts. The stored tutorial settings
  // then decide which extra routines run and whether the door glows.
  if (Auto_Manual* modes = Auto_Manual::Instance(); modes && modes->ManualBtnSelection) {
    modes->ManualBtnSelection->interactable = false;
  }
  _rccSceneManager = eng::VehicleSceneManager::Instance();
  _referanceManager = ReferenceManager::Instance();
  _levelManager = LevelManager::Instance();
  if (CarController* car = playerCar.get()) {
    // The car stands without control and with its engine off until registerRCCCar hands it to the
    // driver. The constructor of CarController turns off the engine's own start so that it cannot
    // undo this stop.
    car->canControl = false;
    car->SetEngine(false);
    _RccCarHandler = car->gameObject().GetComponent<RCCCarHandler>();
  } else {
    eng::log::Error("CarManager: no player car is set; getting in and out is off");
  }

  StartRoutine(carStop_After_Ad());
  _co1 = StartRoutine(getOutOfTheCar());
  StartDrivingRoutines();
  // The two tutorial braking routines are started just while this setting is still 0, and their
  // handles are kept so that they can be stopped.
  if (Prefs::Get(PrefKeys::Quest_Tutorial4) == 0) {
    _Co_For_Quest = StartRoutine(TutorialBrakeAppliedWhenOverlayComes());
    _Co_For_Shop = StartRoutine(TutorialBrakeAppliedWhenOverlayComesForShop());
  }

  if (Prefs::Get(PrefKeys::FirstTimeSpawnCar) != 0) {
    if (CarController* car = playerCar.get()) {
      // Re-tagging tells the trigger zones the player car has been placed again.
      car->gameObject().tag = "Untagged";
      car->gameObject().tag = "Player";
    }
  } else if (Prefs::Get(PrefKeys::Gas_StationTutorial) == 1) {
    // Reached while FirstTimeSpawnCar is 0. Once the gas station lesson stands at 1 the setting is
    // stored, so the next Start takes the re-tagging branch above instead.
    Prefs::Set(PrefKeys::FirstTimeSpawnCar, 1);
  }

  if (Prefs::Get(PrefKeys::Car_Tutorials) != 0) {
    if (Door_Highlighter) Door_Highlighter->Add_Glowing();
  } else {
    // Until the car tutorial is done the door is not lit from here; CheckCarTutorial runs in its
    // place.
    _Car_Co = StartRoutine(CheckCarTutorial());
  }
}

// ------------------------------------------------------------------ getting in

void CarManager::registerRCCCar(int) {
  // Everything the entry cannot do without is looked up before anything changes, so a missing
  // object leaves the player on foot and not half seated. The step numbers below are kept for
  // reference; step 4 runs ahead of 1 to 3 because it can refuse the entry.
  CarController* car = playerCar.get();
  ReferenceManager* refs = ReferenceManager::Instance();
  LevelManager* level = LevelManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (!car || !refs || !level || !ui) {
    eng::log::Error("CarManager: registerRCCCar needs the player car, ReferenceManager, LevelManager and "
                    "UIManager; the player stays on foot");
    return;
  }
  _referanceManager = refs;
  _levelManager = level;
  // Start may have run without a car or without a handler on it, so the lookup is tried again
  // here. The handler stays optional and the steps that need it test for it.
  if (!_RccCarHandler) _RccCarHandler = car->gameObject().GetComponent<RCCCarHandler>();
  RCCCarHandler* handler = _RccCarHandler.get();
  eng::GameObject* player = refs->FpsPlayer.get();
  auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr;

  // 4 first: a refused entry must leave everything as it was (the player stays on foot).
  if (level->isHandNotEmpty && refs->PickUpObjects) {
    const int id = level->currentPickUpID;
    // A negative index means no held model. It has to be caught before the cast, because -1 would
    // turn into a huge unsigned index. With held null neither branch below applies and the entry
    // goes on.
    eng::GameObject* held = id >= 0 ? refs->PickUpObjects->child(static_cast<std::size_t>(id)) : nullptr;
    // A model with the pickup behaviour is dropped and the entry continues. One without it refuses
    // the entry if it has the camp behaviour or an index of 3 or more; index 2 with neither
    // behaviour passes and stays in hand.
    if (held && carparts::ComponentNamed(*held, carparts::kPickupObjectBehaviour)) {
      carparts::CallOn(*held, carparts::kPickupObjectBehaviour, "DropPickedObject");
    } else if (held && (carparts::ComponentNamed(*held, carparts::kCampBehaviour) || id >= kFirstCampPickable)) {
      eng::GameObject* popUp = ui->popUpPanel.get();
      // The callback runs later, after this call has returned, so it captures its own reference to
      // the panel and nothing from the stack. The empty or null arguments belong to the parts of
      // the panel that this message does not use.
      level->conFigurePopupPanel(
          "Drop Camp First.", nullptr, false, 0, nullptr, false, 0,
          [popUp = eng::Ref<eng::GameObject>(popUp)](int) { SetActive(popUp, false); }, true, 0, "");
      SetActive(ui->StorBtnNotEnoughPanel, false);
      SetActive(refs->FpsCanvas, true);
      return;
    }
  }

  // 1-3
  Prefs::Set(PrefKeys::PlayerInCar, 1);
  if (Prefs::Get(PrefKeys::Upgrades) == 1) {
    if (Prefs::Get(PrefKeys::CarFirstTime) == 0) Prefs::Set(PrefKeys::CarFirstTime, 1);
    SetActive(ui->UperWalaPoweUpsPanel, true);
    SetActive(ui->FullScreenTouch, true);
  }
  // All three counters must be above 9 before the arrow is hidden; 10, 10 and 9 leaves it as it
  // was.
  if (speedcounter > 9 && Brakecounter > 9 && Handlingcounter > 9) SetActive(ui->NechyWalaArrow, false);

  // 5
  if (level->isPlayerHoldWeapon && fps) fps->SelectWeapon(0);

  // 6-7
  if (Door_Highlighter) Door_Highlighter->Remove_Glowing();
  if (handler) SetActive(handler->carDriver, true);
  eng::VehicleCamera* carCamera = refs->activePlayerCamera.get();
  if (carCamera) carCamera->gameObject().SetActive(true);
  if (!_rccSceneManager) _rccSceneManager = eng::VehicleSceneManager::Instance();
  if (eng::VehicleSceneManager* scene = _rccSceneManager.get()) {
    // Hands the car to the scene manager as the driven one; DeRegisterPlayer in dDegisterRCCCar is
    // the counterpart. The camera is made active just before, so it is ready when it is registered
    // as the player's camera.
    scene->RegisterPlayer(car, true, true);
    if (carCamera) scene->SetActivePlayerCamera(carCamera);
  } else {
    eng::log::Error("CarManager: the scene has no VehicleSceneManager; the car cannot be driven");
  }
  if (carCamera) carCamera->playerCar = car;

  // 8
  SetActive(refs->FpsPlayer, false);
  // From here to the listeners, the walking view is swapped for the driving view. dDegisterRCCCar
  // flips the same objects back, so anything added to one list belongs in the other too.
  SetActive(refs->touchControlsCanvas, false);
  SetActive(refs->FpsCanvas, false);
  SetActive(refs->drivingControlsCanvas, true);
  SetCamera(refs->PlayerWeaponCamera.get(), false);
  eng::GameObject* fpsCamera = refs->PlayerCamera ? refs->PlayerCamera->child(0) : nullptr;
  SetCamera(fpsCamera, false);
  SetListener(fpsCamera, false);
  if (carCamera) SetListener(CarListener(carCamera->gameObject()), true);

  // 9: seated one unit from the car's origin, on the side the player came from.
  if (player) {
    player->SetParent(&car->gameObject(), true);
    // Parenting to the car first makes the local position an offset from the car's origin, and
    // dividing by its length leaves the direction alone. An offset of (3, 0, 4) has length 5 and
    // seats the player at (0.6, 0, 0.8).
    const glm::vec3 local = player->transform().localPosition();
    const float length = glm::length(local);
    // A player standing exactly at the origin has no direction; seat them above it instead of at NaN.
    player->transform().SetLocalPosition(length > 1e-6f ? local / length : glm::vec3(0.f, 1.f, 0.f));
  }

  // 10-12
  level->isPlayerInCar = true;
  if (handler) {
    handler->closeOpenedDoor();
    // The closing swing takes as long as the opening one, so the player would drive off with the door
    // still open; the side doors are shut as soon as the door that seated the player has finished
    // its own call (closing it from inside that call would make it open again).
    Invoke("ShutSideDoors", 0.f, [this] { ShutSideDoors(); });
    if (eng::Collider* body = handler->carBodyMesh.get()) {
      body->gameObject().tag = "Player";
      // While driven, the body is a solid collider tagged as the player, with its first child
      // switched off. The exit turns it back into an untagged trigger and switches that child on
      // again.
      body->SetIsTrigger(false);
      if (eng::GameObject* first = body->gameObject().child(0)) first->SetActive(false);
    }
  }
  car->CalculateDirection();
  // Raised for the drive and dropped again in dDegisterRCCCar, so the parked car does not keep the
  // flag from this entry.
  car->useDamage = true;
  car->InitDamage();
  car->gameObject().tag = "Player";

  // 13-14
  if (SoundManager* sound = SoundManager::Instance()) sound->InSideCarMusicPlay();
  TutorialsManager* tutorial = TutorialsManager::Instance();
  if (tutorial) tutorial->First_Tutorial_End();
  if (ui->MPHMeter) ui->MPHMeter->gameObject().SetActive(true);
  if (handler && handler->AllAudioSources) {
    const GameManager& gm = GameManager::Instance();
    // All three conditions are needed to silence the car. With the mute flag set but a sound value
    // of 0.5, the audio sources still come on.
    const bool silenced = gm.isSoundMute && !(gm.soundvalue > 0.f) && Prefs::Get(PrefKeys::SoundOffVolume) != 0;
    handler->AllAudioSources->SetActive(!silenced);
  }

  // 15-16
  const int gasLesson = Prefs::Get(PrefKeys::Gas_StationTutorial);
  // gasLesson was read once above, so all the later lesson checks in this entry judge the same
  // stage, even if a call in between changes the stored value.
  if (gasLesson == 0) {
    Prefs::Set(PrefKeys::FirstTime, 1);
    if (tutorial) {
      for (const auto& c : tutorial->TutorialColliders) SetActive(c, false);
      // Loops over pointers to the four references, so none is copied and an unset one is skipped.
      // The Usable tag is put on the car parts that the first lesson needs.
      for (const auto* part : {&tutorial->frontBonnet, &tutorial->WaterLid, &tutorial->EngineOilLid,
                               &tutorial->bootspace}) {
        if (eng::GameObject* go = part->get()) go->tag = "Usable";
      }
      tutorial->JamUser = false;
    }
    if (fps) {
      // The player object is already inactive at this point. The two flags matter once
      // dDegisterRCCCar switches it on again, so the player does not step out frozen by an earlier
      // lesson.
      fps->canLook = true;
      fps->canWalk = true;
    }
  }
  if (gasLesson == 1) {
    Instruction(1, true);
    if (tutorial && tutorial->Green_Light && tutorial->Green_Light->activeSelf()) {
      tutorial->Green_Light->SetActive(false);
    }
  }

  // 17-19
  AnalyticsInitialize* analytics = AnalyticsInitialize::Instance();
  // The stored setting makes this event a one-time one across runs. It is written after the
  // analytics test, so an entry without analytics does not use up the event.
  if (gasLesson == 0 && analytics && Prefs::Get(PrefKeys::Tutorial_Car_Entered) == 0) {
    Prefs::Set(PrefKeys::Tutorial_Car_Entered, 1);
    analytics->Tutorial_2_Car_Entered();
  }
  // This guard is a field of the component and not a stored setting, unlike the one above, so
  // Prefs does not carry it over to a later run.
  if (!firstTimeEnterCar && analytics) {
    firstTimeEnterCar = true;
    analytics->SF_Trip_CarStarted();
  }
  if (gasLesson == 0 && fps) fps->reachDistance = kTutorialReach;

  // 20
  if (Prefs::Get(PrefKeys::Car_Tutorials) == 0) {
    if (tutorial) tutorial->CarBrakeTutorial();
    // The index is shown without being kept as the current instruction. The rest of this step
    // narrows the driver's choices for the first lesson: no way out, no steering and, a moment
    // later, the accelerator lock.
    Instruction(16, false);
    SetActive(ui->GetOut, false);
    if (tutorial) {
      SetActive(tutorial->TutorialCollider, true);
      SetActive(tutorial->TutorialCarReverseCollider, true);
      if (tutorial->Left_Rcc_Button) tutorial->Left_Rcc_Button->interactable = false;
      if (tutorial->Right_Rcc_Button) tutorial->Right_Rcc_Button->interactable = false;
    }
    Invoke("AccelerationButtonFalse", kAccelerationLockDelay, [this] { AccelerationButtonFalse(); });
    if (tutorial) {
      for (const auto& c : tutorial->TutorialColliders) SetActive(c, false);
    }
  }

  // 21
  showInterestitialOnSit();
}

void CarManager::ShutSideDoors() {
  RCCCarHandler* handler = _RccCarHandler.get();
  if (!handler) return;
  for (const auto& ref : handler->openableDoor) {
    DoorOpen* door = ref.get();
    // Picks just the car doors that are in mid-swing and still marked open. OffAnimation flips the
    // open state, so calling it on a door that is already shut would open it.
    if (!door || door->doorTyp != DoorType::CarDoor || !door->playDoorAnimation || !door->isOpen) continue;
    // Its swing's end, now: the state flips to closed and a side door snaps to its closed pose.
    door->CancelInvoke("OffAnimation");
    // The scheduled call had to be cancelled first. Left pending, it would run a second time at
    // the end of the swing and flip the door back to open.
    door->OffAnimation();
  }
}

// ------------------------------------------------------------------ getting out

void CarManager::dDegisterRCCCar(int) {
  // Undoes registerRCCCar. As there, the needed objects are checked first and a missing one ends
  // the call with nothing changed. getOutOfTheCar calls it once the car is slow enough, after
  // letting go of the pedals.
  CarController* car = playerCar.get();
  ReferenceManager* refs = ReferenceManager::Instance();
  LevelManager* level = LevelManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (!car || !refs || !level || !ui) {
    eng::log::Error("CarManager: dDegisterRCCCar needs the player car, ReferenceManager, LevelManager and "
                    "UIManager; nothing changed");
    return;
  }
  if (!_RccCarHandler) _RccCarHandler = car->gameObject().GetComponent<RCCCarHandler>();
  RCCCarHandler* handler = _RccCarHandler.get();

  // 1: the brake torque of the upgrades undoes the hard-brake torques.
  Prefs::Set(PrefKeys::PlayerInCar, 0);
  RestoreUpgradeBrakeTorque();

  // 2-4
  SetActive(ui->NechyWalaArrow, false);
  if (SoundManager* sound = SoundManager::Instance()) sound->GameBackgroundMusicPlay();
  if (handler) {
    SetActive(handler->carDriver, false);
    if (eng::Collider* body = handler->carBodyMesh.get()) {
      body->SetIsTrigger(true);
      if (eng::GameObject* first = body->gameObject().child(0)) first->SetActive(true);
    }
  }
  car->StopCalculateDirection();
  // The car is stopped before the scene manager lets go of it below, so it is not left running
  // with nobody inside.
  car->StopCar();
  car->useDamage = false;
  if (!_rccSceneManager) _rccSceneManager = eng::VehicleSceneManager::Instance();
  if (eng::VehicleSceneManager* scene = _rccSceneManager.get()) scene->DeRegisterPlayer();

  // 5-6
  eng::VehicleCamera* carCamera = refs->activePlayerCamera.get();
  if (carCamera) carCamera->gameObject().SetActive(false);
  if (eng::GameObject* player = refs->FpsPlayer.get()) {
    // The entry made the player a child of the car, and without a new parent the player would be
    // carried along with it. The new parent is the one two levels above the ReferenceManager, or
    // null if that manager has no parent.
    eng::GameObject* holder = refs->gameObject().parent();
    player->SetParent(holder ? holder->parent() : nullptr, true);
    player->SetActive(true);
    // The exit point is optional. Without it the player keeps the world position of the seat,
    // close to the car's origin.
    if (handler && handler->playerOutPosition) {
      player->transform().SetPosition(handler->playerOutPosition->transform().position());
    }
  }
  SetActive(refs->touchControlsCanvas, true);
  SetActive(refs->FpsCanvas, true);
  SetActive(refs->drivingControlsCanvas, false);
  SetCamera(refs->PlayerWeaponCamera.get(), true);
  eng::GameObject* fpsCamera = refs->PlayerCamera ? refs->PlayerCamera->child(0) : nullptr;
  SetCamera(fpsCamera, true);
  SetListener(fpsCamera, true);
  if (carCamera) SetListener(CarListener(carCamera->gameObject()), false);

  // 7-9
  level->isPlayerInCar = false;
  car->lowBeamHeadLightsOn = false;
  car->highBeamHeadLightsOn = false;
  if (handler && handler->carBodyMesh) handler->carBodyMesh->gameObject().tag = "Untagged";
  // The label has to agree with AutoDrive, which is cleared just below; otherwise the next driver
  // would see the text of the previous mode.
  if (ui->AutoDriveBtn) {
    if (eng::GameObject* label = ui->AutoDriveBtn->child(0)) {
      if (auto* text = label->GetComponent<eng::Text>()) text->text = "Auto Drive";
    }
  }
  AutoDrive = false;
  first = false;
  notReversing = false;
  if (Auto_Manual* modes = Auto_Manual::Instance(); modes && modes->start_Stop_Engine) {
    modes->start_Stop_Engine->sprite = modes->EngineStartImg;
  }
  if (ui->MPHMeter) ui->MPHMeter->gameObject().SetActive(false);
  // The state, the button's tint and the lamps are reset together. If lights stayed true, the
  // first press of Lights after the next entry would switch off lamps that are already dark.
  lights = false;
  if (refs->LightButton) refs->LightButton->color = kWhite;
  for (const auto& light : refs->HeadLights) SetActive(light, false);
}

// ------------------------------------------------------------------ the slow-down routine

eng::Routine CarManager::getOutOfTheCar() {
  while (true) {
    // The wait comes first in the loop, so the early continues below lead back to a pause and
    // cannot spin without giving up the frame. The objects are looked up afresh on each pass,
    // because they may have gone during the wait.
    co_await eng::Wait(kSlowDownPass);
    CarController* car = playerCar.get();
    ReferenceManager* refs = ReferenceManager::Instance();
    LevelManager* level = LevelManager::Instance();
    if (!car || !refs || !level || !refs->drivingControlsCanvas) continue;
    // The argument includes inactive objects. The driving canvas is off while the player walks,
    // and requests made on foot still have to get past this point.
    auto* panel = refs->drivingControlsCanvas->GetComponentInChildren<eng::DriveButtons>(true);
    if (!panel) continue;
    eng::DriveButton* gas = panel->gasButton.get();
    eng::DriveButton* brake = panel->brakeButton.get();

    // The pressed flag lasts from pass to pass, while the boost is applied to the input anew each
    // time. The gas pedal is locked so that the player cannot work against the braking.
    auto hardBrake = [&] {
      Hold(brake, true);
      SetInteractable(gas, false);
      car->brakeInput *= BrakeBoost(car->speed);
    };
    // The mirror image for a car rolling backwards, where the gas pedal is the one that slows it.
    // The throttle gets the boost and the brake button is locked.
    auto reverseBrake = [&] {
      Hold(gas, true);
      SetInteractable(brake, false);
      car->throttleInput *= BrakeBoost(car->speed);
    };
    auto releaseForward = [&] {
      Hold(brake, false);
      SetInteractable(gas, true);
    };
    auto releaseBackward = [&] {
      Hold(gas, false);
      SetInteractable(brake, true);
    };
    auto forwardIndicator = [&] {
      if (AutoDriveSelection) ForwardIndicator();
    };
    // The limit of -1 and not 0 makes a standing car, or one creeping back at -0.5, count as
    // forward, so tiny movements around rest do not flip the choice of pedal.
    const auto movingForward = [&] { return car->forwardSpeed() > -1.f; };

    // 1. Get out.
    if (getOut) {
      if (movingForward()) {
        // Set on each forward pass of a pending exit. From 60 km/h the passes keep braking with
        // getOut still true, until one finds 25 or less and lets the player out.
        car->brakeTorque = kGetOutBrakeTorque;
        if (car->speed > kGetOutSpeed) {
          hardBrake();
        } else if (InGetOutBand(car->speed)) {
          // The pedals are released before the exit hides the driving canvas, so the next drive
          // does not begin with the brake held and the gas locked.
          releaseForward();
          dDegisterRCCCar(0);
          getOut = false;
          forwardIndicator();
        }
      } else {
        if (car->speed > kGetOutSpeed) {
          Hold(gas, true);
          SetInteractable(brake, false);
        } else if (InGetOutBand(car->speed)) {
          releaseBackward();
          dDegisterRCCCar(0);
          getOut = false;
          forwardIndicator();
        }
      }
    }

    // 2-4. Quest panel, store, pause: each waits until the car is slow enough.
    auto serve = [&](bool& request, auto action) {
      // request refers to the LevelManager's own flag, so clearing it here ends the request. While
      // it stays set, later passes come back and go on braking. On foot there is nothing to slow
      // down, and the action runs at once.
      if (!request) return;
      if (!level->isPlayerInCar) {
        action();
        request = false;
        return;
      }
      const bool forward = movingForward();
      if (car->speed > kGetOutSpeed) {
        // With this selection on, the braking side follows the AutoDrive and ReverseCar flags and
        // not the measured direction. With neither flag set, no pedal is touched.
        if (AutoDriveSelection) {
          if (AutoDrive) {
            car->brakeTorque = kPanelBrakeTorque;
            hardBrake();
          } else if (ReverseCar) {
            Hold(gas, true);
            Hold(brake, false);
            SetInteractable(brake, false);
            car->throttleInput *= BrakeBoost(car->speed);
          }
        } else if (forward) {
          car->brakeTorque = kPanelBrakeTorque;
          hardBrake();
        } else {
          reverseBrake();
        }
      }
      // The selection is on but the car is not driving itself. This case is settled here in full
      // and returns, so the rules below are left for manual driving and for active auto drive.
      if (AutoDriveSelection && !AutoDrive) {
        if (InGetOutBand(car->speed)) {
          // When reversing, the car is stopped before the action, and the brake is pressed again
          // after it so that the car stays held behind the panel. Otherwise the panel simply
          // opens.
          if (ReverseCar) {
            request = false;
            releaseBackward();
            car->StopCarForShop();
            action();
            Hold(brake, true);
          } else {
            action();
            request = false;
          }
        }
        return;
      }
      // At this point AutoDriveSelection implies that AutoDrive is on, because the other case has
      // returned. Such a car is judged by the forward rule whatever its measured direction.
      const bool byForwardRule = AutoDriveSelection || forward;
      // Backing up has the stricter limit: at 20 km/h a car going forward is served now, while a
      // manually driven one going backwards waits until it is down to 15.
      const bool slowEnough = byForwardRule ? InGetOutBand(car->speed)
                                            : (car->speed >= 0.f && car->speed <= kReverseStoreSpeed);
      if (!slowEnough) return;
      // Cleared ahead of the action, so a request raised by the action itself is kept for a later
      // pass. The pedals are then freed and the car stopped before the panel opens.
      request = false;
      byForwardRule ? releaseForward() : releaseBackward();
      car->StopCarForShop();
      action();
      forwardIndicator();
    };
    // The three requests are independent and tried in this order. If two are pending, both can be
    // served in the same pass.
    serve(level->onQuestClick, [level] { level->OnQuestBtnClick(); });
    serve(level->onStore, [level] { level->OnStoreBtnClick(); });
    serve(level->onPause, [level] { level->OnPauseBtnClick(); });
  }
}

// ------------------------------------------------------------------ after an advert

eng::Routine CarManager::carStop_After_Ad() {
  // Waits once for the scene to settle, then caches the driving buttons for good. The loop after
  // it works on these cached references and does not look the panel up again.
  co_await eng::Wait(kAdReleaseFirstWait);
  if (ReferenceManager* refs = ReferenceManager::Instance(); refs && refs->drivingControlsCanvas) {
    if (auto* panel = refs->drivingControlsCanvas->GetComponentInChildren<eng::DriveButtons>(true)) {
      // A button that is not of the expected type comes out of the cast as null. Release and the
      // button lookups below skip it, so one odd button does not stop the others.
      GasButton = dynamic_cast<DriveButton*>(panel->gasButton.get());
      BrakeButton = dynamic_cast<DriveButton*>(panel->brakeButton.get());
      LeftButton = dynamic_cast<DriveButton*>(panel->leftButton.get());
      RightButton = dynamic_cast<DriveButton*>(panel->rightButton.get());
    }
  }
  if (GasButton) gasBtn = GasButton->gameObject().GetComponent<eng::Button>();
  if (BrakeButton) brakeBtn = BrakeButton->gameObject().GetComponent<eng::Button>();
  while (true) {
    co_await eng::Wait(kAdReleasePass);
    AdManager* ads = AdManager::Instance();
    if (!ads || !ads->AdClosed) continue;
    // Taken back at once, so that one closed advert leads to one round of releases and the next
    // pass does not repeat it.
    ads->AdClosed = false;
    // A finger that was on a pedal when the advert came up never lifted from the game's point of view.
    Release(GasButton.get());
    if (gasBtn) gasBtn->pressedColor = kWhite;
    if (brakeBtn) brakeBtn->pressedColor = kWhite;
    Release(BrakeButton.get());
    Release(LeftButton.get());
    Release(RightButton.get());
  }
}

// ------------------------------------------------------------------ buttons and adverts

void CarManager::RestoreUpgradeBrakeTorque() {
  if (CarController* car = playerCar.get()) {
    // The stored value is the source of truth, with the first-run value for a player who has none
    // yet. A torque set just on the car is lost at the next exit, so an upgrade has to be written
    // to Prefs.
    car->brakeTorque = Prefs::GetFloat(PrefKeys::BrakeUpgrade.key, FirstRunValues::BrakeUpgrade);
  }
}

void CarManager::GetOutButton() {
  // Raises a request and nothing more. getOutOfTheCar brakes the car and calls dDegisterRCCCar
  // when it is slow enough, so a press at speed does not put the player on the road.
  getOut = true;
  if (LevelManager* level = LevelManager::Instance()) level->CheckIfAdvertisementTime();
}

void CarManager::Lights() {
  ReferenceManager* refs = ReferenceManager::Instance();
  // One flag drives both the button's tint and the lamps, so the two cannot disagree after a
  // press.
  lights = !lights;
  if (!refs) return;
  if (refs->LightButton) refs->LightButton->color = lights ? kLightsOnColor : kWhite;
  for (const auto& light : refs->HeadLights) SetActive(light, lights);
}

void CarManager::showInterestitialOnSit() {
  if (Prefs::Get(PrefKeys::FirstTimeAdShow) != 0) return;
  AdManager* ads = AdManager::Instance();
  if (!ads) return;
  // The setting is stored just when an advert is ready to show. If none is loaded, one is
  // requested and the next sit tries again, so a slow load does not use up the single showing.
  if (ads->isInterstitialLoaded()) {
    Prefs::Set(PrefKeys::FirstTimeAdShow, 1);
    // Requests the next advert a few seconds after this one is shown and not in the same moment.
    Invoke("LoadInterestitialAd", kInterstitialReloadDelay, [this] { LoadInterestitialAd(); });
    ads->ShowInterstitialAd();
  } else {
    LoadInterestitialAd();
  }
}

void CarManager::LoadInterestitialAd() {
  if (AdManager* ads = AdManager::Instance()) ads->LoadRequestInterstitial();
}

// ------------------------------------------------------------------ tutorial-complete panel

void CarManager::Outro() {
  UIManager* ui = UIManager::Instance();
  if (!ui || !ui->tutorialCompletePanel) return;
  // Plays the closing animation and leaves the panel active; OutroOff is what switches it off.
  if (auto* anim = ui->tutorialCompletePanel->GetComponent<eng::UiAnimation>()) {
    anim->PlayOutro();
  } else {
    eng::log::Error("CarManager: the tutorial-complete panel has no UiAnimation; Outro does nothing");
  }
}

void CarManager::OutroOff() {
  if (ReferenceManager* refs = ReferenceManager::Instance(); refs && refs->playerCamera) {
    // The view distance and the panel are handled separately, so a missing camera does not keep
    // the panel on screen.
    refs->playerCamera->farClipPlane = 120.f;
  }
  if (UIManager* ui = UIManager::Instance()) SetActive(ui->tutorialCompletePanel, false);
}

void CarManager::cashAnimSpeed() {
  // The economy manager and its cash tween are reached by name: they belong to the economy work.
  eng::Engine* engine = gameObject().engine();
  // Follows a chain of names: the type, its component, the cashAnimObj field, the object behind it
  // and a cashAtUpgrade field on that object. A missing link ends the call quietly, so renaming
  // one of these on the other side turns this step off without an error.
  const eng::TypeInfo* economyType = eng::TypeInfo::Find("EconomyManager");
  eng::Component* economy = engine && economyType ? engine->FindComponent(*economyType) : nullptr;
  const eng::FieldInfo* animField = economy ? economy->type().field("cashAnimObj") : nullptr;
  if (!animField || !animField->get) return;
  const eng::Value v = animField->get(economy);
  const auto* ov = std::get_if<eng::ObjectValue>(&v);
  // The handle is resolved at this moment, so an object that no longer exists gives null. The cast
  // relies on cashAnimObj holding a GameObject.
  auto* anim = ov ? static_cast<eng::GameObject*>(eng::Object::Resolve(ov->handle)) : nullptr;
  if (!anim) return;
  for (const auto& c : anim->components()) {
    const eng::FieldInfo* f = c->type().field("cashAtUpgrade");
    // The first component with a writable field of this name is set to false and the search ends
    // there.
    if (f && f->set) {
      f->set(c.get(), eng::Value{false});
      return;
    }
  }
}

// ------------------------------------------------------------------ inspection

void CarManager::Reflect(eng::Reflector<CarManager>& r) {
  using C = CarManager;
  // The strings are what callers look up at run time, as cashAnimSpeed does with another class.
  // Keep them stable when a member is renamed, and add new members by hand, because nothing is
  // listed automatically.
  r.field("playerCar", &C::playerCar)
      .field("_rccSceneManager", &C::_rccSceneManager)
      .field("_referanceManager", &C::_referanceManager)
      .field("_levelManager", &C::_levelManager)
      .field("_RccCarHandler", &C::_RccCarHandler)
      .field("Door_Highlighter", &C::Door_Highlighter)
      .field("getOut", &C::getOut)
      .field("firstTimeEnterCar", &C::firstTimeEnterCar)
      .field("lights", &C::lights)
      .field("GasButton", &C::GasButton)
      .field("BrakeButton", &C::BrakeButton)
      .field("LeftButton", &C::LeftButton)
      .field("RightButton", &C::RightButton)
      .field("gasBtn", &C::gasBtn)
      .field("brakeBtn", &C::brakeBtn)
      .field("AutoDriveTrigger", &C::AutoDriveTrigger)
      .field("TriggerOnCar", &C::TriggerOnCar)
      .field("CarHitPoint", &C::CarHitPoint)
      .field("car_Positioning_Holder", &C::car_Positioning_Holder)
      .field("cut_Scene_Camera", &C::cut_Scene_Camera)
      .field("cut_Scene_Camera_Position2", &C::cut_Scene_Camera_Position2)
      .field("hand_Anim_Camera_Transform_Pos", &C::hand_Anim_Camera_Transform_Pos)
      .field("Hand_Obj", &C::Hand_Obj)
      .field("first_Destination", &C::first_Destination)
      .field("second_Destination", &C::second_Destination)
      .field("third_Destination", &C::third_Destination)
      .field("Candidates_Taker_Parent", &C::Candidates_Taker_Parent)
      .field("Front_Seat_Transform", &C::Front_Seat_Transform)
      .field("Right_Back_Seat_Transform", &C::Right_Back_Seat_Transform)
      .field("Left_Back_Seat_Transform", &C::Left_Back_Seat_Transform)
      .field("AutoDriveSelection", &C::AutoDriveSelection)
      .field("AutoDrive", &C::AutoDrive)
      .field("first", &C::first)
      .field("notReversing", &C::notReversing)
      .field("ReverseCar", &C::ReverseCar)
      .field("reverseBrake", &C::reverseBrake)
      .field("reverseDone", &C::reverseDone)
      .field("ReverseState", &C::ReverseState)
      .field("forwardState", &C::forwardState)
      .field("stoppedCar", &C::stoppedCar)
      .field("HandleStaticUpgrades", &C::HandleStaticUpgrades)
      .field("HighSteerAngle", &C::HighSteerAngle)
      .field("AccelerationPressed", &C::AccelerationPressed)
      .field("leftClickDone", &C::leftClickDone)
      .field("AccelerationDone", &C::AccelerationDone)
      .field("rightClickDone", &C::rightClickDone)
      .field("brakeDone", &C::brakeDone)
      .field("speedUpgrade", &C::speedUpgrade)
      .field("brakeUpgrade", &C::brakeUpgrade)
      .field("HandlingUpgrade", &C::HandlingUpgrade)
      .field("speedCount", &C::speedCount)
      .field("BrakeCount", &C::BrakeCount)
      .field("HandlingCount", &C::HandlingCount)
      .field("speedcounter", &C::speedcounter)
      .field("Brakecounter", &C::Brakecounter)
      .field("Handlingcounter", &C::Handlingcounter)
      .op("registerRCCCar", &C::registerRCCCar)
      .op("dDegisterRCCCar", &C::dDegisterRCCCar)
      .op("GetOutButton", &C::GetOutButton)
      .op("Lights", &C::Lights)
      .op("showInterestitialOnSit", &C::showInterestitialOnSit)
      .op("LoadInterestitialAd", &C::LoadInterestitialAd)
      .op("Outro", &C::Outro)
      .op("OutroOff", &C::OutroOff)
      .op("cashAnimSpeed", &C::cashAnimSpeed)
      .op("selectUI", &C::selectUI)
      .op("AutoDriving", &C::AutoDriving)
      .op("ManualDriving", &C::ManualDriving)
      .op("OffAuto_Manual_Panel", &C::OffAuto_Manual_Panel)
      .op("AutoDriveCar", &C::AutoDriveCar)
      .op("Forward", &C::Forward)
      .op("Reverse", &C::Reverse)
      .op("OnLeftRccCanvasClick", &C::OnLeftRccCanvasClick)
      .op("OnRightRccCanvasClick", &C::OnRightRccCanvasClick)
      .op("CarTutorialEnd", &C::CarTutorialEnd)
      .op("Start_Quest_Turorial", &C::Start_Quest_Turorial)
      .op("Stop_Quest_Tutorial", &C::Stop_Quest_Tutorial)
      .op("Start_Shop_Tutorial", &C::Start_Shop_Tutorial)
      .op("Stop_Shop_Tutorial", &C::Stop_Shop_Tutorial)
      .op("ReverseDone", &C::ReverseDone)
      .op("inForwardState", &C::inForwardState)
      .op("stopEngineReverseState", &C::stopEngineReverseState)
      .op("AccelerationButtonFalse", &C::AccelerationButtonFalse)
      .op("ForwardIndicator", &C::ForwardIndicator)
      .op("ReverseIndicator", &C::ReverseIndicator);
  // Passes on the same reflector, so the entries added there join this list.
  ReflectUpgrades(r);
}
