#pragma once
// The real gameplay scene, started and stepped frame by frame in game time.
#include <gtest/gtest.h>

#include "foundation/GameFixture.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "vehicle/CarManager.h"

namespace gameplay_test {

class Gameplay : public foundation_test::GameFixture {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void Frame() { engine().Tick(kFrame); }
  // Steps whole frames until `seconds` of real time have passed.
  void Run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) Frame();
  }

  LevelManager& Level() { return *LevelManager::Instance(); }
  UIManager& Ui() { return *UIManager::Instance(); }
  ReferenceManager& Refs() { return *ReferenceManager::Instance(); }
  CarManager& Cars() { return *CarManager::Instance(); }

  // The player's character; the scene's own when it has one.
  eng::FirstPersonController& Fps() {
    eng::GameObject& player = *Refs().FpsPlayer;
    if (auto* fps = player.GetComponent<eng::FirstPersonController>()) return *fps;
    return player.AddComponent<eng::FirstPersonController>();
  }

  // A tap on a scene button, delivered between frames as the window does it.
  bool Click(eng::GameObject* go) {
    if (!go) return false;
    eng::Button* button = go->GetComponent<eng::Button>();
    if (!button) return false;
    eng::Engine::DeferScope defer(engine());
    return button->Click();
  }
};

}  // namespace gameplay_test
