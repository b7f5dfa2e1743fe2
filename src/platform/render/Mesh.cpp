/*
 * Builds flat-shaded meshes from simple solids and checks finished ones. Each primitive works out
 * its corners in local space and hands them to AddQuad or AddTriangle, which apply the placement,
 * keep the winding outward, compute the normal and extend the vertex, index and submesh lists
 * together. Placement and tint are builder state read as each primitive is added, so set them
 * beforehand. Build then moves the lists into a Mesh and derives its bounds.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/constants.hpp>

namespace eng {

// Moves the centre as a point and sums the half sizes through the absolute matrix entries, which
// gives the reach of the farthest corner on each axis without visiting all eight. A quarter turn
// about Y takes half sizes (1, 2, 3) to (3, 2, 1). The matrix must be affine, as w is dropped.
Bounds Bounds::Transformed(const glm::mat4& m) const {
  const glm::vec3 c = glm::vec3(m * glm::vec4(center(), 1.f));
  const glm::vec3 e = extents();
  glm::vec3 r;
  for (int i = 0; i < 3; ++i) {
    r[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
  }
  return {c - r, c + r};
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    // Without vertices the loop below would leave its inverted start values, so the box becomes a
    // point at the origin.
    bounds = {};
    return;
  }
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Vertex& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  bounds = {lo, hi};
}

std::string Mesh::Validate() const {
  if (indices.size() % 3 != 0) return "index count is not a multiple of 3";
  for (std::uint32_t i : indices) {
    if (i >= vertices.size()) return "index " + std::to_string(i) + " past the last vertex";
  }
  for (const Vertex& v : vertices) {
    const float len = glm::length(v.normal);
    // A NaN length would slip through the comparison alone, hence the separate finite test.
    if (!std::isfinite(len) || std::abs(len - 1.f) > 1e-3f) return "normal is not unit length";
    if (!std::isfinite(v.position.x + v.position.y + v.position.z)) return "position is not finite";
  }
  // Holds the index at which the coming submesh must start. Ranges {0, 6} and {6, 3} take it
  // through 0, 6 and 9, and 9 must then be the index count. Empty submeshes pass.
  std::uint32_t next = 0;
  for (const SubMesh& s : submeshes) {
    if (s.firstIndex != next) return "submeshes leave a gap or overlap";
    if (s.indexCount % 3 != 0) return "submesh splits a triangle";
    next += s.indexCount;
  }
  if (next != indices.size()) return "submeshes do not cover the index list";
  // Catches bounds that no longer match the vertices; the small tolerance is in mesh units.
  for (const Vertex& v : vertices) {
    if (v.position.x < bounds.min.x - 1e-4f || v.position.y < bounds.min.y - 1e-4f ||
        v.position.z < bounds.min.z - 1e-4f || v.position.x > bounds.max.x + 1e-4f ||
        v.position.y > bounds.max.y + 1e-4f || v.position.z > bounds.max.z + 1e-4f) {
      return "vertex outside the bounds";
    }
  }
  return {};
}

// One slot is open from the start because AddTriangle and AddQuad count into submeshes_.back().
MeshBuilder::MeshBuilder(std::string name) : name_(std::move(name)) { submeshes_.push_back({}); }

MeshBuilder& MeshBuilder::NextSubMesh() {
  // The new range begins where the index list ends now, which keeps the ranges contiguous as
  // Validate requires. Calling this before adding triangles leaves the first slot empty.
  const auto count = static_cast<std::uint32_t>(indices_.size());
  submeshes_.push_back({count, 0});
  return *this;
}

MeshBuilder& MeshBuilder::SetTransform(const glm::mat4& m) {
  transform_ = m;
  return *this;
}

MeshBuilder& MeshBuilder::SetColor(const glm::vec3& tint) {
  color_ = tint;
  return *this;
}

glm::vec3 MeshBuilder::P(const glm::vec3& p) const { return glm::vec3(transform_ * glm::vec4(p, 1.f)); }

void MeshBuilder::AddTriangle(const glm::vec3& a0, const glm::vec3& b0, const glm::vec3& c0) {
  glm::vec3 a = P(a0), b = P(b0), c = P(c0);
  // A mirroring placement turns the surface inside out; keep the outward order.
  if (glm::determinant(glm::mat3(transform_)) < 0.f) std::swap(b, c);
  // The length of this cross product is twice the triangle's area, so it shrinks to zero as the
  // corners fall into line.
  const glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  // Degenerate (cone tips, sphere poles): compared with the edge lengths, so rounding at a pole does
  // not pass for a sliver with a random normal.
  const float scale = std::max(glm::dot(b - a, b - a), glm::dot(c - a, c - a));
  // Both sides grow with the square of the size, so small but well-shaped triangles survive. The
  // negated test also drops NaN corners.
  if (!(len > 1e-5f * scale)) return;
  const glm::vec3 normal = n / len;
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.push_back({a, normal, color_});
  vertices_.push_back({b, normal, color_});
  vertices_.push_back({c, normal, color_});
  indices_.insert(indices_.end(), {base, base + 1, base + 2});
  submeshes_.back().indexCount += 3;
}

void MeshBuilder::AddQuad(const glm::vec3& a0, const glm::vec3& b0, const glm::vec3& c0, const glm::vec3& d0) {
  // A flat quad shares its diagonal's two corners: four vertices instead of six (software GL shades
  // vertices on one thread, so this is a third less work for the low-poly world).
  glm::vec3 a = P(a0), b = P(b0), c = P(c0), d = P(d0);
  if (glm::determinant(glm::mat3(transform_)) < 0.f) {
    // Exchanging b and d reverses the loop but keeps a and c as the shared diagonal.
    std::swap(b, d);
  }
  const glm::vec3 n1 = glm::cross(b - a, c - a), n2 = glm::cross(c - a, d - a);
  const float l1 = glm::length(n1), l2 = glm::length(n2);
  const float scale = std::max({glm::dot(b - a, b - a), glm::dot(c - a, c - a), glm::dot(d - a, d - a)});
  // Sharing corners needs one normal for both halves. If either half is degenerate or they bend by
  // more than about a quarter of a degree, each goes separately. The untransformed corners are
  // passed on because AddTriangle applies the placement and the mirror swap itself.
  if (!(l1 > 1e-5f * scale) || !(l2 > 1e-5f * scale) || glm::dot(n1 / l1, n2 / l2) < 0.99999f) {
    AddTriangle(a0, b0, c0);
    AddTriangle(a0, c0, d0);
    return;
  }
  const glm::vec3 normal = glm::normalize(n1 + n2);
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.push_back({a, normal, color_});
  vertices_.push_back({b, normal, color_});
  vertices_.push_back({c, normal, color_});
  vertices_.push_back({d, normal, color_});
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  submeshes_.back().indexCount += 6;
}

void MeshBuilder::AddBox(const glm::vec3& center, const glm::vec3& size) {
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 X(h.x, 0, 0), Y(0, h.y, 0), Z(0, 0, h.z);
  // For each face: normal offset n, and u, v with cross(u, v) along n.
  const glm::vec3 faces[6][3] = {{X, Y, Z}, {-X, Z, Y}, {Y, Z, X}, {-Y, X, Z}, {Z, X, Y}, {-Z, Y, X}};
  for (const auto& f : faces) {
    const glm::vec3 p = center + f[0];
    const glm::vec3 u = f[1], v = f[2];
    // These corners run around the face so that the first two edges turn from u towards v, giving
    // a normal along n.
    AddQuad(p - u - v, p + u - v, p + u + v, p - u + v);
  }
}

void MeshBuilder::AddFrustum(const glm::vec3& base, float r0, float r1, float height, int segments, bool capBottom,
                             bool capTop) {
  if (segments < 3) segments = 3;
  const glm::vec3 top = base + glm::vec3(0, height, 0);
  for (int i = 0; i < segments; ++i) {
    const float a0 = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / static_cast<float>(segments);
    const glm::vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    const glm::vec3 b0 = base + d0 * r0, b1 = base + d1 * r0;
    const glm::vec3 t0 = top + d0 * r1, t1 = top + d1 * r1;
    // With a top radius of 0, t0 and t1 coincide; AddQuad then falls back to triangles and keeps
    // just the half with area, making a cone.
    AddQuad(b0, t0, t1, b1);
    if (capBottom && r0 > 0.f) AddTriangle(base, b0, b1);
    if (capTop && r1 > 0.f) AddTriangle(top, t1, t0);
  }
}

void MeshBuilder::AddSphere(const glm::vec3& center, float radius, int rings, int segments) {
  if (rings < 2) rings = 2;
  if (segments < 3) segments = 3;
  // Row 0 is the top pole and row `rings` the bottom one; j runs around the Y axis.
  auto point = [&](int i, int j) {
    const float theta = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
    return center + radius * glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta),
                                       std::sin(theta) * std::sin(phi));
  };
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      // At either pole two corners meet, so one half of the quad is dropped as degenerate and a
      // single triangle remains.
      AddQuad(point(i, j), point(i, j + 1), point(i + 1, j + 1), point(i + 1, j));
    }
  }
}

void MeshBuilder::AddGrid(const glm::vec3& center, float width, float depth, int cellsX, int cellsZ,
                          float (*height)(float, float, void*), void* user) {
  if (cellsX < 1) cellsX = 1;
  if (cellsZ < 1) cellsZ = 1;
  // Neighbouring cells get a shared corner from the same indices, so their edges match exactly.
  // The height callback sees x and z before the placement is applied, and its result is added to
  // center.y.
  auto at = [&](int i, int k) {
    const float x = center.x - width * 0.5f + width * static_cast<float>(i) / static_cast<float>(cellsX);
    const float z = center.z - depth * 0.5f + depth * static_cast<float>(k) / static_cast<float>(cellsZ);
    return glm::vec3(x, center.y + (height ? height(x, z, user) : 0.f), z);
  };
  for (int i = 0; i < cellsX; ++i) {
    for (int k = 0; k < cellsZ; ++k) {
      // Alternate the diagonal so slopes do not all lean one way.
      if ((i + k) % 2 == 0) {
        AddQuad(at(i, k), at(i, k + 1), at(i + 1, k + 1), at(i + 1, k));
      } else {
        // Starting one corner later moves the split to the other diagonal while the face still
        // points up.
        AddQuad(at(i, k + 1), at(i + 1, k + 1), at(i + 1, k), at(i, k));
      }
    }
  }
}

void MeshBuilder::AddPrism(const glm::vec3& c, float width, float height, float length) {
  const float w = width * 0.5f, l = length * 0.5f;
  // The given centre is that of the base rectangle, not of the volume: the base lies at c.y and
  // the ridge at c.y + height. Suffix f is the +Z end and b the -Z end.
  const glm::vec3 Lf = c + glm::vec3(-w, 0, l), Rf = c + glm::vec3(w, 0, l), Af = c + glm::vec3(0, height, l);
  const glm::vec3 Lb = c + glm::vec3(-w, 0, -l), Rb = c + glm::vec3(w, 0, -l), Ab = c + glm::vec3(0, height, -l);
  AddTriangle(Lf, Rf, Af);
  AddTriangle(Lb, Ab, Rb);
  AddQuad(Lb, Lf, Af, Ab);
  AddQuad(Rf, Rb, Ab, Af);
  AddQuad(Lb, Rb, Rf, Lf);
}

std::shared_ptr<Mesh> MeshBuilder::Build() {
  auto m = std::make_shared<Mesh>();
  m->name = name_;
  m->vertices = std::move(vertices_);
  m->indices = std::move(indices_);
  m->submeshes = std::move(submeshes_);
  m->RecalculateBounds();
  // A moved-from vector has no guaranteed contents, so the lists are cleared explicitly. Name,
  // placement and tint carry over to the next mesh.
  vertices_.clear();
  indices_.clear();
  // Restores the single open slot that adding triangles relies on.
  submeshes_.assign(1, {});
  return m;
}

}  // namespace eng
