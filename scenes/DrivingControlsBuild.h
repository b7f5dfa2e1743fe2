#pragma once
// The driving screen: the four driving buttons on their DriveButtons panel (named "Gas", "Brake",
// "Left", "Right"), the car's own controls (engine, forward and reverse, lights, camera, get out,
// driving-mode picker), the placeholders of the manual and automatic layouts, the Auto_Manual
// holder and the mode selection panel.
//
//   HudLayer/DrivingControls/{Gas/{Image, Text}, Brake, Left, Right, AutoDriveBtn/Text,
//       ForwardButton/{Highlight, Text}, ReverseButton/{Highlight, Text}, LightButton, CameraButton,
//       GetOut, SelectionButton, lesson hand hints}
//   HudLayer/AutoDriveControls/<placeholders of the automatic layout>   (never shown)
//   HudLayer/ManualDriveControls/<placeholders of the manual layout>    (never shown)
//   PanelLayer/ManualAutoPanel/{ManualButton, AutoButton, CloseButton}
//   Managers/Auto_Manual
#include "platform/scene/GameObject.h"
#include "scenes/UiBuild.h"

class Auto_Manual;

namespace eng {
class DriveButtons;
}

namespace scenes {

struct GameplayScene;

struct DrivingControls {
  eng::GameObject* panel = nullptr;  // ReferenceManager.drivingControlsCanvas
  eng::DriveButtons* buttons = nullptr;
  Auto_Manual* layouts = nullptr;
};

// Needs the managers, the UI references and the car of `s`; call it after the HUD is built.
DrivingControls BuildDrivingControls(const ui::UiLayers& layers, GameplayScene& s);

}  // namespace scenes
