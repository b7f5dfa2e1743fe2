#pragma once
// The gameplay scene's economy: the EconomyManager with its floating cash and XP labels, the store
// panel with its four tabs and rows, the car-upgrade panel and the three level-up banners, and the
// wiring of the playing screen's STORE, FREE CASH and UPGRADE buttons.
//
#include "platform/scene/Engine.h"
#include "scenes/GameplayValues.h"
#include "scenes/UiBuild.h"

namespace scenes {

struct GameplayScene;

// The store and the upgrade panel go on the panel layer, the level-up banners over them on the pop-up
// layer, the floating labels and the store's arrow on the hint layer, the test buttons with the HUD.
void BuildShop(const ui::UiLayers& layers, const GameplayValues& values, GameplayScene& s);

}  // namespace scenes
