#pragma once
// Base of the controls a touch can operate (Button, Toggle, Slider): interactable state, colour
// transitions on the target graphic, and the pointer bookkeeping behind them.
#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

enum class SelectionState : std::uint8_t { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  bool interactable = true;
  bool colorTransition = true;  // false: the target graphic keeps its own colour
  glm::vec4 normalColor{1.f, 1.f, 1.f, 1.f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // Tinted by the transitions; defaults to the Graphic on the same object.
  Ref<Graphic> targetGraphic;

  // Whether a press does anything: interactable, active and enabled, and every CanvasGroup above
  // is interactable.
  bool IsInteractable() const;
  SelectionState state() const;
  bool isPressed() const { return pressed_ > 0; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Keeps the tint in step with `interactable` and the groups, which game code sets directly.
  void LateUpdate() override;

  static void Reflect(Reflector<Selectable>& r);

 protected:
  void RefreshTint();

 private:
  int pressed_ = 0;  // pointers down on it (several fingers may hold one button)
  int hovered_ = 0;
};

}  // namespace eng
