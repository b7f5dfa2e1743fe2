#pragma once
// Draws a mesh with one material per submesh. Materials past the submesh count draw the last submesh
// again (that is how a "GlowShader" outline is put on an object that can be used).
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/GameObject.h"

namespace eng {

class MeshRenderer : public Component {
 public:
  std::shared_ptr<const Mesh> mesh;
  std::vector<Material> materials;
  bool visible = true;  // hidden renderers keep their place and materials

  // The library mesh of that name with its default materials; false (and logged) when unknown.
  bool SetMesh(std::string_view libraryName);
  // Adds or removes the glow pass (an extra "GlowShader" material after the others).
  void SetGlow(bool on, const glm::vec4& color = {1.f, 0.85f, 0.2f, 1.f});
  bool hasGlow() const;
  Bounds worldBounds() const;

  static void Reflect(Reflector<MeshRenderer>& r);
};

// Scene-builder helper: a MeshRenderer with a library mesh on `go`.
MeshRenderer& AddMesh(GameObject& go, std::string_view libraryName);

}  // namespace eng
