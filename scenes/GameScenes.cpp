#include "scenes/GameScenes.h"

#include "platform/scene/Engine.h"
#include "scenes/GameplayScene.h"
#include "scenes/MainMenuScene.h"

namespace scenes {

void RegisterGameScenes(eng::Engine& engine) {
  engine.RegisterScene(kMainMenuScene, "MainMenu", [](eng::Engine& e) { BuildMainMenuScene(e); });
  engine.RegisterScene(kGameplayScene, "Gameplay", [](eng::Engine& e) { BuildGameplayScene(e); });
}

}  // namespace scenes
