#pragma once
// Scene references that several subsystems share: the player, cameras, canvases and world objects.
// The scene sets every field; code only reads them, except dropObjects and the two lesson flags.
//
// activePlayerCamera refers to the car camera's Camera and DayAndNightController to the day-night
// object until the vehicle package's car camera and the day-night cycle component exist; the
// subsystems that bring those types narrow the two fields.
#include <vector>

#include "foundation/Singleton.h"
#include "platform/render/Camera.h"
#include "platform/scene/Object.h"
#include "platform/ui/Ui.h"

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
  eng::Ref<eng::Camera> activePlayerCamera;  // the camera that follows the car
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
