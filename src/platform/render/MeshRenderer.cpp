/*
 * Ties an object to a library mesh and keeps the list of materials it is drawn with. Glow is not a
 * separate flag but an extra entry in that same list, so SetGlow edits the list and hasGlow
 * searches it. SetMesh replaces the whole list, so call SetGlow after it, not before.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/render/MeshLibrary.h"

namespace eng {

bool MeshRenderer::SetMesh(std::string_view libraryName) {
  auto m = MeshLibrary::Get(libraryName);
  if (!m) return false;
  mesh = std::move(m);
  materials = MeshLibrary::DefaultMaterials(libraryName);
  return true;
}

void MeshRenderer::SetGlow(bool on, const glm::vec4& color) {
  // Removing old glow entries first keeps at most one, so switching on twice changes the colour
  // instead of stacking passes.
  std::erase_if(materials, [](const Material& m) { return m.isGlow(); });
  if (on) materials.push_back({std::string(Material::kGlowShader), color});
}

bool MeshRenderer::hasGlow() const {
  return std::any_of(materials.begin(), materials.end(), [](const Material& m) { return m.isGlow(); });
}

Bounds MeshRenderer::worldBounds() const {
  if (!mesh) return {};
  return mesh->bounds.Transformed(transform().localToWorld());
}

void MeshRenderer::Reflect(Reflector<MeshRenderer>& r) {
  r.field("visible", &MeshRenderer::visible)
      .property("material", [](const MeshRenderer& m) { return m.materials.empty() ? std::string() : m.materials[0].name; },
                [](MeshRenderer& m, std::string name) {
                  if (m.materials.empty()) m.materials.emplace_back();
                  m.materials[0].name = std::move(name);
                })
      .property("color", [](const MeshRenderer& m) { return m.materials.empty() ? glm::vec4(1.f) : m.materials[0].color; },
                [](MeshRenderer& m, glm::vec4 c) {
                  if (m.materials.empty()) m.materials.emplace_back();
                  m.materials[0].color = c;
                })
      .property("glow", [](const MeshRenderer& m) { return m.hasGlow(); },
                [](MeshRenderer& m, bool on) { m.SetGlow(on); });
}

MeshRenderer& AddMesh(GameObject& go, std::string_view libraryName) {
  auto& mr = go.AddComponent<MeshRenderer>();
  // An unknown name still leaves the component on the object, without a mesh.
  mr.SetMesh(libraryName);
  return mr;
}

}  // namespace eng
