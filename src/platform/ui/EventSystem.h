#pragma once
// Pointer input for the UI: one per engine, `engine.system<EventSystem>()` (EventSystem::Of), kept
// across scene loads.
//
// The window feeds raw pointers in window pixels (origin top-left): touches are ids 0, 1, 2... and
// may be down together (gas and steering held at once); the mouse is kMousePointerId and also hovers.
// A press goes to the topmost raycast-target graphic under the pointer (see UiTree.h for the order;
// CanvasGroup.blocksRaycasts hides a subtree), then bubbles to the nearest object with a receiver.
// A click needs the release over the same click receiver that took the press.
//
// Headless runs press objects by reference: PointerDown/PointerUp/Click(object) act as a finger on
// the centre of the object's rectangle, delivered to that object even if something covers it.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiTree.h"

namespace eng {

class EventSystem : public EngineSystem {
 public:
  explicit EventSystem(Engine& engine);
  static EventSystem& Of(Engine& engine) { return engine.system<EventSystem>(); }

  // The window's size in pixels; canvases lay out for it. Headless it stays 1920x1080.
  void SetScreenSize(glm::vec2 pixels);
  glm::vec2 screenSize() const { return screenSize_; }
  // How far (window pixels) a pressed pointer moves before it drags.
  float dragThreshold = 10.f;

  // ---- raw input from the window (window pixels, origin top-left)
  void PointerDown(int pointerId, glm::vec2 screenPos);
  void PointerMove(int pointerId, glm::vec2 screenPos);
  // True when the release clicked something.
  bool PointerUp(int pointerId, glm::vec2 screenPos);
  // The system took the touch away (focus lost): releases without a click.
  void PointerCancel(int pointerId);
  void Scroll(glm::vec2 screenPos, float steps);

  // ---- headless presses by reference. False (and a log line) when no finger could press the object:
  // destroyed, inactive, outside any canvas, under a CanvasGroup that does not block raycasts.
  bool PointerDown(GameObject& target, int pointerId = 0);
  // Releases `pointerId` over `target`; true when that clicked.
  bool PointerUp(GameObject& target, int pointerId = 0);
  // Down and up on the target with a free pointer; true when that clicked.
  bool Click(GameObject& target);

  // ---- queries
  // The topmost raycast-target graphic's object under the point, or null.
  GameObject* Raycast(glm::vec2 screenPos);
  bool IsPointerOverUi(glm::vec2 screenPos) { return Raycast(screenPos) != nullptr; }
  bool IsPointerDown(int pointerId) const;
  std::size_t pointersDown() const;
  // The object whose receivers took the press of `pointerId`, or null.
  GameObject* pressedObject(int pointerId) const;
  // Where a finger pressing `target` would touch, in window pixels.
  glm::vec2 ScreenCenterOf(const GameObject& target) const;
  CanvasScreenMapping MappingFor(const GameObject* object) const;

  void BeforeSceneUnload() override;

 private:
  struct Pointer {
    int id = 0;
    bool down = false;
    bool dragging = false;
    bool eligibleForClick = false;
    glm::vec2 screen{0.f};
    glm::vec2 pressScreen{0.f};
    Ref<GameObject> hovered;
    Ref<GameObject> downTarget;
    Ref<GameObject> clickTarget;
    Ref<GameObject> dragTarget;
  };
  Pointer* Find(int id);
  const Pointer* Find(int id) const;
  Pointer& Add(int id);
  void Remove(int id);
  bool Down(int id, glm::vec2 screen, GameObject* forcedHit, bool forced);
  bool Up(int id, glm::vec2 screen, GameObject* forcedHit, bool forced, bool cancel);
  void Hover(int id, GameObject* hit);
  bool Pressable(GameObject& target, const char* what) const;
  PointerEventData Data(const Pointer& p, GameObject* receiver, glm::vec2 screenDelta, GameObject* hit) const;

  Engine& engine_;
  glm::vec2 screenSize_{Canvas::kDefaultReferenceResolution};
  std::vector<Pointer> pointers_;
  std::vector<UiElement> scratch_;  // reused by Raycast, which runs no game code
};

}  // namespace eng
