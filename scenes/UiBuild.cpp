/*
 * Builds UI trees from two placement helpers: one pins a child to an anchor point, the other
 * spreads it over its parent. Image and text helpers then put a visual on the object, and the
 * larger widgets are made by combining these calls. Nothing is kept here between calls; the caller
 * gets back a reference to the new object or component, or pointers to the layers, and sets
 * anything further on that.
 */
#include "scenes/UiBuild.h"

#include "platform/input/InputMap.h"

namespace scenes::ui {

eng::GameObject& Canvas(eng::Engine& engine, std::string name, int sortingOrder, eng::GameObject* parent) {
  eng::GameObject& go = engine.CreateObject(std::move(name), parent);
  auto& canvas = go.AddComponent<eng::Canvas>();
  canvas.sortingOrder = sortingOrder;
  auto& rt = go.AddComponent<eng::RectTransform>();
  rt.anchorMin = {0.f, 0.f};
  rt.anchorMax = {1.f, 1.f};
  rt.sizeDelta = {0.f, 0.f};
  return go;
}

eng::GameObject& Element(eng::GameObject& parent, std::string name, glm::vec2 pos, glm::vec2 size, glm::vec2 anchor) {
  eng::GameObject& go = parent.CreateChild(std::move(name));
  auto& rt = go.AddComponent<eng::RectTransform>();
  rt.anchorMin = anchor;
  rt.anchorMax = anchor;
  // With the pivot on the anchor, `pos` is the gap between matching points of parent and child: at
  // kTopRight, {-16, 0} leaves the right edge 16 pixels inside the parent's.
  rt.pivot = anchor;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return go;
}

eng::GameObject& Stretched(eng::GameObject& parent, std::string name) {
  eng::GameObject& go = parent.CreateChild(std::move(name));
  auto& rt = go.AddComponent<eng::RectTransform>();
  rt.anchorMin = {0.f, 0.f};
  rt.anchorMax = {1.f, 1.f};
  rt.sizeDelta = {0.f, 0.f};
  return go;
}

eng::Image& AddImage(eng::GameObject& go, glm::vec4 color, std::string sprite) {
  auto& img = go.AddComponent<eng::Image>();
  img.color = color;
  img.sprite = std::move(sprite);
  return img;
}

eng::Text& AddText(eng::GameObject& go, std::string text, float fontSize, glm::vec4 color) {
  auto& t = go.AddComponent<eng::Text>();
  t.text = std::move(text);
  t.fontSize = fontSize;
  t.color = color;
  return t;
}

eng::GameObject& Panel(eng::GameObject& parent, std::string name, std::string title, bool active) {
  eng::GameObject& panel = Stretched(parent, std::move(name));
  AddImage(panel, kPanelColor);
  // The title leaves the top corners to close buttons and counters, down to a 4:3 screen.
  if (!title.empty()) {
    // Hung by its top edge, the title covers 40 to 120 pixels below the panel's top.
    eng::Text& t = Label(panel, "Title", std::move(title), {0.f, -40.f}, {800.f, 80.f}, kTop, 54.f);
    t.bestFit = true;  // a long title shrinks rather than wrapping out of its line
    t.bestFitMinSize = 30.f;
  }
  panel.SetActive(active);
  return panel;
}

eng::Button& Button(eng::GameObject& parent, std::string name, std::string label, glm::vec2 pos, glm::vec2 size,
                    glm::vec2 anchor) {
  eng::GameObject& go = Element(parent, std::move(name), pos, size, anchor);
  AddImage(go, kButtonColor, "button");
  auto& button = go.AddComponent<eng::Button>();
  // An empty label makes no "Text" child, so code looking one up on such a button must expect
  // none.
  if (!label.empty()) {
    eng::GameObject& text = Stretched(go, "Text");
    AddText(text, std::move(label), 32.f);
  }
  return button;
}

eng::Text& Label(eng::GameObject& parent, std::string name, std::string text, glm::vec2 pos, glm::vec2 size,
                 glm::vec2 anchor, float fontSize) {
  eng::GameObject& go = Element(parent, std::move(name), pos, size, anchor);
  return AddText(go, std::move(text), fontSize);
}

eng::Image& FillBar(eng::GameObject& parent, std::string name, glm::vec2 pos, glm::vec2 size, glm::vec4 color,
                    glm::vec2 anchor, float fill) {
  // `name` goes to the backdrop but the returned image is its child: change fillAmount on the
  // result, and move or hide the whole bar through its parent.
  eng::GameObject& back = Element(parent, std::move(name), pos, size, anchor);
  AddImage(back, kBarBackColor);
  eng::GameObject& fillGo = Stretched(back, "Fill");
  eng::Image& img = AddImage(fillGo, color);
  img.filled = true;
  img.fillAmount = fill;
  return img;
}

eng::Image& Icon(eng::GameObject& parent, std::string name, std::string sprite, glm::vec2 pos, glm::vec2 size,
                 glm::vec2 anchor, glm::vec4 color) {
  eng::Image& img = AddImage(Element(parent, std::move(name), pos, size, anchor), color, std::move(sprite));
  img.raycastTarget = false;
  return img;
}

UiLayers Layers(eng::GameObject& canvas) {
  // Braced initialisers run left to right, so the children are created bottom layer first; the
  // order must also match the fields of UiLayers.
  return {&Stretched(canvas, "HudLayer"), &Stretched(canvas, "HintLayer"), &Stretched(canvas, "PanelLayer"),
          &Stretched(canvas, "PopUpLayer")};
}

}  // namespace scenes::ui

namespace scenes::ui {

// The hints are read once, while building; a later change to the input map does not reach these
// labels.
eng::GameObject& KeyHints(eng::GameObject& parent, glm::vec2 top, float width) {
  const auto hints = eng::InputMap::Default().KeyHints();
  constexpr float kLine = 42.f;
  // One line more than the hints, for the title: 9 hints give 42 * 10 = 420.
  const float height = kLine * static_cast<float>(hints.size() + 1);
  // The box is pivoted at its centre, so it drops by half its height to bring its top edge to
  // `top`: with top.y 330 and height 420 the centre sits at 120.
  eng::GameObject& box = Element(parent, "KeyHints", top - glm::vec2(0.f, height * 0.5f), {width, height});
  AddImage(box, {0.f, 0.f, 0.f, 0.35f});
  // Labels are placed by their top corner (their pivot is their anchor): one row per line.
  Label(box, "Title", "CONTROLS", {0.f, 0.f}, {width, kLine}, kTop, 28.f);
  for (std::size_t i = 0; i < hints.size(); ++i) {
    // Row 0 starts at -42, just under the title, and the last row ends on the box's bottom edge.
    const float y = -kLine * static_cast<float>(i + 1);
    Label(box, "Action" + std::to_string(i), hints[i].action, {16.f, y}, {width * 0.42f, kLine}, kTopLeft, 24.f);
    Label(box, "Inputs" + std::to_string(i), hints[i].inputs, {-16.f, y}, {width * 0.55f, kLine}, kTopRight, 24.f);
  }
  return box;
}

}  // namespace scenes::ui
