#pragma once
// Loading scenes by their index relative to the current one (0 main menu, 1 gameplay).
#include <memory>

#include "platform/scene/Engine.h"

class PrefsAndLoadingConstants {
 public:
  static constexpr int kMainMenuScene = 0;
  static constexpr int kGameplayScene = 1;

  // Each replaces the current scene at the end of the frame (at once between frames). An unknown
  // index is logged and changes nothing.
  static void LoadNextLevel(int currentSceneNum);
  static void LoadPreviousScene(int currentSceneNum);
  static void LoadSpecificScene(int currentSceneNum);
  // Loads scene currentScene + 1 in the background; progress runs from 0 to 0.9 and the new scene
  // replaces the current one on a later frame. Null when there is no engine or no such scene.
  static std::shared_ptr<eng::AsyncSceneLoad> LoadNextLevelwithAsync(int currentScene);
};
