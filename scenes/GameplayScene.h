#pragma once
// The gameplay scene (index 1): the managers, the player on foot, the player car, the world objects
// that several subsystems share, and the user interface, with every scene reference wired.
//
// Hierarchy (names are what code and scenarios find them by):
//   Gameplay/                         root of the scene's own objects
//     Managers/<ClassName>            one object per manager, named after its component
//     FpsPlayer/PlayerCamera/FirstPersonCamera/{PlayerWeaponCamera, fpsWeapons, PickUpObjects/<items>}
//     PlayerCar/HeadLights/{HeadLight_L, HeadLight_R}
//     CarCamera/Camera/AudioListener  the camera that follows the car
//     DayAndNight, Effects/{OutlineAnim, BloodParticle}
//   GameCanvas/{HudLayer, HintLayer, PanelLayer, PopUpLayer}/   the game's UI, bottom to top: HUD
//                                     with the on-foot and driving controls, the instruction strip and
//                                     warnings, the full-screen panels, the shared pop-up
//   TouchControlsCanvas
// The first-person character is moved back under the parent of the parent of the ReferenceManager
// object when it leaves the car, which is why the managers sit two levels below "Gameplay".
#include "platform/scene/Engine.h"
#include "scenes/GameplayValues.h"
#include "scenes/world/RoadBuild.h"

class ConstantsManager;
class SaveAndLoadDataManager;
class ReferenceManager;
class UIManager;
class LevelManager;
class CarManager;
class CarController;
class ShopManager;
class QuestsManager;

namespace scenes {

// What the builder made. The pointers are for the builder's callers (tests, later build steps) while
// the scene is being built; afterwards reach objects through the singletons or by name.
struct GameplayScene {
  eng::GameObject* root = nullptr;
  eng::GameObject* managers = nullptr;
  eng::GameObject* canvas = nullptr;
  ConstantsManager* constants = nullptr;
  SaveAndLoadDataManager* saves = nullptr;
  ReferenceManager* references = nullptr;
  UIManager* ui = nullptr;
  LevelManager* level = nullptr;
  CarManager* carManager = nullptr;
  CarController* playerCar = nullptr;
  ShopManager* shop = nullptr;
  QuestsManager* quests = nullptr;
  RoadScene road;  // what the road builder made, with any value it rejected
};

GameplayScene BuildGameplayScene(eng::Engine& engine, const GameplayValues& values = DefaultGameplayValues());

}  // namespace scenes
