#pragma once
// The graphics setting of the main menu's settings panel: the quality level (shadows, clouds,
// multisampling) and the resolution scale of the world's picture. Each button steps to the next
// choice, stores it ("GraphicsQuality", "ResolutionScale") and hands it to the window at once;
// headless runs store it and nothing draws.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace eng {
class Engine;
class Text;
}  // namespace eng

class GraphicsMenuScript : public eng::Component {
 public:
  eng::Ref<eng::Text> qualityText, resolutionText;  // the buttons' labels

  void Start() override;
  // 0 low, 1 medium, 2 high.
  void QualitySet(int quality);
  void ResolutionScaleSet(float scale);
  void NextQuality();          // low, medium, high, low...
  void NextResolutionScale();  // 50 %, 75 %, 100 %, 50 %...

  // Hands the stored setting to the window's renderer; every scene does it as it is built.
  static void ApplyStored(eng::Engine& engine);

  static void Reflect(eng::Reflector<GraphicsMenuScript>& r);

 private:
  void ShowApplied();
};
