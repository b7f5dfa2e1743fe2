/*
 * Turns button presses into a stored graphics choice and a call to the renderer. The two setters
 * store a value, pass it on together with the renderer's current other value, then refresh the
 * labels. The two stepping methods work out the following choice and go through those setters.
 * ApplyStored needs no menu object, so it can run for an engine in any scene.
 */
#include "frontend/GraphicsMenuScript.h"

#include <cmath>
#include <string>

#include "foundation/Prefs.h"
#include "platform/inspect/Reflect.h"
#include "platform/render/RenderQuality.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"

namespace {

// A stored level outside 0..2 is handed over as it is: the renderer logs it and uses its own.
eng::GraphicsQuality QualityOf(int stored) { return static_cast<eng::GraphicsQuality>(stored); }

// Null when the object has no engine. The setters then still store the choice, and only the
// hand-over and the labels are skipped.
eng::RenderQuality* QualityOfScene(const eng::GameObject& go) {
  eng::Engine* e = go.engine();
  return e ? &e->system<eng::RenderQuality>() : nullptr;
}

}  // namespace

// Until the player chooses, the window's own choice for its OpenGL stands.
void GraphicsMenuScript::ApplyStored(eng::Engine& engine) {
  eng::RenderQuality& q = engine.system<eng::RenderQuality>();
  // Each setting falls back separately: with only a scale stored, the renderer keeps its present
  // quality and takes the stored scale.
  const eng::GraphicsQuality quality =
      Prefs::HasKey(PrefKeys::GraphicsQuality.key) ? QualityOf(Prefs::Get(PrefKeys::GraphicsQuality)) : q.quality();
  const float scale =
      Prefs::HasKey(PrefKeys::ResolutionScale.key) ? Prefs::Get(PrefKeys::ResolutionScale) : q.resolutionScale();
  q.Set(quality, scale);
}

void GraphicsMenuScript::Start() {
  // Applied before the labels are written, because they read the renderer and not the preferences.
  if (eng::Engine* e = gameObject().engine()) ApplyStored(*e);
  ShowApplied();
}

void GraphicsMenuScript::QualitySet(int quality) {
  Prefs::Set(PrefKeys::GraphicsQuality, quality);
  // Set takes both settings at once, so the current scale is passed back to leave it unchanged.
  if (eng::RenderQuality* q = QualityOfScene(gameObject())) q->Set(QualityOf(quality), q->resolutionScale());
  ShowApplied();
}

void GraphicsMenuScript::ResolutionScaleSet(float scale) {
  Prefs::Set(PrefKeys::ResolutionScale, scale);
  if (eng::RenderQuality* q = QualityOfScene(gameObject())) q->Set(q->quality(), scale);
  ShowApplied();
}

void GraphicsMenuScript::NextQuality() {
  const eng::RenderQuality* q = QualityOfScene(gameObject());
  // Steps from the level in use, so a stored level the renderer refused does not upset the cycle.
  // The preference counts only without an engine.
  const int current = q ? static_cast<int>(q->quality()) : Prefs::Get(PrefKeys::GraphicsQuality);
  // From 2 this gives (2 + 1) % 3 = 0, which wraps high round to low.
  QualitySet((current + 1) % 3);
}

void GraphicsMenuScript::NextResolutionScale() {
  const eng::RenderQuality* q = QualityOfScene(gameObject());
  const float current = q ? q->resolutionScale() : Prefs::Get(PrefKeys::ResolutionScale);
  const auto& scales = eng::RenderQuality::kResolutionScales;
  // Stays 0 if nothing matches, so the first scale is the fallback.
  std::size_t next = 0;
  for (std::size_t i = 0; i < scales.size(); ++i) {
    // The current value goes through NearestScale first, so one lying between two entries can
    // still match by exact comparison. The modulo takes the last entry back to the first.
    if (scales[i] == eng::RenderQuality::NearestScale(current)) next = (i + 1) % scales.size();
  }
  ResolutionScaleSet(scales[next]);
}

// The labels say what is drawn: a stored value the renderer refused shows as what it uses instead.
void GraphicsMenuScript::ShowApplied() {
  const eng::RenderQuality* q = QualityOfScene(gameObject());
  if (!q) return;
  if (eng::Text* t = qualityText.get()) t->text = "GRAPHICS: " + std::string(eng::QualityName(q->quality()));
  if (eng::Text* t = resolutionText.get()) {
    // Rounded, not cut off, so a product just below a whole number does not show one percent too
    // little; 0.75 reads as 75%.
    t->text = "RESOLUTION: " + std::to_string(static_cast<int>(std::lround(q->resolutionScale() * 100.f))) + "%";
  }
}

void GraphicsMenuScript::Reflect(eng::Reflector<GraphicsMenuScript>& r) {
  r.field("qualityText", &GraphicsMenuScript::qualityText)
      .field("resolutionText", &GraphicsMenuScript::resolutionText)
      .op("QualitySet", &GraphicsMenuScript::QualitySet)
      .op("ResolutionScaleSet", &GraphicsMenuScript::ResolutionScaleSet)
      .op("NextQuality", &GraphicsMenuScript::NextQuality)
      .op("NextResolutionScale", &GraphicsMenuScript::NextResolutionScale);
}
