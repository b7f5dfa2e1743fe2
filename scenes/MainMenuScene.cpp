#include "scenes/MainMenuScene.h"

#include "foundation/PrefsAndLoadingConstants.h"
#include "scenes/GameScenes.h"
#include "scenes/UiBuild.h"

namespace scenes {

void BuildMainMenuScene(eng::Engine& engine) {
  using namespace ui;
  eng::GameObject& canvas = Canvas(engine, "MenuCanvas", 0);
  eng::GameObject& menu = Panel(canvas, "MenuPanel", "TRAILMOOR", true);
  eng::Button& play = Button(menu, "PLAY", "PLAY", {0.f, 40.f}, {360.f, 130.f});
  eng::GameObject& loading = Panel(canvas, "LoadingPanel", "LOADING");

  eng::Ref<eng::GameObject> loadingRef = &loading;
  play.AddListener([loadingRef] {
    if (eng::GameObject* l = loadingRef.get()) l->SetActive(true);
    PrefsAndLoadingConstants::LoadNextLevelwithAsync(kMainMenuScene);
  });
}

}  // namespace scenes
