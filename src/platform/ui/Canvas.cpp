/*
 * Works out the scale between a canvas's reference resolution and the window, and which canvas in
 * the object tree governs an element. A Canvas takes the window size from the engine's EventSystem
 * and recomputes its mapping on each call, so a changed window or field takes effect at the next
 * query.
 */
#include "platform/ui/Canvas.h"

#include <cmath>
#include <string>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/EventSystem.h"

namespace eng {

namespace {
bool Positive(glm::vec2 v) { return v.x > 0.f && v.y > 0.f && std::isfinite(v.x) && std::isfinite(v.y); }
std::string Size(glm::vec2 v) { return std::to_string(v.x) + "x" + std::to_string(v.y); }
}  // namespace

CanvasScreenMapping CanvasToScreen(glm::vec2 reference, float match, glm::vec2 window) {
  if (!Positive(reference)) {
    log::Error("CanvasToScreen: reference resolution " + Size(reference) + " is not positive; using 1920x1080");
    reference = Canvas::kDefaultReferenceResolution;
  }
  if (!Positive(window)) {
    log::Error("CanvasToScreen: window size " + Size(window) + " is not positive; using the reference resolution");
    window = reference;
  }
  // Written as a negated test so that NaN also becomes 0.
  if (!(match >= 0.f)) match = 0.f;
  if (match > 1.f) match = 1.f;
  const float logW = std::log2(window.x / reference.x);
  const float logH = std::log2(window.y / reference.y);
  CanvasScreenMapping m;
  // Reference 1920x1080 in a 1920x4320 window: logW is 0, logH is 2, and match 0.5 gives 2^1 = 2,
  // so the canvas is 960x2160. Blending logarithms lets a doubled width and a halved height cancel
  // out to scale 1.
  m.scale = std::exp2(logW + (logH - logW) * match);
  m.screenSize = window;
  m.canvasSize = window / m.scale;
  return m;
}

CanvasScreenMapping CanvasToScreen(const Canvas& canvas, glm::vec2 window) {
  return CanvasToScreen(canvas.referenceResolution, canvas.matchWidthOrHeight, window);
}

glm::vec2 Canvas::screenSize() const {
  Engine* e = gameObject().engine();
  if (const EventSystem* es = e ? e->findSystem<EventSystem>() : nullptr) return es->screenSize();
  return referenceResolution;
}

CanvasScreenMapping Canvas::mapping() const { return CanvasToScreen(*this, screenSize()); }
glm::vec2 Canvas::size() const { return mapping().canvasSize; }

bool Canvas::isRootCanvas() const {
  for (const GameObject* p = gameObject().parent(); p; p = p->parent()) {
    if (p->GetComponent<Canvas>()) return false;
  }
  return true;
}

Canvas* Canvas::RootOf(const GameObject& go) {
  Canvas* root = nullptr;
  for (const GameObject* o = &go; o; o = o->parent()) {
    // Keeps going after a match, so the outermost canvas wins; the result is null when there is
    // none.
    if (Canvas* c = o->GetComponent<Canvas>()) root = c;
  }
  return root;
}

void Canvas::Reflect(Reflector<Canvas>& r) {
  r.field("sortingOrder", &Canvas::sortingOrder)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .property("referenceResolution",
                [](const Canvas& c) { return glm::vec3(c.referenceResolution, 0.f); },
                [](Canvas& c, glm::vec3 v) { c.referenceResolution = glm::vec2(v); });
}

GameObject& CreateCanvas(Engine& engine, std::string name, int sortingOrder) {
  GameObject& go = engine.CreateObject(std::move(name));
  go.AddComponent<Canvas>().sortingOrder = sortingOrder;
  go.AddComponent<RectTransform>().Stretch();
  return go;
}

}  // namespace eng
