#pragma once
// The glow highlight that marks what the player should use next: it adds the glow pass (the
// "GlowShader" material the renderer draws with a pulsing rim) to each of its renderers, or takes
// it off again.
#include <vector>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class GlowingMaterial_Setting : public eng::Component {
 public:
  std::vector<eng::Ref<eng::MeshRenderer>> all_Renders;  // the renderers to highlight

  // Marks the renderers in order, stopping at the first one that glows already.
  void Add_Glowing();
  // Takes the glow pass off every renderer; a renderer without one is left as it is.
  void Remove_Glowing();
  // Any renderer shows the glow.
  bool isGlowing() const;
  // Adds or takes off the glow of an object that may be missing or have no glow component.
  static void SetGlowing(const eng::Ref<eng::GameObject>& go, bool on);

  static void Reflect(eng::Reflector<GlowingMaterial_Setting>& r) {
    using G = GlowingMaterial_Setting;
    r.field("all_Renders", &G::all_Renders)
        .property("isGlowing", [](const G& g) { return g.isGlowing(); })
        .op("Add_Glowing", &G::Add_Glowing)
        .op("Remove_Glowing", &G::Remove_Glowing);
  }
};
