#pragma once
// The main menu (index 0): the play button that loads the gameplay scene in the background behind a
// loading screen. The settings switches, links and more-games list are added by later work.
#include "platform/scene/Engine.h"

namespace scenes {

void BuildMainMenuScene(eng::Engine& engine);

}  // namespace scenes
