#pragma once
// Triangle meshes for the procedural low-poly world. Meshes are flat shaded (every triangle has its own
// three vertices), immutable once built and shared between renderers through shared_ptr.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct Vertex {
  glm::vec3 position{0.f};
  glm::vec3 normal{0.f, 1.f, 0.f};
  glm::vec3 color{1.f};  // tint multiplied with the material colour
};

// A range of the index list drawn with one material slot.
struct SubMesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct Bounds {
  glm::vec3 min{0.f};
  glm::vec3 max{0.f};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 extents() const { return (max - min) * 0.5f; }
  // The axis-aligned box around this box after `m`.
  Bounds Transformed(const glm::mat4& m) const;
};

class Mesh {
 public:
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> submeshes;
  Bounds bounds;
  // A simpler stand-in drawn instead once the mesh is `lodDistance` metres or more from the camera:
  // the same submeshes (so the same materials) with fewer triangles. Software rasterisers pay for
  // every triangle, and far away nobody can count the facets.
  std::shared_ptr<const Mesh> lod;
  float lodDistance = 0.f;

  void RecalculateBounds();
  std::size_t triangleCount() const { return indices.size() / 3; }
  // Empty when the mesh is drawable: whole triangles, indices in range, unit normals, submeshes that
  // tile the index list in order. Otherwise the first problem found.
  std::string Validate() const;
};

// Builds flat-shaded meshes from primitives. Triangles are given so that cross(b - a, c - a) points
// out of the surface; the renderer treats that order as the front face.
class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name);

  // Starts the next material slot; triangles added afterwards belong to it.
  MeshBuilder& NextSubMesh();
  // Placement of the primitives added from now on (default identity).
  MeshBuilder& SetTransform(const glm::mat4& m);
  MeshBuilder& SetColor(const glm::vec3& tint);

  void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
  // Corners in order around the face.
  void AddQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d);
  void AddBox(const glm::vec3& center, const glm::vec3& size);
  // A ring-to-ring solid along +Y from `base`: radii may differ (0 on top gives a cone).
  void AddFrustum(const glm::vec3& base, float bottomRadius, float topRadius, float height, int segments,
                  bool capBottom = true, bool capTop = true);
  void AddCylinder(const glm::vec3& base, float radius, float height, int segments) {
    AddFrustum(base, radius, radius, height, segments);
  }
  void AddCone(const glm::vec3& base, float radius, float height, int segments) {
    AddFrustum(base, radius, 0.f, height, segments, true, false);
  }
  void AddSphere(const glm::vec3& center, float radius, int rings, int segments);
  // A grid in the XZ plane centred on `center`, facing +Y, with an optional height per grid point.
  void AddGrid(const glm::vec3& center, float width, float depth, int cellsX, int cellsZ,
               float (*height)(float x, float z, void* user) = nullptr, void* user = nullptr);
  // A triangular prism along +Z (tents, roofs): the triangle is in XY with its apex up.
  void AddPrism(const glm::vec3& center, float width, float height, float length);

  std::shared_ptr<Mesh> Build();

 private:
  glm::vec3 P(const glm::vec3& p) const;
  std::string name_;
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<SubMesh> submeshes_;
  glm::mat4 transform_{1.f};
  glm::vec3 color_{1.f};
};

}  // namespace eng
