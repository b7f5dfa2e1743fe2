#pragma once
// The retained UI tree: UI components on GameObjects. Nothing here draws; the window draws the tree
// and delivers pointer events, headless runs press buttons by path.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

namespace eng {

// Placement of a UI element inside its parent's rectangle, in reference pixels (1920x1080 canvas).
class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.f, 0.f};
  glm::vec2 sizeDelta{100.f, 100.f};

  static void Reflect(Reflector<RectTransform>& r);
};

// The root of a UI tree; its size is the reference resolution.
class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1920.f, 1080.f};
  int sortingOrder = 0;
  static void Reflect(Reflector<Canvas>& r);
};

class Image : public Component {
 public:
  glm::vec4 color{1.f, 1.f, 1.f, 1.f};
  std::string sprite;       // name of the picture; the window draws it procedurally
  float fillAmount = 1.f;   // 0..1, for filled images (gauges, bars)
  bool filled = false;
  bool raycastTarget = true;

  static void Reflect(Reflector<Image>& r);
};

class Text : public Component {
 public:
  std::string text;
  float fontSize = 36.f;
  glm::vec4 color{1.f, 1.f, 1.f, 1.f};
  static void Reflect(Reflector<Text>& r);
};

class Button : public Component {
 public:
  bool interactable = true;
  glm::vec4 normalColor{1.f, 1.f, 1.f, 1.f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }
  // A click as a pointer would deliver it: nothing happens while the button is not interactable
  // or not active and enabled.
  bool Click();

  static void Reflect(Reflector<Button>& r);

 private:
  std::vector<std::function<void()>> listeners_;
};

// Fades and blocks a whole UI subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  static void Reflect(Reflector<CanvasGroup>& r);
};

// Helpers for scene builders: a UI object with a RectTransform under `parent`.
GameObject& CreateUiObject(GameObject& parent, std::string name, glm::vec2 anchoredPosition = {0.f, 0.f},
                           glm::vec2 size = {100.f, 100.f});

}  // namespace eng
