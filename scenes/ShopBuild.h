#pragma once
// The gameplay scene's economy: the EconomyManager with its floating cash and XP labels, the store
// panel with its four tabs and rows, the car-upgrade panel and the three level-up banners, and the
// wiring of the playing screen's STORE, FREE CASH and UPGRADE buttons.
//
// Built right after the instruction strip, so the store, the upgrade panel and the banners draw over
// the strip and the HUD, and the shared pop-up (a refusal's message) draws over them.
#include "platform/scene/Engine.h"
#include "scenes/GameplayValues.h"

namespace scenes {

struct GameplayScene;

void BuildShop(eng::GameObject& canvas, const GameplayValues& values, GameplayScene& s);

}  // namespace scenes
