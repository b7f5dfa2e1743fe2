#pragma once
// The quest chain's part of the gameplay scene: the quest panel (six rows with start buttons and
// the lock buttons of the tutorial), its information pop-up, the completion panel, the quest
// button's wiring, the started-quest image, the day-night clock on the DayAndNight object and the
// instruction strip's texts and animation.
#include "platform/scene/Engine.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiBuild.h"

namespace scenes {

// Builds the panels on the panel layer and the started-quest image on the hint layer; call after the
// HUD and the instruction strip exist.
void BuildQuestUi(const ui::UiLayers& layers, GameplayScene& s);
// The day-night clock on ReferenceManager.DayAndNightController.
void BuildDayAndNight(GameplayScene& s);

}  // namespace scenes
