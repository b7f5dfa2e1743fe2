#pragma once
// The retained UI tree: UI components on GameObjects. Nothing here draws; the window draws the tree
// (CollectUiElements gives it in drawing order) and feeds pointer events to the EventSystem; headless
// runs press objects by reference.
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiAnimation.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiTree.h"

namespace eng {

// Helpers for scene builders: a UI object with a RectTransform under `parent`.
GameObject& CreateUiObject(GameObject& parent, std::string name, glm::vec2 anchoredPosition = {0.f, 0.f},
                           glm::vec2 size = {100.f, 100.f});

}  // namespace eng
