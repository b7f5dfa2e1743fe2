/*
 * Builds a child object with a RectTransform already positioned and sized, ready for further
 * components to be added.
 */
#include "platform/ui/Ui.h"

namespace eng {

GameObject& CreateUiObject(GameObject& parent, std::string name, glm::vec2 anchoredPosition, glm::vec2 size) {
  GameObject& go = parent.CreateChild(std::move(name));
  auto& rt = go.AddComponent<RectTransform>();
  rt.anchoredPosition = anchoredPosition;
  rt.sizeDelta = size;
  return go;
}

}  // namespace eng
