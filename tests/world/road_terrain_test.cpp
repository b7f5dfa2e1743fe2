// The ground of the patches: no gap opens inside a patch or between one patch
// and the next, and where the ground leaves the valley floor out, the asphalt
// covers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "platform/render/MeshRenderer.h"
#include "tests/world/RoadFixture.h"

namespace world_test {
namespace {

using Key = std::tuple<long, long, long>;  // a world position to the millimetre

Key KeyOf(const glm::vec3 &p) {
  return {std::lround(p.x * 1000.f), std::lround(p.y * 1000.f), std::lround(p.z * 1000.f)};
}

struct Ground {
  std::map<std::pair<Key, Key>, int> edges;  // undirected, with how many triangles share each
  glm::vec3 min{1e9f}, max{-1e9f};
};

// How far the asphalt of the patch's road reaches either side of it, in world Z.
struct Asphalt {
  float zMin = 1e9f, zMax = -1e9f;
};

Asphalt AsphaltOf(eng::GameObject &patch) {
  Asphalt a;
  eng::GameObject *road = patch.FindChild("Road");
  auto *r = road ? road->GetComponent<eng::MeshRenderer>() : nullptr;
  if (!r || !r->mesh || r->mesh->submeshes.empty()) return a;
  const glm::mat4 &m = road->transform().localToWorld();
  const eng::SubMesh &s = r->mesh->submeshes[0];
  for (std::uint32_t i = s.firstIndex; i < s.firstIndex + s.indexCount; ++i) {
    const glm::vec3 p = glm::vec3(m * glm::vec4(r->mesh->vertices[r->mesh->indices[i]].position, 1.f));
    a.zMin = std::min(a.zMin, p.z);
    a.zMax = std::max(a.zMax, p.z);
  }
  return a;
}

Ground GroundOf(eng::GameObject &patch) {
  Ground g;
  eng::GameObject *terrain = patch.FindChild("Terrain");
  auto *r = terrain ? terrain->GetComponent<eng::MeshRenderer>() : nullptr;
  if (!r || !r->mesh) return g;
  const glm::mat4 &m = terrain->transform().localToWorld();
  std::vector<glm::vec3> world;
  for (const eng::Vertex &v : r->mesh->vertices) world.push_back(glm::vec3(m * glm::vec4(v.position, 1.f)));
  for (const glm::vec3 &p : world) {
    g.min = glm::min(g.min, p);
    g.max = glm::max(g.max, p);
  }
  const auto &idx = r->mesh->indices;
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      Key a = KeyOf(world[idx[t + e]]), b = KeyOf(world[idx[t + (e + 1) % 3]]);
      if (b < a) std::swap(a, b);
      ++g.edges[{a, b}];
    }
  }
  return g;
}

bool OnRim(const Key &a, const Key &b, const Ground &g) {
  auto at = [](const Key &k, int axis) { return axis == 0 ? std::get<0>(k) : std::get<2>(k); };
  for (int axis : {0, 2}) {
    for (float edge : {g.min[axis], g.max[axis]}) {
      const long e = std::lround(edge * 1000.f);
      if (std::abs(at(a, axis) - e) <= 1 && std::abs(at(b, axis) - e) <= 1) return true;
    }
  }
  return false;
}

TEST_F(RoadFixture, TheGroundOfAPatchHasNoGapsAndMeetsTheNextPatchEdgeForEdge) {
  StartScene();
  PatchObjects &chunk = slot(0);
  ASSERT_GE(chunk._patches.size(), 2u);
  const Ground first = GroundOf(*chunk._patches[0]);
  const Ground next = GroundOf(*chunk._patches[1]);
  ASSERT_FALSE(first.edges.empty());
  ASSERT_FALSE(next.edges.empty());

  // Inside a patch every edge joins exactly two triangles: an edge of one cell
  // that its neighbour splits in two (a T-junction) shows as a crack of pixels.
  // The one exception is the edge of the ground left out under the road, which
  // must lie under the asphalt, short of its edges.
  const Asphalt asphalt = AsphaltOf(*chunk._patches[0]);
  ASSERT_LT(asphalt.zMin, asphalt.zMax) << "no road on the patch";
  int underRoad = 0;
  for (const auto &[edge, count] : first.edges) {
    if (OnRim(edge.first, edge.second, first)) continue;
    if (count == 1) {
      for (const Key &k : {edge.first, edge.second}) {
        const float z = static_cast<float>(std::get<2>(k)) / 1000.f;
        ASSERT_GT(z, asphalt.zMin + 0.1f) << "the ground has an open edge that the asphalt does not cover";
        ASSERT_LT(z, asphalt.zMax - 0.1f) << "the ground has an open edge that the asphalt does not cover";
      }
      ++underRoad;
      continue;
    }
    ASSERT_EQ(count, 2) << "an inner edge of the ground is not shared by two triangles";
  }
  EXPECT_GT(underRoad, 0) << "the ground is drawn under the whole road, where the asphalt hides it";
  // Where the first patch ends the next begins, with the same corners.
  const long seam = std::lround(first.max.x * 1000.f);
  ASSERT_EQ(seam, std::lround(next.min.x * 1000.f));
  std::set<std::pair<Key, Key>> ending, starting;
  for (const auto &[edge, count] : first.edges) {
    if (std::get<0>(edge.first) == seam && std::get<0>(edge.second) == seam) ending.insert(edge);
  }
  for (const auto &[edge, count] : next.edges) {
    if (std::get<0>(edge.first) == seam && std::get<0>(edge.second) == seam) starting.insert(edge);
  }
  EXPECT_FALSE(ending.empty());
  EXPECT_EQ(ending, starting);
}

}  // namespace
}  // namespace world_test
