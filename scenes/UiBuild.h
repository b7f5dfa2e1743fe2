#pragma once
// Small helpers for building UI trees in the scene builders. Canvas space is 1920x1080 reference
// pixels with the origin at the bottom-left, y up; positions are relative to the anchor point.
#include <string>

#include <glm/glm.hpp>

#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Ui.h"

namespace scenes::ui {

// Anchor points inside the parent's rectangle.
inline constexpr glm::vec2 kCenter{0.5f, 0.5f};
inline constexpr glm::vec2 kTopLeft{0.f, 1.f};
inline constexpr glm::vec2 kTop{0.5f, 1.f};
inline constexpr glm::vec2 kTopRight{1.f, 1.f};
inline constexpr glm::vec2 kLeft{0.f, 0.5f};
inline constexpr glm::vec2 kRight{1.f, 0.5f};
inline constexpr glm::vec2 kBottomLeft{0.f, 0.f};
inline constexpr glm::vec2 kBottom{0.5f, 0.f};
inline constexpr glm::vec2 kBottomRight{1.f, 0.f};

inline constexpr glm::vec4 kPanelColor{0.08f, 0.09f, 0.11f, 0.92f};
inline constexpr glm::vec4 kButtonColor{0.93f, 0.62f, 0.18f, 1.f};
inline constexpr glm::vec4 kBarBackColor{0.f, 0.f, 0.f, 0.55f};
inline constexpr glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};

// A root object with a Canvas and a stretched RectTransform.
eng::GameObject& Canvas(eng::Engine& engine, std::string name, int sortingOrder, eng::GameObject* parent = nullptr);
// A UI element placed at `pos` from the anchor point `anchor` (also its pivot).
eng::GameObject& Element(eng::GameObject& parent, std::string name, glm::vec2 pos, glm::vec2 size,
                         glm::vec2 anchor = kCenter);
// An element that fills its parent.
eng::GameObject& Stretched(eng::GameObject& parent, std::string name);
eng::Image& AddImage(eng::GameObject& go, glm::vec4 color, std::string sprite = {});
eng::Text& AddText(eng::GameObject& go, std::string text, float fontSize = 36.f, glm::vec4 color = kWhite);
// A full-screen panel with a backdrop and a title at its top; hidden unless `active`.
eng::GameObject& Panel(eng::GameObject& parent, std::string name, std::string title, bool active = false);
// A button with an image and a label child named "Text".
eng::Button& Button(eng::GameObject& parent, std::string name, std::string label, glm::vec2 pos,
                    glm::vec2 size = {220.f, 90.f}, glm::vec2 anchor = kCenter);
// A text element.
eng::Text& Label(eng::GameObject& parent, std::string name, std::string text, glm::vec2 pos,
                 glm::vec2 size = {400.f, 60.f}, glm::vec2 anchor = kCenter, float fontSize = 36.f);
// A horizontal fill bar: a dark backdrop named `name` with the filled image as its child "Fill".
eng::Image& FillBar(eng::GameObject& parent, std::string name, glm::vec2 pos, glm::vec2 size, glm::vec4 color,
                    glm::vec2 anchor = kCenter, float fill = 1.f);

// A picture drawn by the painter (an "icon_..." sprite) that takes no touches.
eng::Image& Icon(eng::GameObject& parent, std::string name, std::string sprite, glm::vec2 pos, glm::vec2 size,
                 glm::vec2 anchor = kCenter, glm::vec4 color = kWhite);

// The layers of a screen's canvas, bottom to top. Whatever is built into a higher layer draws over,
// and takes touches before, everything in a lower one, whatever order the builders run in:
//   hud     gauges, counters, on-foot and driving controls
//   hints   the instruction strip, warning texts and banners that sit over the HUD
//   panels  full-screen panels (pause, store, quests, ...), which cover the HUD and the hints
//   popUps  the shared pop-up, over any panel that opened it
struct UiLayers {
  eng::GameObject* hud = nullptr;
  eng::GameObject* hints = nullptr;
  eng::GameObject* panels = nullptr;
  eng::GameObject* popUps = nullptr;
};
UiLayers Layers(eng::GameObject& canvas);

}  // namespace scenes::ui

namespace scenes::ui {

// Where a settings panel puts its key hints: right of the switches, and narrow enough of the
// centre that the column stays on a 4:3 screen.
inline constexpr glm::vec2 kKeyHintsTop{420.f, 330.f};

// The keyboard, mouse and controller hints of the default input map, one line per action, in a
// column whose top line is at `top` (anchored at the parent's centre). Named "KeyHints".
eng::GameObject& KeyHints(eng::GameObject& parent, glm::vec2 top, float width = 760.f);

}  // namespace scenes::ui

namespace scenes::ui {

// A click runs `fn` on the scene's live manager M; a missing manager is logged with the button's name.
template <class M, class Fn>
void OnClick(eng::Button& button, Fn fn) {
  const std::string name = button.gameObject().name;
  button.AddListener([fn, name] {
    if (M* m = M::Instance()) {
      fn(*m);
    } else {
      eng::log::Error("Button " + name + ": the scene has no " + eng::TypeInfo::Of<M>().name());
    }
  });
}

}  // namespace scenes::ui
