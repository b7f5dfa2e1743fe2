#pragma once
// Scene references that several subsystems share: the player, cameras, canvases and world objects.
// The scene sets every field; code only reads them, except dropObjects and the two lesson flags.
//
// activePlayerCamera is the vehicle package's car camera on the camera rig (its first child holds
// the Camera, whose first child holds the AudioListener). DayAndNightController is the object that
// carries the day-night clock (eng::DayAndNightController); scenarios reach the clock's fields
// through it (ref.DayAndNightController:currentTime).
#include <vector>

#include "foundation/Singleton.h"
#include "platform/render/Camera.h"
#include "platform/scene/Object.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleCamera.h"

class ReferenceManager : public Singleton<ReferenceManager> {
 public:
  using Obj = eng::Ref<eng::GameObject>;

  Obj FpsPlayer;           // the player on foot (first-person character, hitPoints)
  Obj PlayerCamera;        // look component and camera animator
  Obj PlayerWeaponCamera;  // draws the held weapon
  Obj fpsWeapons;          // parent of the weapon models
  Obj FpsCanvas;           // on-foot controls
  Obj PickUpObjects;       // child n: the hand-held item with pickable index n
  Obj crossHair;
  eng::Ref<eng::VehicleCamera> activePlayerCamera;  // the camera that follows the car
  Obj drivingControlsCanvas;                 // on-screen driving controls, manual layout
  Obj autoDriveControlsCanvas;               // on-screen driving controls, automatic layout
  std::vector<Obj> dropObjects;              // items lying dropped in the world
  Obj outlineAnimObject;
  Obj bloodParticle;
  Obj DayAndNightController;  // the day-night cycle (isDay, currentTime)
  std::vector<Obj> storeActiveButtons;                          // highlight of shop tab i
  std::vector<Obj> storePanels;                                 // panel of shop tab i
  std::vector<eng::Ref<eng::RectTransform>> storeContentParents;  // parent of the rows of shop tab i
  Obj questPlayButton;                                          // the quest-available indicator
  eng::Ref<eng::RectTransform> questContentParent;              // parent of the quest panel's rows
  Obj animalKillText;
  std::vector<Obj> HeadLights;
  eng::Ref<eng::Image> LightButton;
  eng::Ref<eng::Camera> playerCamera;  // the player's camera (its far clip plane changes at night)
  bool rotationDone = false;                     // gas-pump lesson
  bool setPosition_Rotation_InTutorial = false;  // gas-pump and filling lessons
  Obj touchControlsCanvas;

  static void Reflect(eng::Reflector<ReferenceManager>& r);
};
