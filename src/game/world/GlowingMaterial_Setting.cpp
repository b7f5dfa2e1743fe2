#include "world/GlowingMaterial_Setting.h"

void GlowingMaterial_Setting::Add_Glowing() {
  // Renderers are marked in order; the first one that glows already means the object was marked
  // before, and going on would stack a second glow pass on the rest.
  for (const auto& r : all_Renders) {
    eng::MeshRenderer* renderer = r.get();
    if (!renderer) continue;
    if (renderer->hasGlow()) return;
    renderer->SetGlow(true);
  }
}

void GlowingMaterial_Setting::Remove_Glowing() {
  for (const auto& r : all_Renders) {
    if (eng::MeshRenderer* renderer = r.get()) renderer->SetGlow(false);
  }
}

bool GlowingMaterial_Setting::isGlowing() const {
  for (const auto& r : all_Renders) {
    if (const eng::MeshRenderer* renderer = r.get(); renderer && renderer->hasGlow()) return true;
  }
  return false;
}

void GlowingMaterial_Setting::SetGlowing(const eng::Ref<eng::GameObject>& go, bool on) {
  eng::GameObject* g = go.get();
  auto* glow = g ? g->GetComponent<GlowingMaterial_Setting>() : nullptr;
  if (!glow) return;
  if (on) {
    glow->Add_Glowing();
  } else {
    glow->Remove_Glowing();
  }
}
