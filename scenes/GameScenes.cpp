#include "scenes/GameScenes.h"

#include "frontend/GraphicsMenuScript.h"
#include "platform/scene/Engine.h"
#include "scenes/GameplayScene.h"
#include "scenes/MainMenuScene.h"

namespace scenes {

void RegisterGameScenes(eng::Engine& engine) {
  // The window draws every scene with the stored graphics setting, from its first frame on.
  engine.RegisterScene(kMainMenuScene, "MainMenu", [](eng::Engine& e) {
    GraphicsMenuScript::ApplyStored(e);
    BuildMainMenuScene(e);
  });
  engine.RegisterScene(kGameplayScene, "Gameplay", [](eng::Engine& e) {
    GraphicsMenuScript::ApplyStored(e);
    BuildGameplayScene(e);
  });
}

}  // namespace scenes
