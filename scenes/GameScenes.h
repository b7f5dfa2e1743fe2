#pragma once
// The game's two scenes, built in code.
namespace eng {
class Engine;
}

namespace scenes {

constexpr int kMainMenuScene = 0;
constexpr int kGameplayScene = 1;

// Registers the main menu (index 0) and the gameplay scene (index 1) with the engine.
void RegisterGameScenes(eng::Engine& engine);

}  // namespace scenes
